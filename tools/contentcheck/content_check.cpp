// Sections: reading files and the asset catalog; the three level catalogs and the levels they
// name; the level sources' ideas; the decoration catalogs; the language files.
#include "tools/contentcheck/content_check.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

namespace tt {

namespace fs = std::filesystem;

namespace {

// Checks game content for mistakes and gathers them as a list of faults instead of stopping at the
// first. Run loads the asset catalog, then walks the level, decoration and wheel files, whose
// references are looked up in that catalog; ideas and languages need no catalog and are checked
// regardless. The three level catalogs pass their entries to CheckLevel, which opens the level and
// its skeleton and compares animation names with what the game plays. Faults, totals and the
// record of levels already seen are members shared by the sections and reset at the start of Run.
const char* kStoryBases[] = {"prologue", "prologue_idle", "dap an", "dap an_idle", "dap an_ads", "dap an_ads_idle", "sai", "sai_idle"};
// Complete names, unlike the bases above, which CheckStorySteps extends with the step number.
const char* kDragAnimations[] = {"prologue_0", "prologue_idle_0", "dap an_0", "dap an_idle_0"};
constexpr int kStorySlots = 5;          // the player record tracks five premium stories
constexpr int kMinStoryLevels = 3;

// Builds one part of a fault's location: At("steps", 2) gives "steps[2]".
std::string At(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

// Null when obj is not an object or lacks the key, so callers can pass unchecked JSON. The pointer
// leads into obj and is valid only while that document lives unchanged. A key holding JSON null
// still gives a pointer, which is why callers test the type too.
const nlohmann::json* Field(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// A missing field, one of another type and an empty string all come back as an empty string, so
// one empty() test covers the three.
std::string StringOr(const nlohmann::json& obj, const char* key) {
  const auto* f = Field(obj, key);
  return f && f->is_string() ? f->get<std::string>() : std::string();
}

}  // namespace

// Sorted but with repeats kept, so two texts can be compared whatever their word order: "{1} of
// {0}, {0}" gives {0}, {0}, {1}. A translation may move placeholders but not drop or double one.
// Braces around anything but digits are not counted.
std::vector<std::string> Placeholders(const std::string& text) {
  static const std::regex kPlaceholder(R"(\{[0-9]+\})");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kPlaceholder); it != std::sregex_iterator(); ++it)
    out.push_back(it->str());
  std::sort(out.begin(), out.end());
  return out;
}

ContentCheck::ContentCheck(fs::path source, fs::path catalog) : _source(std::move(source)), _catalogFile(std::move(catalog)) {}

// Returns nothing, so a check can report and leave in one statement. An empty entry means that the
// fault concerns the whole file.
void ContentCheck::Fault(std::string file, std::string entry, std::string reason) {
  _faults.push_back({std::move(file), std::move(entry), std::move(reason)});
}

// Gives the path relative to the source folder with forward slashes, so faults read alike on each
// platform. A path outside that folder, or one that cannot be made relative, is returned as it
// was.
std::string ContentCheck::Rel(const fs::path& p) const {
  std::error_code ec;
  fs::path r = fs::relative(p, _source, ec);
  if (ec || r.empty() || *r.begin() == "..") return p.string();
  return r.generic_string();
}

// Reports an unreadable or malformed file itself and returns null. Callers just stop on null;
// another fault from them would report the same problem twice.
nlohmann::json ContentCheck::Read(const fs::path& path, const std::string& label) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Fault(label, "", "cannot be read");
    return nullptr;
  }
  try {
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    Fault(label, "", std::string("not valid JSON (") + e.what() + ")");
    return nullptr;
  }
}

