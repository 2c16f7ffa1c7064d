/*
 * Reads the JSON catalogs, level lists and configuration under a content folder and builds the
 * assets from them. Each loader parses its file, checks it entry by entry and throws at the first
 * problem; its own catch logs the reason and returns a built-in default, so a bad file costs just
 * its own asset and the caller still gets an object. Catalogs and level lists are all or nothing,
 * whereas the configuration is read field by field and a wrong value costs just that field.
 * LoadAll runs the loaders over a fixed set of paths.
 */
#include "game/data/content_loader.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace tt {

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A content fault: the message says what is wrong and where.
struct Fault : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Both failures leave as a Fault whose text goes into the log. An empty file reaches the parser as
// an empty string and is reported as invalid JSON.
json ReadJson(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Fault("cannot open the file");
  std::stringstream ss;
  ss << in.rdbuf();
  try {
    return json::parse(ss.str());
  } catch (const json::parse_error& e) {
    throw Fault(std::string("not valid JSON: ") + e.what());
  }
}

// The result refers into obj, so the parsed root has to outlive it; the loaders keep root as a
// local until the asset is built.
const json& Field(const json& obj, const char* key, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) throw Fault(where + ": \"" + key + "\" is missing");
  return *it;
}

// The fallback covers a missing key only. A key that is present with another type, null included,
// is a fault even when a fallback was given.
std::string String(const json& obj, const char* key, const std::string& where, std::optional<std::string> fallback = {}) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (fallback) return *fallback;
    throw Fault(where + ": \"" + key + "\" is missing");
  }
  if (!it->is_string()) throw Fault(where + ": \"" + key + "\" must be a string");
  return it->get<std::string>();
}

int32_t Int(const json& obj, const char* key, const std::string& where, std::optional<int32_t> fallback = {}) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (fallback) return *fallback;
    throw Fault(where + ": \"" + key + "\" is missing");
  }
  // 5.0 is refused because the parser stores it as floating point, and 3000000000 because it
  // exceeds INT32_MAX; the range test has to come before the narrowing read below.
  if (!it->is_number_integer() || it->get<int64_t>() < INT32_MIN || it->get<int64_t>() > INT32_MAX)
    throw Fault(where + ": \"" + key + "\" must be a 32-bit integer");
  return it->get<int32_t>();
}

bool Bool(const json& obj, const char* key, const std::string& where, bool fallback) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  // Numbers are not converted, so 0 and 1 are refused as well.
  if (!it->is_boolean()) throw Fault(where + ": \"" + key + "\" must be true or false");
  return it->get<bool>();
}

const json& Array(const json& obj, const char* key, const std::string& where) {
  const json& a = Field(obj, key, where);
  if (!a.is_array()) throw Fault(where + ": \"" + key + "\" must be a list");
  return a;
}

void RequireObject(const json& j, const std::string& where) {
  if (!j.is_object()) throw Fault(where + " must be an object");
}

UnlockType ParseUnlockType(const json& obj, const std::string& where) {
  auto it = obj.find("unlockType");
  // Only a missing key means Gold. A value that is not a string and a name that is not recognised
  // both fall through to the fault below.
  if (it == obj.end()) return UnlockType::Gold;
  if (it->is_string())
    if (auto t = EnumFromName<UnlockType>(it->get<std::string>())) return *t;
  throw Fault(where + ": \"unlockType\" must be one of None, Gold, Gem, Ads, All");
}

void ReportDefaults(const fs::path& file, const std::string& reason, const std::string& defaults) {
  Log::Error("[ContentLoader] " + file.string() + ": " + reason + "; using " + defaults);
}

// Builds a catalog with a single item, taking the item type from the catalog's own list so that
// one template serves them all. For the kind "wall" the item has the id wall_0 and the main path
// items/wall/0.
template <class TCatalog>
std::shared_ptr<TCatalog> DefaultCatalog(const std::string& kind) {
  auto c = std::make_shared<TCatalog>();
  using Item = typename decltype(c->list)::value_type::element_type;
  auto item = std::make_shared<Item>();
  item->id = kind + "_0";
  item->name = kind + "_0";
  item->_unlockPrice = 100;
  item->isUnlocked = true;
  item->isSelected = true;
  item->main = "items/" + kind + "/0";
  c->list.push_back(std::move(item));
  return c;
}

}  // namespace

