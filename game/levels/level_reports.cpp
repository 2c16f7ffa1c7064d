#include "game/levels/level_reports.h"

#include "engine/core/log.h"

namespace tt {

void LevelReports::ContentFault(const std::string& text) { Log::Error(text); }

}  // namespace tt