// Fills _assets, on which RequireAsset, HasAsset and CheckLevel depend. False means there is
// nothing to look references up in, and Run then leaves out the sections that would report every
// reference as unknown.
bool ContentCheck::LoadCatalog() {
  nlohmann::json doc = Read(_catalogFile, _catalogFile.string());
  if (doc.is_null()) return false;
  const auto* roots = Field(doc, "roots");
  const auto* assets = Field(doc, "assets");
  if (!roots || !roots->is_object() || !assets || !assets->is_array()) {
    Fault(_catalogFile.string(), "", "not an asset catalog (roots and assets expected)");
    return false;
  }
  for (const auto& a : *assets) {
    std::string key = StringOr(a, "key"), root = StringOr(a, "root");
    const auto* r = Field(*roots, root.c_str());
    // An entry without a key or with an unknown root is left out, so content that names it is
    // reported as having no such asset.
    if (key.empty() || !r || !r->is_string()) continue;
    // The root's name is replaced by its folder: with root "main" standing for "/data", the path
    // "levels/a.json" becomes "/data/levels/a.json". A repeated key keeps the later entry.
    _assets[key] = {StringOr(a, "type"), fs::path(r->get<std::string>()) / StringOr(a, "path")};
  }
  return true;
}

// The type must match as well: a texture's key is no answer where a level is wanted.
bool ContentCheck::HasAsset(const std::string& key, const char* type) const {
  auto it = _assets.find(key);
  return it != _assets.end() && it->second.type == type;
}

// Reports one of three faults: the field is missing or empty, its key is unknown, or the asset has
// another type. It returns no result, so a caller that goes on to open the asset must ask HasAsset
// itself.
void ContentCheck::RequireAsset(const nlohmann::json& obj, const char* field, const char* type, const std::string& file,
                                const std::string& entry) {
  const auto* f = Field(obj, field);
  std::string where = entry + "/" + field;
  if (!f || !f->is_string() || f->get<std::string>().empty()) {
    Fault(file, where, "is missing");
  } else if (!HasAsset(*f, type)) {
    // Looked up again because HasAsset does not tell an unknown key from a wrong type, and the two
    // need different messages.
    auto it = _assets.find(*f);
    Fault(file, where, it == _assets.end() ? "no asset '" + f->get<std::string>() + "'"
                                           : "'" + f->get<std::string>() + "' is a " + it->second.type + ", not a " + type);
  }
}

// --- Level catalogs -----------------------------------------------------------------------------

void ContentCheck::CheckLevelCatalog() {
  const std::string file = "content/levels/levels.json";
  nlohmann::json doc = Read(_source / file, file);
  const auto* list = Field(doc, "allLevels");
  // Read has already reported the failure; going on would add a misleading fault about allLevels.
  if (doc.is_null()) return;
  if (!list || !list->is_array()) return Fault(file, "allLevels", "a list of levels is expected");
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& e = (*list)[i];
    std::string at = At("allLevels", i);
    const auto* index = Field(e, "levelIndex");
    // The game looks levels up by their place in the list; a number that disagrees misleads.
    if (!index || !index->is_number_integer() || index->get<long long>() != static_cast<long long>(i))
      Fault(file, at + "/levelIndex", "must be " + std::to_string(i) + ", its place in the list");
    RequireAsset(e, "levelReference", "level", file, at);
    // CheckLevel needs a key that is in the catalog as a level. RequireAsset has just reported the
    // other cases, so they are passed over quietly.
    if (HasAsset(StringOr(e, "levelReference"), "level")) CheckLevel(StringOr(e, "levelReference"), LevelKind::Story, file, at);
  }
  // Counts the entries in the list, those with faults included.
  _totals.storyLevels = static_cast<int>(list->size());
  // The game plays maximumLevel main levels: fewer in the list would repeat or stop early.
  const std::string configFile = "content/config/game_config.json";
  nlohmann::json config = Read(_source / configFile, configFile);
  // The settings may be wrapped in gameConfig or stand at the top of the file. If the file could
  // not be read, no maximumLevel is found and the rule below is skipped.
  const nlohmann::json* cfg = Field(config, "gameConfig") ? Field(config, "gameConfig") : &config;
  // More levels than maximumLevel is accepted: 20 levels with a maximum of 15 pass, 12 do not.
  if (const auto* max = Field(*cfg, "maximumLevel"); max && max->is_number_integer() && max->get<long long>() > static_cast<long long>(list->size()))
    Fault(file, "allLevels", "holds " + std::to_string(list->size()) + " levels but the game plays maximumLevel = " +
                                 std::to_string(max->get<long long>()) + " (" + configFile + ")");
}

