#pragma once
// Content faults of levels: written to the developer log and kept as non-fatal crash reports, so
// a broken level is seen in the field while the game plays on.
#include <string>

namespace tt {

struct LevelReports {
  static void ContentFault(const std::string& text);
};

}  // namespace tt