// Fills the catalog in file order and returns it only after the last check has passed, so a fault
// in a late item discards the earlier ones too instead of leaving a partial catalog.
template <class TCatalog>
std::shared_ptr<TCatalog> ContentLoader::LoadItemCatalog(const fs::path& file, const std::string& kind) {
  try {
    const json root = ReadJson(file);
    RequireObject(root, "the catalog");
    const json& items = Array(root, "items", "the catalog");
    if (items.empty()) throw Fault("the catalog has no items (item 0 stands for no decoration)");
    auto catalog = std::make_shared<TCatalog>();
    using Item = typename decltype(catalog->list)::value_type::element_type;
    std::set<std::string> ids;
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string where = "item " + std::to_string(i);
      RequireObject(items[i], where);
      const json& j = items[i];
      auto item = std::make_shared<Item>();
      const std::string id = String(j, "id", where);
      if (id.empty()) throw Fault(where + ": \"id\" is empty");
      // Ids must be unique because BaseAsset::ConvertToData gives a saved entry to the first item
      // with its id and then stops; a second item with that id would never get its saved state
      // back.
      if (!ids.insert(id).second) throw Fault(where + ": id \"" + id + "\" is used twice");
      item->id = id;
      // A missing name becomes the id, which is known to be non-empty here. This matters because
      // BaseAsset::Current does not accept a remembered item whose name is empty.
      item->name = String(j, "name", where, id);
      item->index = int32_t(i);
      item->main = String(j, "main", where);
      item->background = String(j, "background", where, std::string());
      item->itemObject = String(j, "itemObject", where, std::string());
      item->_unlockType = ParseUnlockType(j, where);
      // Without a configured price the cost rises with the position: item 0 gets 100 and item 4
      // gets 500.
      item->_unlockPrice = Int(j, "unlockPrice", where, int32_t(100 * (i + 1)));
      if (item->_unlockPrice < 0) throw Fault(where + ": \"unlockPrice\" must not be negative");
      // By default just the first item is owned and in use, so a file that sets neither flag still
      // starts with one usable item.
      item->isUnlocked = Bool(j, "isUnlocked", where, i == 0);
      item->isSelected = Bool(j, "isSelected", where, i == 0);
      catalog->list.push_back(std::move(item));
    }
    // Both lists are optional and stay empty when absent. One that is present but malformed is a
    // fault and costs the whole catalog, items included.
    for (const char* key : {"allTemplates", "allThumbsTier1"}) {
      if (!root.contains(key)) continue;
      for (const json& s : Array(root, key, "the catalog")) {
        if (!s.is_string()) throw Fault(std::string("\"") + key + "\" must hold strings");
        (std::string(key) == "allTemplates" ? catalog->allTemplates : catalog->allThumbsTier1).push_back(s.get<std::string>());
      }
    }
    return catalog;
  } catch (const std::exception& e) {
    // The catch takes std::exception and not just Fault, so errors thrown by the JSON library or
    // the standard library also end in the default catalog.
    ReportDefaults(file, e.what(), "the built-in default catalog (one " + kind + " item, owned and in use)");
    return DefaultCatalog<TCatalog>(kind);
  }
}

// The template body is in this source file, so other source files can link only against the types
// instantiated here. A new catalog type needs its own line.
template std::shared_ptr<SkinsAsset> ContentLoader::LoadItemCatalog<SkinsAsset>(const fs::path&, const std::string&);
template std::shared_ptr<WindowsAsset> ContentLoader::LoadItemCatalog<WindowsAsset>(const fs::path&, const std::string&);
template std::shared_ptr<FloorsAsset> ContentLoader::LoadItemCatalog<FloorsAsset>(const fs::path&, const std::string&);
template std::shared_ptr<CeillingAsset> ContentLoader::LoadItemCatalog<CeillingAsset>(const fs::path&, const std::string&);
template std::shared_ptr<CarpetsAsset> ContentLoader::LoadItemCatalog<CarpetsAsset>(const fs::path&, const std::string&);
template std::shared_ptr<ChairsAsset> ContentLoader::LoadItemCatalog<ChairsAsset>(const fs::path&, const std::string&);
template std::shared_ptr<TablesAsset> ContentLoader::LoadItemCatalog<TablesAsset>(const fs::path&, const std::string&);
template std::shared_ptr<LampsAsset> ContentLoader::LoadItemCatalog<LampsAsset>(const fs::path&, const std::string&);

std::shared_ptr<LevelAsset> ContentLoader::LoadLevels(const fs::path& file) {
  try {
    const json root = ReadJson(file);
    RequireObject(root, "the level catalog");
    auto asset = std::make_shared<LevelAsset>();
    // An empty list is accepted here, unlike in the item catalogs, and gives the same result as
    // the fallback apart from the logged error.
    const json& levels = Array(root, "allLevels", "the level catalog");
    for (size_t i = 0; i < levels.size(); ++i) {
      const std::string where = "level " + std::to_string(i);
      RequireObject(levels[i], where);
      auto l = std::make_shared<LevelData>();
      // Taken as written; it is not compared with the entry's position.
      l->levelIndex = Int(levels[i], "levelIndex", where);
      l->levelReference = String(levels[i], "levelReference", where);
      asset->allLevels.push_back(std::move(l));
    }
    return asset;
  } catch (const std::exception& e) {
    ReportDefaults(file, e.what(), "an empty level list");
    return std::make_shared<LevelAsset>();
  }
}