// Follows the story catalog's rules, but each entry also needs an avatar texture and its level is
// checked as a drag level.
void ContentCheck::CheckDragCatalog() {
  const std::string file = "content/levels/dop_levels.json";
  nlohmann::json doc = Read(_source / file, file);
  if (doc.is_null()) return;
  const auto* list = Field(doc, "allDopLevels");
  if (!list || !list->is_array()) return Fault(file, "allDopLevels", "a list of drag levels is expected");
  for (size_t i = 0; i < list->size(); ++i) {
    const auto& e = (*list)[i];
    std::string at = At("allDopLevels", i);
    const auto* index = Field(e, "levelIndex");
    if (!index || !index->is_number_integer() || index->get<long long>() != static_cast<long long>(i))
      Fault(file, at + "/levelIndex", "must be " + std::to_string(i) + ", its place in the list");
    RequireAsset(e, "levelAvatar", "texture", file, at);
    RequireAsset(e, "levelReference", "level", file, at);
    if (HasAsset(StringOr(e, "levelReference"), "level")) CheckLevel(StringOr(e, "levelReference"), LevelKind::Drag, file, at);
  }
  _totals.dragLevels = static_cast<int>(list->size());
}

void ContentCheck::CheckPremiumCatalog() {
  const std::string file = "content/levels/premium_stories.json";
  nlohmann::json doc = Read(_source / file, file);
  if (doc.is_null()) return;
  const auto* list = Field(doc, "allStories");
  if (!list || !list->is_array()) return Fault(file, "allStories", "a list of stories is expected");
  // Reported once for the list; the surplus stories are still checked one by one below.
  if (list->size() > kStorySlots)
    Fault(file, "allStories", "holds " + std::to_string(list->size()) + " stories; the player record has slots for " +
                                  std::to_string(kStorySlots));
  // Empty names never enter the set, so two unnamed stories are each reported as missing a name
  // and not as sharing one.
  std::set<std::string> names;
  for (size_t s = 0; s < list->size(); ++s) {
    const auto& story = (*list)[s];
    std::string at = At("allStories", s);
    const auto* index = Field(story, "index");
    if (!index || !index->is_number_integer() || index->get<long long>() != static_cast<long long>(s))
      Fault(file, at + "/index", "must be " + std::to_string(s) + ", its place in the list");
    std::string name = StringOr(story, "storyName");
    if (name.empty()) Fault(file, at + "/storyName", "is missing");
    else if (!names.insert(name).second) Fault(file, at + "/storyName", "'" + name + "' names another story too");
    RequireAsset(story, "storyAvatar", "texture", file, at);
    const auto* levels = Field(story, "premiumLevels");
    // A list that is too short is reported but its levels are still checked. A field that is no
    // list leaves nothing to walk, so the story is skipped.
    if (!levels || !levels->is_array() || levels->size() < kMinStoryLevels) {
      Fault(file, at + "/premiumLevels", "a story needs at least " + std::to_string(kMinStoryLevels) + " levels");
      if (!levels || !levels->is_array()) continue;
    }
    for (size_t i = 0; i < levels->size(); ++i) {
      const auto& e = (*levels)[i];
      // Gives a location such as "allStories[1]/premiumLevels[0]"; the level index starts again at
      // 0 in each story.
      std::string lat = at + "/" + At("premiumLevels", i);
      const auto* li = Field(e, "index");
      if (!li || !li->is_number_integer() || li->get<long long>() != static_cast<long long>(i))
        Fault(file, lat + "/index", "must be " + std::to_string(i) + ", its place in the story");
      RequireAsset(e, "levelReference", "level", file, lat);
      if (HasAsset(StringOr(e, "levelReference"), "level")) CheckLevel(StringOr(e, "levelReference"), LevelKind::Story, file, lat);
    }
    // Adds up over the stories, which relies on Run having cleared the totals.
    _totals.premiumLevels += static_cast<int>(levels->size());
  }
  _totals.premiumStories = static_cast<int>(list->size());
}

