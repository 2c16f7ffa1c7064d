/*
 * Drives LocalizedManager and its labels with language files held in memory. The fixture installs
 * a loader that looks up the code in a map and counts the requests, and StartManager creates a
 * manager and steps one frame in which it loads. The stored choice, the locale and the files must
 * therefore be in place before StartManager. The last test takes the loader away again and reads
 * the packed files.
 */
#include "game/ui/localization/localized_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/stored_settings.h"
#include "engine/ui/text.h"
#include "game/ui/localization/text_case.h"
#include "game/ui/localization/ui_localized_text.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

using nlohmann::json;

// Builds {"items": [{"key": k, "value": v}, ...]}. Being a list, it can hold the same key twice,
// which the test for repeated keys needs.
json File(std::initializer_list<std::pair<const char*, const char*>> items) {
  json list = json::array();
  for (auto& [k, v] : items) list.push_back({{"key", k}, {"value", v}});
  return {{"items", list}};
}

// Sets the locale variables for one test and puts the old ones back.
class ScopedLocale {
 public:
  // All three variables are cleared, not only overwritten, so nothing of the machine's own locale
  // shows through beside LC_ALL.
  explicit ScopedLocale(const char* value) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* old = getenv(name);
      // An empty optional marks a variable that was not set, so the destructor can unset it again
      // instead of leaving it as an empty string.
      _saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
      unsetenv(name);
    }
    setenv("LC_ALL", value, 1);
  }
  ~ScopedLocale() {
    for (auto& [name, value] : _saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> _saved;
};

class LocalizationTest : public test::AppTest {
 protected:
  LocalizationTest() {
    app.logger().AddListener([this](const LogLine& l) { log.push_back(l.text); });
    files["en-UK"] = File({{"base_Loading", "Loading"}, {"On", "On"}, {"Off", "Off"}});
    files["de-DE"] = File({{"base_Loading", "Wird geladen"}, {"On", "An"}, {"Off", "Aus"}});
    files["ru-RU"] = File({{"base_Loading", "Загрузка"}, {"On", "Вкл."}, {"Off", "Выкл."}});
    LocalizedManager::SetFileLoader([this](const std::string& code) -> std::optional<json> {
      // Counted before the lookup, so requests for files that do not exist count as well.
      ++loads[code];
      auto it = files.find(code);
      // No value stands for a missing file; the tests of the fallback rely on it.
      if (it == files.end()) return std::nullopt;
      return it->second;
    });
  }

  // A manager that loads in its first frame, as the first scene's does.
  LocalizedManager* StartManager() {
    auto* m = GameObject::Create("LocalizedManager")->AddComponent<LocalizedManager>();
    app.Step();
    return m;
  }
  UILocalizedText* MakeLabel(const std::string& key, TextStyle style = TextStyle::None) {
    auto* obj = GameObject::Create("Label_" + key);
    obj->AddComponent<Text>();
    auto* label = obj->AddComponent<UILocalizedText>();
    // Set before the key, so that any text SetKey writes already follows the style.
    label->textStyle = style;
    label->SetKey(key);
    return label;
  }
  // Counts lines that contain the text, not occurrences; a line that has it twice counts once.
  int Logged(const std::string& text) const {
    int n = 0;
    for (const auto& l : log) n += l.find(text) != std::string::npos;
    return n;
  }

  std::map<std::string, json> files;
  std::map<std::string, int> loads;
};

TEST_F(LocalizationTest, FirstStartTakesTheDeviceLanguageAndRemembersIt) {
  // Has to live until the end of the test, because the manager looks at the locale only in the
  // frame StartManager steps.
  ScopedLocale german("de_DE.UTF-8");
  StartManager();
  EXPECT_EQ(LocalizedManager::stringCode(), "de-DE");
  EXPECT_EQ(PlayerPrefs::GetString("localize"), "de-DE");
  EXPECT_EQ(LocalizedManager::Key("base_Loading"), "Wird geladen");
}

TEST_F(LocalizationTest, StoredChoiceWinsOverTheDeviceLanguage) {
  PlayerPrefs::SetString("localize", "ru-RU");
  ScopedLocale german("de_DE.UTF-8");
  StartManager();
  EXPECT_EQ(LocalizedManager::Key("base_Loading"), "Загрузка");
}

TEST_F(LocalizationTest, DeviceLanguagesMapToTheirFiles) {
  // Not every locale has a file of its own: Italian and "C" get English, Portugal gets the
  // Brazilian file and Mexico the Spanish one. For Chinese the region decides between zh-Hans and
  // zh-Hant.
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8", "de-DE"}, {"it_IT.UTF-8", "en-UK"}, {"zh_CN.UTF-8", "zh-Hans"}, {"zh_TW", "zh-Hant"},
      {"pt_PT", "pt-BR"},       {"vi_VN", "vi-VN"},       {"id_ID", "id-ID"},         {"ja_JP.UTF-8", "ja-JP"},
      {"ko_KR", "ko-KR"},       {"C", "en-UK"},           {"es_MX", "es-ES"},         {"ru_RU", "ru-RU"},
  };
  for (auto [locale, code] : cases) {
    // Made anew in each pass, so one case's locale is put back before the next is set.
    ScopedLocale scoped(locale);
    EXPECT_EQ(LocalizedManager::CodeForLanguage(SystemLanguageFromEnvironment()), code) << locale;
  }
}