std::shared_ptr<DOPLevelAsset> ContentLoader::LoadDopLevels(const fs::path& file) {
  try {
    const json root = ReadJson(file);
    RequireObject(root, "the drag level catalog");
    auto asset = std::make_shared<DOPLevelAsset>();
    const json& levels = Array(root, "allDopLevels", "the drag level catalog");
    for (size_t i = 0; i < levels.size(); ++i) {
      const std::string where = "drag level " + std::to_string(i);
      RequireObject(levels[i], where);
      auto l = std::make_shared<DOPLevelData>();
      l->levelIndex = Int(levels[i], "levelIndex", where);
      // The avatar may be left out and is then an empty string, while the index and the reference
      // are required.
      l->levelAvatar = String(levels[i], "levelAvatar", where, std::string());
      l->levelReference = String(levels[i], "levelReference", where);
      asset->allDopLevels.push_back(std::move(l));
    }
    return asset;
  } catch (const std::exception& e) {
    ReportDefaults(file, e.what(), "an empty drag level list");
    return std::make_shared<DOPLevelAsset>();
  }
}

std::shared_ptr<PremiumStoryAsset> ContentLoader::LoadStories(const fs::path& file) {
  try {
    const json root = ReadJson(file);
    RequireObject(root, "the story catalog");
    auto asset = std::make_shared<PremiumStoryAsset>();
    const json& stories = Array(root, "allStories", "the story catalog");
    // Checked before any story is built, so too many stories yield an empty list and not the first
    // few.
    if (stories.size() > size_t(PremiumStory::kMaxStories))
      throw Fault("more than " + std::to_string(PremiumStory::kMaxStories) + " stories (the player record has five slots)");
    for (size_t i = 0; i < stories.size(); ++i) {
      const std::string where = "story " + std::to_string(i);
      RequireObject(stories[i], where);
      auto s = std::make_shared<PremiumStory>();
      s->index = Int(stories[i], "index", where);
      // Keeps index and list position interchangeable: the third story has to carry index 2.
      // Reordering stories in the file therefore means renumbering them.
      if (s->index != int32_t(i)) throw Fault(where + ": \"index\" must equal its position");
      s->storyName = String(stories[i], "storyName", where);
      s->storyAvatar = String(stories[i], "storyAvatar", where, std::string());
      const json& levels = Array(stories[i], "premiumLevels", where);
      for (size_t k = 0; k < levels.size(); ++k) {
        const std::string lw = where + " level " + std::to_string(k);
        RequireObject(levels[k], lw);
        PremiumLevel l;
        // Unlike the story's own index, this one is not tied to the level's position.
        l.index = Int(levels[k], "index", lw);
        l.levelReference = String(levels[k], "levelReference", lw);
        s->premiumLevels.push_back(std::move(l));
      }
      asset->allStories.push_back(std::move(s));
    }
    return asset;
  } catch (const std::exception& e) {
    ReportDefaults(file, e.what(), "an empty story list");
    return std::make_shared<PremiumStoryAsset>();
  }
}

namespace {

// Reads one configured field; a value of the wrong kind keeps the initial value (and says so).
struct ConfigReader {
  // These are references into LoadConfig's locals, so a reader must not outlive that call. Because
  // known is a reference too, copies of the reader still fill the same set.
  const json& obj;
  const fs::path& file;
  std::set<std::string>& known;