// Checks one level object and its skeleton. The key must be in _assets, which callers make sure of
// with HasAsset. Faults within the level are filed under the level's own file; a repeated
// reference is filed under the catalog entry that repeats it.
void ContentCheck::CheckLevel(const std::string& key, LevelKind kind, const std::string& catalog, const std::string& entry) {
  // The record spans all three catalogs, so a level may be named once overall. The catalog checked
  // first counts as the owner and the later entry gets the fault. The level is not opened a second
  // time, which would repeat its faults.
  if (auto seen = _checkedLevels.find(key); seen != _checkedLevels.end()) {
    Fault(catalog, entry + "/levelReference", "'" + key + "' is already named by " + seen->second);
    return;
  }
  _checkedLevels[key] = catalog + " " + entry;
  const fs::path levelPath = _assets.at(key).path;
  const std::string file = Rel(levelPath);
  nlohmann::json level = Read(levelPath, file);
  if (level.is_null()) return;
  const char* type = kind == LevelKind::Story ? "LevelBase" : "DOPDragLevel";
  // Points into level, which must outlive it. If several components have the wanted type, the last
  // one is used.
  const nlohmann::json* component = nullptr;
  if (const auto* comps = Field(level, "components"); comps && comps->is_array())
    for (const auto& c : *comps)
      if (StringOr(c, "type") == type) component = &c;
  if (!component) return Fault(file, "components", std::string("no ") + type + " component (" + catalog + " " + entry + " names it)");
  // The skeleton sits next to the level object, as the asset loader finds it.
  std::string skeletonRef = StringOr(level, "skeleton");
  if (skeletonRef.empty()) return Fault(file, "skeleton", "is missing");
  const fs::path skeletonPath = levelPath.parent_path() / skeletonRef;
  nlohmann::json skeleton = Read(skeletonPath, Rel(skeletonPath));
  if (skeleton.is_null()) return;
  // A skeleton without animations is treated as having an empty set, so each expected name is then
  // reported as missing.
  nlohmann::json animations = skeleton.value("animations", nlohmann::json::object());
  if (kind == LevelKind::Story) CheckStorySteps(*component, animations, file);
  else CheckDragLevel(level, *component, animations, file);
}

