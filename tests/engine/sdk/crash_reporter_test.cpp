#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/sdk/crash_reporter.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

using test::AppTest;

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(AppTest, CrashLogIsABoundedRingKeptInTheDataFolder) {
  CrashReporter::Install(false);
  CrashReporter::Log("[Crash check] Scene to load: 2_Idle");
  CrashReporter::RecordNonFatal("[Crash check] Scene not found 9_Nowhere");
  auto recent = CrashReporter::Recent();
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_FALSE(recent[0].nonFatal);
  EXPECT_TRUE(recent[1].nonFatal);
  std::string file = ReadAll(app.dataDir() / "crashes/crash_log.txt");
  EXPECT_NE(file.find("log [Crash check] Scene to load: 2_Idle"), std::string::npos);
  EXPECT_NE(file.find("non-fatal [Crash check] Scene not found 9_Nowhere"), std::string::npos);

  for (size_t i = 0; i < 5 * CrashReporter::kRingSize; ++i) CrashReporter::Log("line " + std::to_string(i));
  recent = CrashReporter::Recent();
  ASSERT_EQ(recent.size(), CrashReporter::kRingSize);
  EXPECT_EQ(recent.back().text, "line " + std::to_string(5 * CrashReporter::kRingSize - 1));
  std::string after = ReadAll(app.dataDir() / "crashes/crash_log.txt");
  size_t lines = std::count(after.begin(), after.end(), '\n');
  EXPECT_LE(lines, 2 * CrashReporter::kRingSize);
  EXPECT_NE(after.find("line " + std::to_string(5 * CrashReporter::kRingSize - 1)), std::string::npos);
}

}  // namespace
}  // namespace tt