  // The type of the field selects the check at compile time. A new field type needs a branch of
  // its own; without one, ok stays false and each configured value is reported as the wrong kind.
  template <class F>
  void operator()(const char* name, F& field) {
    // Recorded before the lookup and the type check, so a setting with a bad value is reported
    // once as the wrong kind and not again as unknown.
    known.insert(name);
    auto it = obj.find(name);
    if (it == obj.end()) return;
    const json& v = *it;
    bool ok = false;
    if constexpr (std::is_same_v<F, bool>) {
      ok = v.is_boolean();
      if (ok) field = v.get<bool>();
    } else if constexpr (std::is_same_v<F, int32_t>) {
      ok = v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
      if (ok) field = v.get<int32_t>();
    } else if constexpr (std::is_same_v<F, float>) {
      // Whole numbers are accepted as well, so a float setting may be written as 2 instead of 2.0.
      ok = v.is_number();
      if (ok) field = v.get<float>();
    } else if constexpr (std::is_same_v<F, std::vector<int32_t>>) {
      ok = v.is_array();
      // One bad element rejects the whole list: [1, 2.5] leaves the initial values untouched and
      // does not store a shortened list.
      for (const json& e : v) ok = ok && e.is_number_integer();
      if (ok) field = v.get<std::vector<int32_t>>();
    } else if constexpr (std::is_same_v<F, RebornType>) {
      ok = v.is_string() && (v == "Continue" || v == "Checkpoint");
      if (ok) field = v == "Continue" ? RebornType::Continue : RebornType::Checkpoint;
    } else if constexpr (std::is_same_v<F, RebornBy>) {
      // The position in this array becomes the enum value, so "Gem" gives RebornBy(2). The order
      // has to match the declaration of RebornBy.
      static const char* kNames[] = {"Free", "Gold", "Gem", "Ads"};
      for (int i = 0; i < 4 && !ok; ++i)
        if (v.is_string() && v == kNames[i]) {
          field = RebornBy(i);
          ok = true;
        }
    }
    // The branches assign only after their check succeeds, so field still holds its initial value
    // and can be printed as the one kept.
    if (!ok) Log::Error("[ContentLoader] " + file.string() + ": \"" + name + "\" has a value of the wrong kind; keeping " + DefaultText(field));
  }

  template <class F> static std::string DefaultText(const F& f) {
    // Enums are logged as their number, not as the name the file uses.
    if constexpr (std::is_same_v<F, std::vector<int32_t>>) return json(f).dump();
    else if constexpr (std::is_enum_v<F>) return std::to_string(int(f));
    else return json(f).dump();
  }
};

}  // namespace

std::shared_ptr<ConfigAsset> ContentLoader::LoadConfig(const fs::path& file) {
  auto asset = std::make_shared<ConfigAsset>();
  try {
    const json root = ReadJson(file);
    RequireObject(root, "the configuration");
    // The settings may sit under "gameConfig" or directly at the top level. The contains test has
    // to come first, since reading a missing key from a const json object is not allowed.
    const json& record = root.contains("gameConfig") ? root["gameConfig"] : root;
    RequireObject(record, "\"gameConfig\"");
    std::set<std::string> known;
    // Has to run before the loop below: the visit fills known, and with an empty set every setting
    // in the file would be logged as unknown.
    VisitGameConfigFields(*asset->gameConfig, ConfigReader{record, file, known});
    for (auto& [key, value] : record.items())
      if (!known.count(key)) Log::Warning("[ContentLoader] " + file.string() + ": unknown setting \"" + key + "\" ignored");
  } catch (const std::exception& e) {
    ReportDefaults(file, e.what(), "the built-in configuration defaults");
    // Starts again from a fresh object because the exception may have come after some fields were
    // assigned; the result is then pure defaults and not a mixture.
    asset = std::make_shared<ConfigAsset>();
  }
  return asset;
}

// The loads do not depend on each other, so their order is free. The kind string matters just when
// a file fails: a broken windows.json yields one item called window_0.
DataContent ContentLoader::LoadAll(const fs::path& dir) {
  DataContent c;
  c.skinsAsset = LoadItemCatalog<SkinsAsset>(dir / "catalogs/walls.json", "wall");
  c.windowAsset = LoadItemCatalog<WindowsAsset>(dir / "catalogs/windows.json", "window");
  c.floorAsset = LoadItemCatalog<FloorsAsset>(dir / "catalogs/floors.json", "floor");
  c.ceillingAsset = LoadItemCatalog<CeillingAsset>(dir / "catalogs/ceillings.json", "ceilling");
  c.carpetsAsset = LoadItemCatalog<CarpetsAsset>(dir / "catalogs/carpets.json", "carpet");
  c.chairsAsset = LoadItemCatalog<ChairsAsset>(dir / "catalogs/chairs.json", "chair");
  c.tableAssets = LoadItemCatalog<TablesAsset>(dir / "catalogs/tables.json", "table");
  c.lampsAsset = LoadItemCatalog<LampsAsset>(dir / "catalogs/lamps.json", "lamp");
  c.levelAsset = LoadLevels(dir / "levels/levels.json");
  c.dopLevelAsset = LoadDopLevels(dir / "levels/dop_levels.json");
  c.premiumAsset = LoadStories(dir / "levels/premium_stories.json");
  c.configAsset = LoadConfig(dir / "config/game_config.json");
  return c;
}

}  // namespace tt