// Works in two directions: each step must find its animations in the skeleton, and whatever the
// skeleton holds beyond the collected names is reported afterwards. A misspelt name therefore
// tends to show up twice, once as missing and once as never played.
void ContentCheck::CheckStorySteps(const nlohmann::json& component, const nlohmann::json& animations, const std::string& file) {
  const auto* steps = Field(component, "steps");
  if (!steps || !steps->is_array() || steps->empty()) return Fault(file, "LevelBase/steps", "a story level needs at least one step");
  std::set<std::string> expected;
  for (size_t n = 0; n < steps->size(); ++n) {
    const auto& step = (*steps)[n];
    std::string at = "LevelBase/" + At("steps", n);
    const auto* options = Field(step, "optionDatas");
    if (!options || !options->is_array() || options->size() < 2 || options->size() > 3) {
      Fault(file, at + "/optionDatas", "a step needs 2 or 3 options");
      if (!options || !options->is_array()) continue;
    }
    // The counts serve the rules on how many options are right or ads; the positions, -1 when
    // there is none, serve the fallback test further down.
    int right = 0, ads = 0, rightAt = -1, adsAt = -1;
    for (size_t i = 0; i < options->size(); ++i) {
      const auto& o = (*options)[i];
      std::string oat = at + "/" + At("optionDatas", i);
      if (const auto* idx = Field(o, "optionIndex"); !idx || !idx->is_number_integer() || idx->get<long long>() != static_cast<long long>(i))
        Fault(file, oat + "/optionIndex", "must be " + std::to_string(i));
      bool isRight = o.value("optionStage", false), isAds = o.value("optionAds", false);
      if (isRight && isAds) Fault(file, oat, "the ad option plays its own ending; it cannot also be the right one");
      if (isRight) rightAt = static_cast<int>(i), ++right;
      if (isAds) adsAt = static_cast<int>(i), ++ads;
      RequireAsset(o, "optionSprite", "texture", file, oat);
    }
    // Zero right options are as wrong as two, because the step could then not be passed or would
    // have two answers.
    if (right != 1) Fault(file, at + "/optionDatas", "exactly one option must be right (found " + std::to_string(right) + ")");
    if (ads > 1) Fault(file, at + "/optionDatas", "at most one ad option (found " + std::to_string(ads) + ")");

    // Step 2 looks for "prologue_2", "dap an_ads_2" and so on.
    const std::string N = "_" + std::to_string(n);
    // Made without the ad names: the game then drops the third option of the first step, which
    // is only sound when no other option is the ad one and the right one stays.
    bool adNamesMissing = !animations.contains("dap an_ads" + N) && !animations.contains("dap an_ads_idle" + N);
    // Holds when dropping the third option of the first step is harmless. With the right option at
    // 0 and the ad at 2, two options remain and one is right. With the right one at 2 it would be
    // lost, so the missing ad names are reported.
    bool fallsBack = adNamesMissing && n == 0 && options->size() == 3 && (ads == 0 || adsAt == 2) && rightAt >= 0 && rightAt < 2;
    // A step with no ad option needs no ad animations. A first step with three options is excluded
    // here because it has to meet the stricter test above.
    bool noAdOption = adNamesMissing && ads == 0 && !(n == 0 && options->size() == 3);
    for (const char* base : kStoryBases) {
      std::string name = std::string(base) + N;
      // Recorded even if the animation is absent or excused, so that an ad animation which does
      // exist is not reported as never played.
      expected.insert(name);
      // The prefix covers both ad names, the ending and its idle loop. They are excused only when
      // both are absent; if one exists, the other is required.
      bool adName = std::string(base).starts_with("dap an_ads");
      if (!animations.contains(name) && !(adName && (fallsBack || noAdOption)))
        Fault(file, at, "no animation '" + name + "' in its skeleton");
    }
  }
  // Anything else in the skeleton is never played: most likely a name typed wrongly.
  for (auto it = animations.begin(); it != animations.end(); ++it)
    if (!expected.count(it.key())) Fault(file, "animations/" + it.key(), "is not an animation the level plays (a misspelt name?)");
}

// dragType decides which fields matter: 0 needs a distance from the start, 1 needs a distance to
// the target and the target object itself. Fields of the other mode are not looked at.
void ContentCheck::CheckDragLevel(const nlohmann::json& level, const nlohmann::json& component, const nlohmann::json& animations,
                                  const std::string& file) {
  std::set<std::string> children;
  if (const auto* list = Field(level, "children"); list && list->is_array())
    for (const auto& c : *list) children.insert(StringOr(c, "name"));
  const auto* type = Field(component, "dragType");
  // Any value but 1 counts as dragging anywhere. A wrong type is thus reported, and the level is
  // still checked by the rules of mode 0.
  bool toTarget = type && type->is_number_integer() && type->get<int>() == 1;
  if (!type || !type->is_number_integer() || (type->get<int>() != 0 && type->get<int>() != 1))
    Fault(file, "DOPDragLevel/dragType", "must be 0 (anywhere) or 1 (onto the target)");
  const char* distance = toTarget ? "distanceToTargetToPassLevel" : "distanceFromRootToPassLevel";
  if (const auto* d = Field(component, distance); !d || !d->is_number() || d->get<double>() <= 0)
    Fault(file, std::string("DOPDragLevel/") + distance, "must be a distance above 0");
  std::string object = StringOr(component, "objectToDrag");
  // The empty test is needed beside the lookup: a child without a name puts an empty string into
  // the set, which an absent objectToDrag would match.
  if (object.empty() || !children.count(object)) Fault(file, "DOPDragLevel/objectToDrag", "names no child object of the level");
  std::string target = StringOr(component, "targetTf");
  if (toTarget && (target.empty() || !children.count(target)))
    Fault(file, "DOPDragLevel/targetTf", "a drag onto a target needs its target child object");
  for (const char* name : kDragAnimations)
    if (!animations.contains(name)) Fault(file, "animations", std::string("no animation '") + name + "' in its skeleton");
}