TEST_F(LocalizationTest, MissingKeyShowsTheKeyWithoutItsPrefixAndNamesTheAsker) {
  files["en-UK"] = File({{"base_Loading", "Loading"}});
  PlayerPrefs::SetString("localize", "en-UK");
  StartManager();
  auto* asker = GameObject::Create("LoadingText");
  // "base_" is cut from the key for display, while the log line keeps the whole key and adds the
  // name of the asking object.
  EXPECT_EQ(LocalizedManager::Key("base_DownloadTimeOut", asker), "DownloadTimeOut");
  EXPECT_EQ(Logged("[LocalizationHelper] "), 1);
  EXPECT_EQ(Logged(" not found base_DownloadTimeOut (LoadingText)"), 1);
}

TEST_F(LocalizationTest, NothingLoadedShowsDots) {
  EXPECT_EQ(LocalizedManager::Key("base_Loading"), "...");  // no manager at all
  auto* m = GameObject::Create("LocalizedManager")->AddComponent<LocalizedManager>();
  m->loadAtStart = false;
  app.Step();
  EXPECT_EQ(LocalizedManager::Key("base_Loading"), "...");  // a manager, but no table yet
}

TEST_F(LocalizationTest, RepeatedKeyKeepsTheFirstText) {
  files["en-UK"] = File({{"On", "On"}, {"On", "Enabled"}, {"Off", "Off"}});
  PlayerPrefs::SetString("localize", "en-UK");
  StartManager();
  EXPECT_EQ(LocalizedManager::Key("On"), "On");
  EXPECT_EQ(Logged("[LocalizationHelper] SetLocalized: "), 1);
}

TEST_F(LocalizationTest, MalformedItemsAreSkippedAndTheRestLoads) {
  json broken = File({{"On", "An"}});
  // One item has a number for its key and the next is no object at all. Each costs one log line,
  // and the good item before them still loads.
  broken["items"].push_back({{"key", 5}, {"value", "x"}});
  broken["items"].push_back("not an item");
  files["de-DE"] = broken;
  PlayerPrefs::SetString("localize", "de-DE");
  StartManager();
  EXPECT_EQ(LocalizedManager::localizedData().size(), 1u);
  EXPECT_EQ(LocalizedManager::Key("On"), "An");
  EXPECT_EQ(Logged("without a text key and value"), 2);
}

TEST_F(LocalizationTest, MissingFileFallsBackToEnglishAndForgetsTheChoice) {
  // The fixture has no French file, so the loader returns nothing and the manager turns to en-UK.
  // The stored choice is overwritten, so the next start does not ask for French again.
  PlayerPrefs::SetString("localize", "fr-FR");
  StartManager();
  EXPECT_EQ(Logged("Cannot find file! fr-FR.json"), 1);
  EXPECT_EQ(LocalizedManager::stringCode(), "en-UK");
  EXPECT_EQ(PlayerPrefs::GetString("localize"), "en-UK");
  EXPECT_EQ(LocalizedManager::Key("base_Loading"), "Loading");
}

TEST_F(LocalizationTest, MissingEnglishTooIsReportedAndShowsKeys) {
  files.clear();
  PlayerPrefs::SetString("localize", "fr-FR");
  StartManager();
  EXPECT_EQ(Logged("!!! Cannot find file! en-UK.json in Resources folder"), 1);
  EXPECT_EQ(loads["en-UK"], 1);  // tried once, no loop
  // With no table at all the answer is the dots, not the key without its prefix as for a single
  // missing key.
  EXPECT_EQ(LocalizedManager::Key("base_Loading"), "...");
}

