#pragma once
// One run of levelgen: every source expanded with the rig library, then written to the output
// folder; files of sources that are gone are removed. Nothing is written when any source is bad.
#include <filesystem>
#include <string>
#include <vector>

namespace tt {

struct GenerateAllResult {
  bool ok = false;
  int levels = 0;
  std::string error;  // "file:line: element: reason" where the element can be found in the file
};

// artDir (may be empty): the art sources, so options naming a picture nobody draws are refused.
GenerateAllResult GenerateAll(const std::filesystem::path& rigsDir, const std::filesystem::path& outDir,
                              const std::filesystem::path& stamp, const std::vector<std::filesystem::path>& sources,
                              const std::filesystem::path& artDir = {});

}  // namespace tt