// --- Level sources ------------------------------------------------------------------------------

void ContentCheck::CheckIdeas() {
  const fs::path dir = _source / "content/levels/src";
  std::vector<fs::path> files;
  std::error_code ec;
  // The error code keeps a missing or unreadable folder from throwing; the walk ends and the files
  // found so far are checked.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
  // Directory order is not specified. Sorting keeps the faults in the same order from run to run
  // and settles which of two files counts as the first owner of an idea.
  std::sort(files.begin(), files.end());
  // The whole text must match: "lost_key2" passes, while "Lost", "_lost" and "lost__key" do not.
  static const std::regex kIdea("[a-z0-9]+(_[a-z0-9]+)*");
  std::map<std::string, std::string> ideas;  // idea -> file
  for (const auto& f : files) {
    const std::string file = Rel(f);
    nlohmann::json doc = Read(f, file);
    if (doc.is_null()) continue;
    // A source without a kind counts as a story and so needs an idea; character sources are
    // exempt.
    std::string kind = doc.value("kind", std::string("story"));
    if (kind == "character") continue;
    const auto* idea = Field(doc, "idea");
    if (!idea || !idea->is_string() || !std::regex_match(idea->get<std::string>(), kIdea)) {
      Fault(file, "idea", "every level needs its idea key (lower case words joined by _)");
      continue;
    }
    // emplace leaves an existing entry alone, so a third file with the same idea is also compared
    // with the first one and names it.
    auto [it, fresh] = ideas.emplace(*idea, file);
    if (!fresh) Fault(file, "idea", "'" + idea->get<std::string>() + "' is the idea of " + it->second + " too");
  }
}

// --- Decoration catalogs ------------------------------------------------------------------------

void ContentCheck::CheckItems() {
  // Each JSON file directly in this folder is one catalog; subfolders are not entered.
  const fs::path dir = _source / "content/catalogs";
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".json") files.push_back(it->path());
  std::sort(files.begin(), files.end());
  static const std::set<std::string> kPaid = {"Gold", "Gem", "Ads"};
  for (const auto& f : files) {
    const std::string file = Rel(f);
    nlohmann::json doc = Read(f, file);
    if (doc.is_null()) continue;
    const auto* items = Field(doc, "items");
    if (!items || !items->is_array() || items->empty()) {
      Fault(file, "items", "a catalog needs its items");
      continue;
    }
    // Begun afresh for each file: an id may appear in two catalogs but not twice in one.
    std::set<std::string> ids;
    int selected = 0;
    for (size_t i = 0; i < items->size(); ++i) {
      const auto& item = (*items)[i];
      std::string at = At("items", i);
      std::string id = StringOr(item, "id");
      if (id.empty()) Fault(file, at + "/id", "is missing");
      else if (!ids.insert(id).second) Fault(file, at + "/id", "'" + id + "' is in the catalog twice");
      RequireAsset(item, "main", "texture", file, at);
      RequireAsset(item, "itemObject", "texture", file, at);
      // A missing flag counts as locked, so an item that says nothing about its state must carry
      // an unlock type and a price.
      bool unlocked = item.value("isUnlocked", false);
      if (item.value("isSelected", false)) {
        ++selected;
        if (!unlocked) Fault(file, at + "/isSelected", "a selected item must be unlocked");
      }
      std::string how = StringOr(item, "unlockType");
      const auto* price = Field(item, "unlockPrice");
      // The unlock type and price of an item that is already open are not checked.
      if (unlocked) continue;
      // A locked item needs a way to be had: coins, gems or videos, and how many.
      if (!kPaid.count(how)) Fault(file, at + "/unlockType", "a locked item needs Gold, Gem or Ads (found '" + how + "')");
      else if (!price || !price->is_number_integer() || price->get<long long>() <= 0)
        Fault(file, at + "/unlockPrice", "a locked item needs a price above 0");
    }
    // No selected item at all is accepted.
    if (selected > 1) Fault(file, "items", std::to_string(selected) + " items are selected; the room shows one");
    _totals.items += static_cast<int>(items->size());
  }
}