TEST_F(LocalizationTest, LabelsFollowTheLanguageAndTheirKey) {
  UILocalizedText* early = MakeLabel("base_Loading");  // made before anything is loaded
  app.Step();
  EXPECT_EQ(early->text()->text, "...");
  PlayerPrefs::SetString("localize", "en-UK");
  LocalizedManager* m = StartManager();
  EXPECT_EQ(early->text()->text, "Loading");

  int raised = 0;
  // Subscribed after the first load, so the count covers only the SetLocalized call that follows.
  LocalizedManager::onSetLocalized().Subscribe([&] { ++raised; });
  m->SetLocalized("de-DE");
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(early->text()->text, "Wird geladen");
  // No frame is stepped in between: a new key, like a new language, changes the text at once.
  early->SetKey("Off");
  EXPECT_EQ(early->text()->text, "Aus");

  // A disabled label is refreshed as it comes back.
  early->gameObject()->SetActive(false);
  m->SetLocalized("ru-RU");
  early->gameObject()->SetActive(true);
  EXPECT_EQ(early->text()->text, "Выкл.");
}

TEST_F(LocalizationTest, TextStyleCasesEveryAlphabet) {
  PlayerPrefs::SetString("localize", "ru-RU");
  StartManager();
  UILocalizedText* upper = MakeLabel("base_Loading", TextStyle::UpperCase);
  UILocalizedText* lower = MakeLabel("On", TextStyle::LowerCase);
  app.Step();
  EXPECT_EQ(upper->text()->text, "ЗАГРУЗКА");
  EXPECT_EQ(lower->text()->text, "вкл.");

  // The ß stays because its capital form would be two letters, tags in angle brackets keep their
  // case, and Chinese has no case to change.
  const std::pair<const char*, const char*> cases[] = {
      {"Đang tải dữ liệu", "ĐANG TẢI DỮ LIỆU"}, {"Schließen ändern", "SCHLIEßEN ÄNDERN"},
      {"Français à côté", "FRANÇAIS À CÔTÉ"},   {"Ёлка ъ", "ЁЛКА Ъ"},
      {"<size=40>ok</size> 加载", "<size=40>OK</size> 加载"}, {"łódź", "ŁÓDŹ"},
  };
  for (auto [in, out] : cases) {
    EXPECT_EQ(ToUpperText(in), out) << in;
    // Both sides are lowered because some inputs already hold capitals, such as the first letter
    // of "Đang", so lowering the output would not give the input back.
    EXPECT_EQ(ToLowerText(out), ToLowerText(in)) << in;
  }
  EXPECT_EQ(ToLowerText("ĐANG TẢI ƯỚC"), "đang tải ước");
}

TEST_F(LocalizationTest, OverrideLanguageIsForThisRunOnly) {
  PlayerPrefs::SetString("localize", "ru-RU");
  LocalizedManager::SetOverrideLanguage("de_DE.UTF-8");
  // The locale form is turned into the code of a language file when it is set, before any manager
  // exists.
  EXPECT_EQ(LocalizedManager::overrideLanguage(), "de-DE");
  StartManager();
  EXPECT_EQ(LocalizedManager::Key("On"), "An");
  // The override decides what is loaded, but the player's stored choice stays as it was.
  EXPECT_EQ(PlayerPrefs::GetString("localize"), "ru-RU");

  LocalizedManager::SetOverrideLanguage("EN-uk");  // codes match in any case; applied at once
  EXPECT_EQ(LocalizedManager::Key("base_Loading"), "Loading");
  EXPECT_EQ(LocalizedManager::NormalizeCode("zh-Hant"), "zh-Hant");
  // A bare language finds its full code, and an unknown one ends at English.
  EXPECT_EQ(LocalizedManager::NormalizeCode("ja"), "ja-JP");
  EXPECT_EQ(LocalizedManager::NormalizeCode("xx"), "en-UK");
}

TEST_F(LocalizationTest, NextLanguageWalksTheListAndWraps) {
  PlayerPrefs::SetString("localize", "en-UK");
  LocalizedManager* m = StartManager();
  // Cut down to two entries, so the first step reaches the end of the list and the second one
  // wraps.
  m->languages = {{"en-UK", "English"}, {"de-DE", "Deutsch"}};
  m->NextLanguage();
  ASSERT_NE(m->Current(), nullptr);
  EXPECT_EQ(m->Current()->name, "Deutsch");
  EXPECT_EQ(PlayerPrefs::GetString("localize"), "de-DE");
  m->NextLanguage();
  EXPECT_EQ(m->Current()->code, "en-UK");
}

// The packed language files, through the asset catalog the build writes.
TEST_F(LocalizationTest, PackedFilesLoadByCode) {
  // Drops the fixture's loader. Its map has no fr-FR, so the French texts below can only come from
  // the packed files.
  LocalizedManager::SetFileLoader(nullptr);
  PlayerPrefs::SetString("localize", "fr-FR");
  StartManager();
  EXPECT_EQ(LocalizedManager::stringCode(), "fr-FR");
  EXPECT_EQ(LocalizedManager::Key("base_Loading"), "Chargement");
  EXPECT_EQ(LocalizedManager::Key("base_Quality_3"), "Ultra");
}

}  // namespace
}  // namespace tt
