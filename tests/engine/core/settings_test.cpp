/*
 * Checks that settings keep their value and kind on disk, and that damaged files cost as little as
 * possible. Tests write through PlayerPrefs or put a file in place by hand, then build a separate
 * StoredSettings on that path, so what they read comes from the file and not from memory. A single
 * bad value is dropped alone, while a file that cannot be read as a whole is moved aside and
 * replaced by an empty store.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/core/stored_settings.h"
#include "test_app.h"
#include "tests/support/as_player.h"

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
  // Asking for the wrong kind gives the caller's default, not a converted number.
  EXPECT_EQ(reread.GetInt("volume", 7), 7) << "a float is not read as an int";
  EXPECT_FALSE(std::filesystem::exists(app.dataDir() / "settings.json.tmp"));
  // A temporary left by a write that a crash cut short is cleared at the next start.
  std::ofstream(app.dataDir() / "settings.json.tmp-99-0") << "{";
  // Building the store is what clears the leftover, and the good file beside it is still read.
  StoredSettings again(app.dataDir() / "settings.json");
  EXPECT_FALSE(std::filesystem::exists(app.dataDir() / "settings.json.tmp-99-0"));
  EXPECT_EQ(again.GetInt("BtnMusic"), 1);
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
  // Cut off before its closing braces, so the text does not parse and even the complete BtnSound
  // entry is lost.
  std::ofstream(file) << "{\"ints\": {\"BtnSound\": 1";
  size_t errors = app.logger().errorCount();
  StoredSettings s(file);
  EXPECT_FALSE(s.HasKey("BtnSound"));
  EXPECT_EQ(app.logger().errorCount(), errors + 1);
  // Valid JSON, but an array where an object is needed. It counts as a second error.
  std::ofstream(file) << "[1, 2, 3]";
  StoredSettings wrongShape(file);
  EXPECT_FALSE(wrongShape.HasKey("0"));
  EXPECT_EQ(app.logger().errorCount(), errors + 2);
}

// Names of the files beside `file` that it was moved aside as.
std::vector<std::filesystem::path> KeptAside(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> found;
  // Looks only at the file's own folder, which must exist, and matches the name from its first
  // character.
  for (auto& e : std::filesystem::directory_iterator(file.parent_path()))
    if (e.path().filename().string().rfind(file.filename().string() + ".damaged-", 0) == 0) found.push_back(e.path());
  return found;
}

TEST_F(AppTest, OneBadValueIsDroppedWithItsKeyAndEveryOtherValueStays) {
  auto file = app.dataDir() / "mixed.json";
  // Each section mixes good and bad values. "low" is the smallest int and must pass, "neg" lies
  // below it, "half" is not whole and "huge" exceeds a float. "whole" is an integer that is
  // accepted as a float.
  std::ofstream(file) << R"({"ints": {"BtnMusic": 1, "BtnSound": "on", "big": 99999999999, "low": -2147483648, "neg": -99999999999,
                                      "half": 1.5},
                          "floats": {"volume": 0.25, "huge": 1e300, "word": "x", "whole": 2},
                          "strings": {"localize": "fr", "bad": 7},
                          "extra": 1})";
  std::vector<std::string> errors;
  app.logger().AddListener([&](const LogLine& l) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  });
  StoredSettings s(file);
  EXPECT_EQ(s.GetInt("BtnMusic"), 1);
  // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
  // applied.
  EXPECT_EQ(s.GetInt("low"), -2147483647 - 1);
  EXPECT_FLOAT_EQ(s.GetFloat("volume"), 0.25f);
  EXPECT_FLOAT_EQ(s.GetFloat("whole"), 2.f);
  EXPECT_EQ(s.GetString("localize"), "fr");
  // Refused, not wrapped: 99999999999 would otherwise read back as 1215752191.
  for (const char* key : {"BtnSound", "big", "neg", "half", "huge", "word", "bad"}) {
    EXPECT_FALSE(s.HasKey(key)) << key;
    // The dot before the key and the space after it make the match exact, so each refused key has
    // to be named in one error of its own.
    EXPECT_EQ(std::count_if(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(std::string(".") + key + " ") != std::string::npos; }), 1)
        << key;
  }
  // Seven refused values give seven errors, so the unknown "extra" entry is passed over without
  // one.
  EXPECT_EQ(errors.size(), 7u);
  EXPECT_TRUE(KeptAside(file).empty());
}

TEST_F(AppTest, AnUnreadableOrUnparsableSettingsFileIsKeptAsideBeforeANewOneIsWritten) {
  struct Case {
    const char* name;
    const char* text;
    bool unreadable;
  };
  const Case cases[] = {{"unparsable", "{\"ints\": {\"BtnSound\": 1", false}, {"not an object", "[1, 2]", false},
                        {"unreadable", "{\"ints\": {\"BtnSound\": 1}}", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto folder = app.dataDir() / c.name;
    std::filesystem::create_directories(folder);
    // Moving a file aside and creating a new one need write access to the folder, whatever the
    // file's own mode is.
    std::filesystem::permissions(folder, std::filesystem::perms::all);
    auto file = folder / "settings.json";
    std::ofstream(file) << c.text;
    // The text of this case is valid, so only the missing read permission can make it fail.
    // Permission bits do not hold back root, so the check runs inside AsPlayer.
    if (c.unreadable) std::filesystem::permissions(file, std::filesystem::perms::none);
    test::AsPlayer([&] {
      const size_t errors = app.logger().errorCount();
      StoredSettings s(file);
      EXPECT_FALSE(s.HasKey("BtnSound"));
      EXPECT_EQ(app.logger().errorCount(), errors + 1);
      // Already moved when the store is built, so the Save below cannot overwrite the damaged
      // file.
      ASSERT_EQ(KeptAside(file).size(), 1u);
      s.SetInt("BtnMusic", 1);
      EXPECT_TRUE(s.Save());
      EXPECT_EQ(StoredSettings(file).GetInt("BtnMusic"), 0 + 1);
    });
    auto aside = KeptAside(file);
    ASSERT_EQ(aside.size(), 1u);
    // The unreadable case may keep its empty mode when moved, so reading is allowed again before
    // the texts are compared.
    std::filesystem::permissions(aside[0], std::filesystem::perms::owner_read);
    std::ifstream in(aside[0]);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);
  }
}

}  // namespace
}  // namespace tt