// --- Lucky wheel ---------------------------------------------------------------------------------

void ContentCheck::CheckWheel() {
  const std::string file = "content/wheel/lucky_spin.json";
  nlohmann::json doc = Read(_source / file, file);
  if (doc.is_null()) return;
  // Kinds are compared letter for letter, so the data must use exactly these spellings, "Ceilling"
  // included.
  static const std::set<std::string> kKinds = {"Coins", "Wall", "Floor", "Windows", "Carpet", "Ceilling", "Chair", "Table", "Lamp"};
  // Boxes hand out coins or one of the three kinds the box knows how to show.
  static const std::set<std::string> kBoxKinds = {"Coins", "Windows", "Table", "Lamp"};
  // Six digits, or eight with alpha; the short form "#fff" is refused.
  static const std::regex kColour("#[0-9a-fA-F]{6}([0-9a-fA-F]{2})?");
  // Rules common to wedges and gift boxes; the caller passes the kinds allowed in its list. The
  // amount is checked for coins alone, while the icon is required for every kind.
  auto reward = [&](const nlohmann::json& r, const std::string& at, const std::set<std::string>& kinds, size_t i) {
    const auto* index = Field(r, "index");
    if (!index || !index->is_number_integer() || index->get<long long>() != static_cast<long long>(i))
      Fault(file, at + "/index", "must be " + std::to_string(i) + ", its place in the list");
    std::string kind = StringOr(r, "rewardsTypes");
    if (!kinds.count(kind)) Fault(file, at + "/rewardsTypes", "'" + kind + "' is not a reward kind here");
    const auto* amount = Field(r, "rewardAmount");
    if (kind == "Coins" && (!amount || !amount->is_number_integer() || amount->get<long long>() <= 0))
      Fault(file, at + "/rewardAmount", "a coin reward needs an amount above 0");
    RequireAsset(r, "rewardSpriteIcon", "texture", file, at);
  };
  // The count-down shows minutes and seconds only.
  const auto* cooldown = Field(doc, "timeBetweenTwoFreeSpinInSeconds");
  // 3599 seconds is 59:59, the longest wait that fits; 3600 would need an hours field.
  if (!cooldown || !cooldown->is_number_integer() || cooldown->get<long long>() < 1 || cooldown->get<long long>() > 3599)
    Fault(file, "timeBetweenTwoFreeSpinInSeconds", "the free-spin wait is 1 to 3599 seconds");
  const auto* wedges = Field(doc, "luckySpinRewards");
  // A wrong number of wedges does not end the check: those present are still examined below, so
  // one run shows all their faults.
  if (!wedges || !wedges->is_array() || wedges->size() != 8) {
    Fault(file, "luckySpinRewards", "the wheel has eight wedges");
  }
  if (wedges && wedges->is_array()) {
    for (size_t i = 0; i < wedges->size(); ++i) {
      std::string at = At("luckySpinRewards", i);
      reward((*wedges)[i], at, kKinds, i);
      if (!std::regex_match(StringOr((*wedges)[i], "color"), kColour)) Fault(file, at + "/color", "a colour \"#rrggbb\" is expected");
    }
    _totals.wedges = static_cast<int>(wedges->size());
  }
  const auto* boxes = Field(doc, "giftBoxRewards");
  // This return leaves the whole method, so a check unrelated to the boxes has to come before it.
  if (!boxes || !boxes->is_array() || boxes->empty() || boxes->size() > 3) return Fault(file, "giftBoxRewards", "one to three gift boxes");
  // The highest valid requirement so far. Starting at 0 makes the first box need at least one
  // spin. A faulty value does not move it: with 5, 3, 8 the second box is reported and the third
  // is measured against 5.
  long long last = 0;
  for (size_t i = 0; i < boxes->size(); ++i) {
    std::string at = At("giftBoxRewards", i);
    reward((*boxes)[i], at, kBoxKinds, i);
    const auto* spins = Field((*boxes)[i], "spinTimeRequiredToGetThisGift");
    if (!spins || !spins->is_number_integer() || spins->get<long long>() <= last)
      Fault(file, at + "/spinTimeRequiredToGetThisGift", "the boxes need more spins one after another (above " + std::to_string(last) + ")");
    else last = spins->get<long long>();
  }
}

