/*
 * Writes crash-log lines at info level and non-fatal reports as errors.
 */
#include "game/flow/crash_lines.h"

#include "engine/core/log.h"

namespace tt::flow {

void CrashLog(const std::string& text) { Log::Info(text); }
void RecordNonFatal(const std::string& text) { Log::Error(text); }

}  // namespace tt::flow
