/*
 * Holds the loaded language table for the running app and answers key lookups from it. At start
 * the language comes from the override, then the stored code, then the device, and its file is
 * parsed into a map that replaces the previous one. A load ends by raising an event and refreshing
 * the registered labels, which pull their text again through Key. Table, current code, override,
 * loader and label list live in the app's statics and not in the component, so labels can register
 * before a manager has woken.
 */
#include "game/ui/localization/localized_manager.h"

#include <algorithm>
#include <cctype>

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"
#include "engine/core/transform.h"
#include "game/ui/localization/ui_localized_text.h"

namespace tt {
namespace {

// Takes an asset already parsed as JSON, or a text asset that is parsed here with exceptions off.
// A broken text file is logged and reported as none, so the caller falls back just as it does for
// a missing file.
std::optional<nlohmann::json> LoadPackedLanguage(const std::string& code) {
  auto asset = Resources::Load("lang/" + code);
  if (!asset) return std::nullopt;
  if (auto* json = dynamic_cast<const JsonAsset*>(asset.get())) return json->json;
  if (auto* text = dynamic_cast<const TextAsset*>(asset.get())) {
    auto parsed = nlohmann::json::parse(text->text, nullptr, false);
    if (parsed.is_discarded()) {
      Log::Error("[LocalizationHelper] " + code + ".json is not valid JSON");
      return std::nullopt;
    }
    return parsed;
  }
  return std::nullopt;
}

struct LocalizedStatics {
  WeakRef<LocalizedManager> instance;
  std::string stringCode;
  std::map<std::string, std::string> localizedData;
  // Weak references, so a destroyed label need not unregister; Register drops the dead entries.
  std::vector<WeakRef<UILocalizedText>> uiTextList;
  Event<> onSetLocalized;
  std::string overrideCode;
  LocalizedManager::FileLoader loader;
};

LocalizedStatics& S() { return App::Current().Statics<LocalizedStatics>(); }

std::string Lowered(std::string s) {
  // tolower is undefined for negative values, so bytes above 0x7F go through unsigned char first.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

LocalizedManager* LocalizedManager::instance() { return S().instance.get(); }
const std::string& LocalizedManager::stringCode() { return S().stringCode; }
const std::map<std::string, std::string>& LocalizedManager::localizedData() { return S().localizedData; }
Event<>& LocalizedManager::onSetLocalized() { return S().onSetLocalized; }
const std::string& LocalizedManager::overrideLanguage() { return S().overrideCode; }
void LocalizedManager::SetFileLoader(FileLoader loader) { S().loader = std::move(loader); }

std::vector<LocalizationCode> LocalizedManager::DefaultLanguages() {
  return {
      {"en-UK", "English"},          {"de-DE", "Deutsch"},        {"fr-FR", "Français"},
      {"es-ES", "Español"},          {"pt-BR", "Português"},      {"ru-RU", "Русский"},
      {"vi-VN", "Tiếng Việt"},       {"id-ID", "Bahasa Indonesia"}, {"zh-Hans", "简体中文"},
      {"zh-Hant", "繁體中文"},        {"ja-JP", "日本語"},            {"ko-KR", "한국어"},
  };
}

std::string LocalizedManager::CodeForLanguage(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::Chinese:
    case SystemLanguage::ChineseSimplified: return "zh-Hans";
    case SystemLanguage::ChineseTraditional: return "zh-Hant";
    case SystemLanguage::French: return "fr-FR";
    case SystemLanguage::German: return "de-DE";
    case SystemLanguage::Indonesian: return "id-ID";
    case SystemLanguage::Japanese: return "ja-JP";
    case SystemLanguage::Korean: return "ko-KR";
    case SystemLanguage::Portuguese: return "pt-BR";
    case SystemLanguage::Russian: return "ru-RU";
    case SystemLanguage::Spanish: return "es-ES";
    case SystemLanguage::Vietnamese: return "vi-VN";
    default: return kDefaultCode;
  }
}

// Tries our own codes first, ignoring case, so "DE-de" gives "de-DE"; anything else is read as a
// locale. Only empty input gives an empty result, because an unlisted language ends as the default
// code.
std::string LocalizedManager::NormalizeCode(const std::string& codeOrLocale) {
  if (codeOrLocale.empty()) return "";
  std::string wanted = Lowered(codeOrLocale);
  for (const auto& l : DefaultLanguages())
    if (Lowered(l.code) == wanted) return l.code;
  // A longer tag such as "zh-Hant-TW" becomes "zh_Hant_TW" here and is caught by the prefix test
  // below.
  std::string locale = codeOrLocale;
  std::replace(locale.begin(), locale.end(), '-', '_');
  // "zh_Hans" / "zh_Hant" name scripts, which the locale parser reads as regions.
  if (Lowered(locale).rfind("zh_hant", 0) == 0) return "zh-Hant";
  return CodeForLanguage(ParseLocaleLanguage(locale));
}

void LocalizedManager::SetOverrideLanguage(const std::string& codeOrLocale) {
  auto& s = S();
  s.overrideCode = NormalizeCode(codeOrLocale);
  // Clearing only forgets the override; the texts on screen stay as they are until the next load.
  if (s.overrideCode.empty()) return;
  Log::Info("[LocalizationHelper] Language override: " + s.overrideCode);
  // A non-empty stringCode is the sign that a language has been chosen; before that, Start picks
  // the override up itself.
  if (auto* m = s.instance.get(); m && !s.stringCode.empty()) m->LoadLocalized(s.overrideCode);
}

std::string LocalizedManager::Key(const std::string& key, const GameObject* obj) {
  auto& s = S();
  // The table is empty before the first load and also after a file without usable items; both
  // cases return here without logging an error.
  if (!s.instance || s.localizedData.empty()) return "...";
  if (auto it = s.localizedData.find(key); it != s.localizedData.end()) return it->second;
  std::string shown = key;
  // Removes "base_" wherever it stands, so "base_Loading" shows as "Loading". Each erase shortens
  // the string, which ends the loop.
  for (size_t at; (at = shown.find("base_")) != std::string::npos;) shown.erase(at, 5);
  std::string line = "[LocalizationHelper] " + s.stringCode + ": key not found " + key;
  if (obj) line += " (" + obj->name() + ")";
  Log::Error(line);
  return shown;
}

void LocalizedManager::Awake() {
  S().instance = this;
  if (dontDestroyOnLoad && !transform()->parent()) GameObject::DontDestroyOnLoad(gameObject());
}

void LocalizedManager::Start() {
  if (!loadAtStart) return;
  const auto& forced = S().overrideCode;
  if (!forced.empty()) LoadLocalized(forced);  // for this run only: the stored choice stays
  else SetLocalized(PlayerPrefs::GetString(kStoredKey, ""));
}

void LocalizedManager::OnDestroy() {
  auto& s = S();
  // Another manager may have taken the slot in its Awake, so only the current holder clears it.
  if (s.instance.raw() == this) s.instance = nullptr;
}

void LocalizedManager::SetLocalized(std::string code) {
  if (code.empty()) code = CodeForLanguage(SystemLanguageFromEnvironment());
  S().stringCode = code;
  // Stored before loading: when the file is missing, LoadLocalized overwrites the stored code with
  // the default, and saving afterwards would bring the missing code back.
  PlayerPrefs::SetString(kStoredKey, code);
  PlayerPrefs::Save();
  LoadLocalized(code);
}

// Expects a cleared table, since keys left from an earlier language would be reported as repeats.
// A file of the wrong shape still counts as read, and unusable items are skipped one by one.
bool LocalizedManager::ReadLanguage(const std::string& code) {
  auto& s = S();
  std::optional<nlohmann::json> file = s.loader ? s.loader(code) : LoadPackedLanguage(code);
  if (!file) return false;
  const nlohmann::json* items = file->is_object() && file->contains("items") ? &(*file)["items"] : nullptr;
  if (!items || !items->is_array()) {
    Log::Error("[LocalizationHelper] SetLocalized: " + code + ".json has no \"items\" list");
    return true;  // the file is there, only empty: no fallback, keys show as themselves
  }
  for (const auto& item : *items) {
    if (!item.is_object() || !item.contains("key") || !item["key"].is_string() || !item.contains("value") ||
        !item["value"].is_string()) {
      Log::Error("[LocalizationHelper] SetLocalized: " + code + ".json has an item without a text key and value");
      continue;
    }
    std::string key = item["key"].get<std::string>();
    if (s.localizedData.count(key)) {
      Log::Error("[LocalizationHelper] SetLocalized: " + code + ".json repeats the key " + key + "; keeping the first");
      continue;
    }
    s.localizedData.emplace(std::move(key), item["value"].get<std::string>());
  }
  return true;
}

void LocalizedManager::LoadLocalized(std::string code) {
  auto& s = S();
  if (code.empty()) code = PlayerPrefs::GetString(kStoredKey, kDefaultCode);
  if (code.empty()) code = kDefaultCode;
  s.localizedData.clear();
  s.stringCode = code;
  if (!ReadLanguage(code)) {
    Log::Warning("Cannot find file! " + code + ".json");
    PlayerPrefs::SetString(kStoredKey, kDefaultCode);
    PlayerPrefs::Save();
    // For a missing "ko-KR" the default language is loaded by one nested call, which also raises
    // the event and refreshes the labels; returning here keeps that from happening twice. When the
    // default itself is missing, the recursion stops and the event is raised with an empty table.
    if (code != kDefaultCode) {
      LoadLocalized(kDefaultCode);
      return;
    }
    Log::Error("!!! Cannot find file! " + code + ".json in Resources folder");
  }
  // The table is complete by now, so listeners may call Key; they run before the labels refresh.
  s.onSetLocalized.Raise();
  UpdateAllText();
}

// With three languages and the current one at index 2, next is (2 + 1) % 3 = 0. A current code
// that is not in the list also leads to the first entry.
void LocalizedManager::NextLanguage() {
  if (languages.empty()) return;
  size_t next = 0;
  for (size_t i = 0; i < languages.size(); ++i)
    if (languages[i].code == S().stringCode) next = (i + 1) % languages.size();
  SetLocalized(languages[next].code);
}

// The result points into languages, so it is valid only until that vector changes.
const LocalizationCode* LocalizedManager::Current() const {
  for (const auto& l : languages)
    if (l.code == S().stringCode) return &l;
  return nullptr;
}

// A label calls this from both OnEnable and Start, so one that is already listed is left alone.
void LocalizedManager::Register(UILocalizedText* label) {
  auto& list = S().uiTextList;
  std::erase_if(list, [](const WeakRef<UILocalizedText>& r) { return !r; });
  for (const auto& r : list)
    if (r.get() == label) return;
  list.emplace_back(label);
}

void LocalizedManager::UpdateAllText() {
  auto labels = S().uiTextList;  // a refresh may register more labels
  for (const auto& l : labels)
    if (auto* label = l.get()) UpdateText(label);
}

void LocalizedManager::UpdateText(UILocalizedText* label) {
  if (label) label->Refresh();
}

}  // namespace tt
