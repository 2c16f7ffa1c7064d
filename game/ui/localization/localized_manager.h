#pragma once
// The texts of one language, chosen from the device language on first start and remembered under
// "localize", handed out by key. Labels (UILocalizedText) register here and refresh when the
// language changes.
//
//   LocalizedManager::Key("base_Loading");           // "Loading", "Chargement", ... or "..."
//   LocalizedManager::SetOverrideLanguage("ja-JP");  // --lang: this run only, not remembered
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/platform/device_info.h"
#include "game/ui/localization/localization_data.h"

namespace tt {

class UILocalizedText;

class LocalizedManager : public Component {
 public:
  static constexpr const char* kStoredKey = "localize";
  static constexpr const char* kDefaultCode = "en-UK";

  // Reads the JSON of the language file named code; none when there is no such file.
  using FileLoader = std::function<std::optional<nlohmann::json>(const std::string& code)>;

  bool dontDestroyOnLoad = false;
  bool loadAtStart = true;
  std::vector<LocalizationCode> languages = DefaultLanguages();

  static LocalizedManager* instance();
  static const std::string& stringCode();
  static const std::map<std::string, std::string>& localizedData();
  static Event<>& onSetLocalized();

  // The text for key; "..." with no manager or nothing loaded; a missing key gives the key
  // without "base_" and an error naming obj when given.
  static std::string Key(const std::string& key, const GameObject* obj = nullptr);

  // The code chosen for a device language ("zh-Hans", "de-DE", ...; "en-UK" for any other).
  static std::string CodeForLanguage(SystemLanguage language);
  // A language code ("de-DE") or a locale ("de_DE.UTF-8", "de") as one of our codes.
  static std::string NormalizeCode(const std::string& codeOrLocale);
  // Replaces the stored and device language for this run (the --lang option); "" clears it.
  // Takes effect at once when a manager has loaded, otherwise when it starts.
  static void SetOverrideLanguage(const std::string& codeOrLocale);
  static const std::string& overrideLanguage();
  // Where language files come from: the packed "lang/<code>" assets unless replaced.
  static void SetFileLoader(FileLoader loader);
  static std::vector<LocalizationCode> DefaultLanguages();

  // Chooses code (the device language when empty), remembers it and loads it.
  void SetLocalized(std::string code);
  void LoadLocalized(std::string code);
  void NextLanguage();
  void UpdateAllText();
  void UpdateText(UILocalizedText* label);
  // The entry of languages for the current code, or null.
  const LocalizationCode* Current() const;

  // Labels call these as they start, are enabled and go.
  static void Register(UILocalizedText* label);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  // Reads the file of code into the table; false when there is none.
  bool ReadLanguage(const std::string& code);
};

}  // namespace tt
