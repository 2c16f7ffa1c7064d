#pragma once
// A picture test's screenshot: written into the test's folder, or kept in $TT_SHOT_DIR when it is
// set so a person can look at it, and handed back as the PNG's bytes for comparing.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/screenshot_recorder.h"

namespace tt::test {

inline std::string KeptShot(App& app, const std::filesystem::path& dir, const std::string& name) {
  const char* keep = std::getenv("TT_SHOT_DIR");
  const std::filesystem::path path = (keep ? std::filesystem::path(keep) : dir) / (name + ".png");
  EXPECT_TRUE(SaveScreenshot(app, path.string())) << path;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tt::test
