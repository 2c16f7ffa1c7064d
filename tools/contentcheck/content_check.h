#pragma once
// The content check run in CI: every catalog names assets that exist, every level has what the
// level code plays, every item can be had, every language file has every key. Each fault names
// the file, the entry and the reason, so a broken content change is fixed without a debugger.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tt {

struct ContentFault {
  std::string file;   // as given to the check (relative to the source folder where it lives there)
  std::string entry;  // e.g. "allLevels[3]/levelReference" or "steps[1]/optionDatas[2]"
  std::string reason;
  std::string Text() const { return file + ": " + (entry.empty() ? "" : entry + ": ") + reason; }
};

struct ContentTotals {
  int storyLevels = 0, dragLevels = 0, premiumStories = 0, premiumLevels = 0, items = 0, languages = 0, wedges = 0;
};

class ContentCheck {
 public:
  // source: the project folder (content/ and content/levels/src/ below it); catalog: the build's
  // asset catalog (catalog.json), which says where every generated asset lies.
  ContentCheck(std::filesystem::path source, std::filesystem::path catalog);

  // Runs every check; the faults in a stable order (by check, then by file and entry).
  std::vector<ContentFault> Run();
  const ContentTotals& totals() const { return _totals; }

 private:
  struct Asset {
    std::string type;
    std::filesystem::path path;
  };
  enum class LevelKind { Story, Drag };

  bool LoadCatalog();
  void CheckLevelCatalog();
  void CheckDragCatalog();
  void CheckPremiumCatalog();
  void CheckLevel(const std::string& key, LevelKind kind, const std::string& file, const std::string& entry);
  void CheckStorySteps(const nlohmann::json& component, const nlohmann::json& animations, const std::string& file);
  void CheckDragLevel(const nlohmann::json& level, const nlohmann::json& component, const nlohmann::json& animations,
                      const std::string& file);
  void CheckIdeas();
  void CheckItems();
  void CheckWheel();
  void CheckLanguages();

  bool HasAsset(const std::string& key, const char* type) const;
  void RequireAsset(const nlohmann::json& obj, const char* field, const char* type, const std::string& file,
                    const std::string& entry);
  // Reads a JSON file, reporting it as a fault (and returning null) when it is missing or broken.
  nlohmann::json Read(const std::filesystem::path& path, const std::string& label);
  std::string Rel(const std::filesystem::path& p) const;
  void Fault(std::string file, std::string entry, std::string reason);

  std::filesystem::path _source, _catalogFile;
  std::map<std::string, Asset> _assets;
  std::map<std::string, std::string> _checkedLevels;  // key -> where the first catalog named it
  std::vector<ContentFault> _faults;
  ContentTotals _totals;
};

// "{0}", "{1}" ... in a text, sorted, each as often as it occurs.
std::vector<std::string> Placeholders(const std::string& text);

}  // namespace tt
