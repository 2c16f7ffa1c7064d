// The packed language files: every language holds exactly the keys of English with the same
// placeholders, and every character of them has a glyph in the fonts the game draws with.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/font_library.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/theme.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// The source tree: from the test environment, else from where this file was compiled.
fs::path LangDir() {
  // Without the variable, four steps up from tests/game/ui/language_files_test.cpp lead through
  // ui, game and tests to the root of the tree.
  const char* root = std::getenv("TALETAP_SOURCE_DIR");
  fs::path base = root ? fs::path(root) : fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
  return base / "content" / "lang";
}

// The items stay in a list, not a map, so that repeated keys survive for the tests to find. When
// error is not empty, items may hold only the part read before the problem.
struct LanguageFile {
  std::vector<std::pair<std::string, std::string>> items;
  std::string error;
};

// Reports a missing or malformed file through error instead of throwing, so a test can name the
// language that failed. It stops at the first bad item.
LanguageFile Read(const std::string& code) {
  LanguageFile f;
  std::ifstream in(LangDir() / (code + ".json"));
  if (!in) {
    f.error = "missing in " + LangDir().string();
    return f;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // The false turns exceptions off; text that is not JSON gives a discarded value, which is
  // checked next.
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded() || !j.contains("items") || !j["items"].is_array()) {
    f.error = "not a language file";
    return f;
  }
  for (const auto& item : j["items"]) {
    // The object check has to come first, since value() throws on anything else. An absent key
    // yields null, which is not a string and so is caught too.
    if (!item.is_object() || !item.value("key", nlohmann::json()).is_string() ||
        !item.value("value", nlohmann::json()).is_string()) {
      f.error = "an item without a text key and value";
      return f;
    }
    f.items.emplace_back(item["key"].get<std::string>(), item["value"].get<std::string>());
  }
  return f;
}

// Compares by count but not by order: "{0} of {1}" matches "{1}: {0}", as translations may
// reorder, while "{0} {0}" does not match "{0}".
std::multiset<std::string> Placeholders(const std::string& s) {
  static const std::regex re(R"(\{\d+\})");
  std::multiset<std::string> out;
  for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) out.insert(it->str());
  return out;
}

std::vector<std::string> Codes() {
  std::vector<std::string> codes;
  for (const auto& l : LocalizedManager::DefaultLanguages()) codes.push_back(l.code);
  return codes;
}

TEST(LanguageFiles, EveryLanguageHoldsExactlyTheEnglishKeys) {
  LanguageFile en = Read("en-UK");
  ASSERT_TRUE(en.error.empty()) << en.error;
  std::map<std::string, std::string> english;
  for (auto& [k, v] : en.items) EXPECT_TRUE(english.emplace(k, v).second) << "en-UK repeats " << k;
  // The keys the game's code asks for by name.
  for (const char* key : {"base_Loading", "base_PleaseWait", "base_DownloadFirstTime", "base_DownloadTimeOut",
                          "base_PleaseCheckYourInternetConnection", "base_SomethingWrongs", "On", "Off",
                          "base_Quality_0", "base_Quality_1", "base_Quality_2", "base_Quality_3"})
    EXPECT_TRUE(english.count(key)) << key;

  for (const std::string& code : Codes()) {
    LanguageFile f = Read(code);
    ASSERT_TRUE(f.error.empty()) << code << ": " << f.error;
    std::set<std::string> seen;
    for (auto& [key, value] : f.items) {
      // The set serves twice: a failed insert here means a repeated key, and after the loop it
      // shows which English keys never came up.
      EXPECT_TRUE(seen.insert(key).second) << code << " repeats " << key;
      auto it = english.find(key);
      if (it == english.end()) {
        ADD_FAILURE() << code << " has a key English lacks: " << key;
        // There is no English text to compare with, and reading through the end iterator below
        // would be undefined.
        continue;
      }
      EXPECT_FALSE(value.empty()) << code << " " << key;
      EXPECT_EQ(Placeholders(value), Placeholders(it->second)) << code << " " << key << ": " << value;
    }
    for (auto& [key, value] : english) EXPECT_TRUE(seen.count(key)) << code << " lacks " << key;
  }
}

// What a player would see as empty boxes: characters no face of the font library can draw.
TEST(LanguageFiles, EveryCharacterHasAGlyph) {
  FontLibrary fonts;
  ASSERT_TRUE(fonts.usable());
  Theme::RegisterFonts(fonts);
  for (const std::string& code : Codes()) {
    LanguageFile f = Read(code);
    ASSERT_TRUE(f.error.empty()) << code;
    std::set<char32_t> missing;
    for (const char* family : {"", Theme::TextFont, Theme::DisplayFont}) {
      int face = fonts.FaceFor(family, FontStyle::Bold);
      ASSERT_GE(face, 0) << family;
      for (auto& [key, value] : f.items) {
        for (size_t i = 0; i < value.size();) {
          auto b = static_cast<unsigned char>(value[i]);
          // The lead byte tells the UTF-8 length, and 0x7F >> n masks off its length bits. For é,
          // bytes C3 A9: C3 >> 5 is 6, so n is 2; C3 & 1F is 3, and (3 << 6) | 29 gives E9.
          size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : 4;
          char32_t cp = n == 1 ? b : b & (0x7F >> n);
          // The bound on i + k keeps a sequence cut off at the end of the text from reading past
          // it.
          for (size_t k = 1; k < n && i + k < value.size(); ++k) cp = (cp << 6) | (value[i + k] & 0x3F);
          i += n;
          // Control characters such as line breaks are not drawn and need no glyph.
          if (cp < 0x20) continue;
          int drawn = fonts.FaceForCodepoint(face, cp);
          TTF_Font* font = fonts.Get(drawn, 16);
          // The face chosen for a character is asked again whether it really has the glyph, so a
          // fallback without one counts as missing. The set reports each character once per
          // language, however often it occurs.
          if (!font || !TTF_GlyphIsProvided32(font, cp)) missing.insert(cp);
        }
      }
    }
    std::string list;
    for (char32_t cp : missing) list += " U+" + std::to_string(static_cast<unsigned>(cp));
    EXPECT_TRUE(missing.empty()) << code << " has characters without a glyph:" << list;
  }
}

}  // namespace
}  // namespace tt
