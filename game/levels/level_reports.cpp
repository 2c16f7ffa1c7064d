#include "game/levels/level_reports.h"

#include "engine/sdk/crash_reporter.h"

namespace tt {

// The crash reporter writes the text to the developer log too.
void LevelReports::ContentFault(const std::string& text) { CrashReporter::RecordNonFatal(text); }

}  // namespace tt
