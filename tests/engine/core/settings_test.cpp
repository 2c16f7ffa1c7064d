#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/stored_settings.h"
#include "test_app.h"

namespace tt {
namespace {

using test::AppTest;

TEST_F(AppTest, SettingsSurviveASaveAndKeepTheirKinds) {
  PlayerPrefs::SetInt("BtnMusic", 1);
  PlayerPrefs::SetFloat("volume", 0.5f);
  PlayerPrefs::SetString("localize", "de-DE");
  PlayerPrefs::Save();
  StoredSettings reread(app.dataDir() / "settings.json");
  EXPECT_EQ(reread.GetInt("BtnMusic"), 1);
  EXPECT_FLOAT_EQ(reread.GetFloat("volume"), 0.5f);
  EXPECT_EQ(reread.GetString("localize"), "de-DE");
  EXPECT_EQ(reread.GetInt("volume", 7), 7) << "a float is not read as an int";
  EXPECT_FALSE(std::filesystem::exists(app.dataDir() / "settings.json.tmp"));
}

TEST_F(AppTest, DeleteKeyAndDeleteAll) {
  PlayerPrefs::SetInt("a", 1);
  PlayerPrefs::SetInt("b", 2);
  PlayerPrefs::DeleteKey("a");
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_TRUE(PlayerPrefs::HasKey("b"));
  PlayerPrefs::DeleteAll();
  EXPECT_FALSE(PlayerPrefs::HasKey("b"));
  EXPECT_EQ(PlayerPrefs::GetInt("b", -1), -1);
}

TEST_F(AppTest, CorruptSettingsFileGivesAnEmptyStoreAndAnErrorLine) {
  auto file = app.dataDir() / "broken.json";
  std::ofstream(file) << "{\"ints\": {\"BtnSound\": 1";
  size_t errors = app.logger().errorCount();
  StoredSettings s(file);
  EXPECT_FALSE(s.HasKey("BtnSound"));
  EXPECT_EQ(app.logger().errorCount(), errors + 1);
  std::ofstream(file) << "[1, 2, 3]";
  StoredSettings wrongShape(file);
  EXPECT_FALSE(wrongShape.HasKey("0"));
  EXPECT_EQ(app.logger().errorCount(), errors + 2);
}

}  // namespace
}  // namespace tt
