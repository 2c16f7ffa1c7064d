#pragma once
// Where the flow writes its crash log lines and non-fatal reports.
#include <string>

namespace tt::flow {

void CrashLog(const std::string& text);
void RecordNonFatal(const std::string& text);

}  // namespace tt::flow
