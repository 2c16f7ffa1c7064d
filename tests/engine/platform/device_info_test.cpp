/*
 * Checks how facts about the machine are worked out: language from locale strings and environment
 * variables, memory from meminfo text, orientation from the window size, and finally the filled-in
 * DeviceInfo. Most of it is tested through functions that take their input as arguments, so the
 * expected values do not depend on the machine. The last memory check and the full query read the
 * real system and ask only for plausible values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/platform/device_info.h"

namespace tt {
namespace {

TEST(DeviceInfo, LanguageComesFromTheLocaleValue) {
  struct Case {
    const char* locale;
    SystemLanguage language;
  };
  // The encoding after a dot and the modifier after an at sign do not affect the result. For
  // Chinese the region or script decides between simplified and traditional, and a bare "zh" stays
  // general. "C" and "POSIX" count as English, while an unknown or empty language part gives
  // Unknown.
  const Case cases[] = {
      {"de_DE.UTF-8", SystemLanguage::German},
      {"fr_FR", SystemLanguage::French},
      {"vi_VN.UTF-8", SystemLanguage::Vietnamese},
      {"pt_BR@euro", SystemLanguage::Portuguese},
      {"ru_RU.KOI8-R", SystemLanguage::Russian},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_SG", SystemLanguage::ChineseSimplified},
      {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh-Hant", SystemLanguage::ChineseTraditional},
      {"zh", SystemLanguage::Chinese},
      {"id_ID", SystemLanguage::Indonesian},
      {"ja_JP.eucJP", SystemLanguage::Japanese},
      {"ko", SystemLanguage::Korean},
      {"en_GB.UTF-8", SystemLanguage::English},
      {"C", SystemLanguage::English},
      {"C.UTF-8", SystemLanguage::English},
      {"POSIX", SystemLanguage::English},
      {"xx_YY", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
      {".UTF-8", SystemLanguage::Unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLocaleLanguage(c.locale), c.language) << c.locale;
  EXPECT_STREQ(SystemLanguageName(SystemLanguage::ChineseSimplified), "ChineseSimplified");
}

TEST(DeviceInfo, LanguageVariablesInPriorityOrder) {
  // Keeps the value together with whether the variable was set at all, since unset and empty must
  // be put back differently.
  auto restore = [](const char* name) {
    const char* v = std::getenv(name);
    return std::pair<std::string, bool>(v ? v : "", v != nullptr);
  };
  auto all = restore("LC_ALL"), msg = restore("LC_MESSAGES"), lang = restore("LANG");
  // The variables are added from the weakest to the strongest, so each new one must override the
  // result before it.
  setenv("LANG", "de_DE.UTF-8", 1);
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(SystemLanguageFromEnvironment(), SystemLanguage::German);
  setenv("LC_MESSAGES", "ko_KR.UTF-8", 1);
  EXPECT_EQ(SystemLanguageFromEnvironment(), SystemLanguage::Korean);
  setenv("LC_ALL", "es_ES.UTF-8", 1);
  EXPECT_EQ(SystemLanguageFromEnvironment(), SystemLanguage::Spanish);
  setenv("LC_ALL", "", 1);  // set but empty counts as unset
  EXPECT_EQ(SystemLanguageFromEnvironment(), SystemLanguage::Korean);
  // The environment belongs to the whole process, so it is put back for the tests that follow.
  for (auto [name, saved] : {std::pair{"LC_ALL", all}, std::pair{"LC_MESSAGES", msg}, std::pair{"LANG", lang}}) {
    if (saved.second) setenv(name, saved.first.c_str(), 1);
    else unsetenv(name);
  }
}

TEST(DeviceInfo, MemoryFromMeminfo) {
  // Kilobytes are divided by 1024 and rounded down: 16314540 / 1024 is about 15932.2.
  EXPECT_EQ(ParseMemTotalMb("MemTotal:       16314540 kB\nMemFree: 1 kB\n"), 15932);
  // The entry need not come first, and its line may lack a final newline.
  EXPECT_EQ(ParseMemTotalMb("MemFree: 5 kB\nMemTotal: 2097152 kB"), 2048);
  EXPECT_FALSE(ParseMemTotalMb("MemFree: 5 kB\n"));
  EXPECT_FALSE(ParseMemTotalMb("MemTotal: lots\n"));
  EXPECT_FALSE(ParseMemTotalMb(""));

  auto path = std::filesystem::temp_directory_path() / ("tt_meminfo_" + std::to_string(::getpid()));
  std::ofstream(path) << "MemTotal:        4194304 kB\n";
  EXPECT_EQ(ReadSystemMemoryMb(path.string()), 4096);
  std::filesystem::remove(path);
  // A file that cannot be read gives 0, whereas the parser itself returns an empty optional when
  // it finds no usable entry.
  EXPECT_EQ(ReadSystemMemoryMb("/nonexistent/meminfo"), 0);
  EXPECT_GT(ReadSystemMemoryMb(), 0);  // this machine's own
}

TEST(DeviceInfo, OrientationFollowsTheWindowShape) {
  EXPECT_EQ(OrientationForSize(540, 960), DeviceOrientation::Portrait);
  EXPECT_EQ(OrientationForSize(960, 540), DeviceOrientation::LandscapeLeft);
  // A square window counts as portrait, but one without any size has no orientation.
  EXPECT_EQ(OrientationForSize(500, 500), DeviceOrientation::Portrait);
  EXPECT_EQ(OrientationForSize(0, 0), DeviceOrientation::Unknown);
  EXPECT_EQ(SafeAreaForSize(540, 960), (RectF{0, 0, 540, 960}));
}

TEST(DeviceInfo, QueryFillsEveryField) {
  DeviceInfo info = QueryDeviceInfo();
  EXPECT_FALSE(info.deviceModel.empty());
  EXPECT_FALSE(info.operatingSystem.empty());
  EXPECT_GT(info.systemMemorySize, 0);
  EXPECT_GT(info.graphicsMemorySize, 0);
  EXPECT_EQ(info.graphicsDeviceName, "SDL Software Renderer");  // no renderer given
  EXPECT_NE(info.graphicsDeviceVersion.find("SDL "), std::string::npos);
}

}  // namespace
}  // namespace tt