// --- Language files -----------------------------------------------------------------------------

void ContentCheck::CheckLanguages() {
  const fs::path dir = _source / "content/lang";
  const std::string reference = "en-UK.json";
  // Returns false when the file gives no list to compare. Single bad items are reported and left
  // out, and the rest of the file is still used.
  auto load = [&](const fs::path& f, std::map<std::string, std::string>& out) {
    const std::string file = Rel(f);
    nlohmann::json doc = Read(f, file);
    if (doc.is_null()) return false;
    const auto* items = Field(doc, "items");
    if (!items || !items->is_array()) {
      Fault(file, "items", "a list of key and value is expected");
      return false;
    }
    for (size_t i = 0; i < items->size(); ++i) {
      // A key without text is not stored, so in a translation it is reported here and again as
      // missing when compared with the reference. For a repeated key the first text is kept.
      std::string key = StringOr((*items)[i], "key"), value = StringOr((*items)[i], "value");
      if (key.empty()) Fault(file, At("items", i), "has no key");
      else if (value.empty()) Fault(file, At("items", i) + " '" + key + "'", "has no text");
      else if (!out.emplace(key, value).second) Fault(file, At("items", i) + " '" + key + "'", "the key is in the file twice");
    }
    return true;
  };
  std::map<std::string, std::string> ref;
  // The other files are judged only against the reference, so without it they are not opened and
  // the language total stays 0.
  if (!load(dir / reference, ref)) return;
  std::vector<fs::path> files;
  std::error_code ec;
  // The reference is left out because it is already loaded and would only be compared with itself.
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
    if (it->path().extension() == ".json" && it->path().filename() != reference) files.push_back(it->path());
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    std::map<std::string, std::string> texts;
    if (!load(f, texts)) continue;
    const std::string file = Rel(f);
    // First direction: each reference key must be translated with the same placeholders. "{0}
    // coins" translated without its {0} is reported, since the number would vanish from the text.
    for (const auto& [key, value] : ref) {
      auto it = texts.find(key);
      if (it == texts.end()) Fault(file, "'" + key + "'", "missing (" + reference + " has it)");
      else if (Placeholders(it->second) != Placeholders(value))
        Fault(file, "'" + key + "'", "its placeholders differ from " + reference + "'s \"" + value + "\"");
    }
    // Second direction: a key the reference lacks is reported, which also catches a misspelt key
    // from the other side.
    for (const auto& [key, value] : texts)
      if (!ref.count(key)) Fault(file, "'" + key + "'", "not a key of " + reference);
  }
  // The 1 is the reference file. Files that failed to load are counted too.
  _totals.languages = static_cast<int>(files.size()) + 1;
}

// Clearing the faults, seen levels and totals first lets the check be run again; otherwise a
// second run would report each level as already named. The catalog must be loaded before the
// sections that look up assets. The order of the level catalogs decides which entry owns a level
// named twice.
std::vector<ContentFault> ContentCheck::Run() {
  _faults.clear();
  _checkedLevels.clear();
  _totals = {};
  if (LoadCatalog()) {
    CheckLevelCatalog();
    CheckDragCatalog();
    CheckPremiumCatalog();
    CheckItems();
    CheckWheel();
  }
  CheckIdeas();
  CheckLanguages();
  return _faults;
}

}  // namespace tt
