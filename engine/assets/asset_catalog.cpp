/*
 * Turns catalog text into a table of assets and answers look-ups by key, GUID, label or folder.
 * LoadFile reads the file and hands its text to Parse, with the file's own folder as the base for
 * relative paths. Entries stay in a vector in file order, and the two maps hold indices into it,
 * which remain right when the catalog is copied or moved. A fault in the document as a whole gives
 * no catalog, while a bad entry costs at most itself. The look-ups return pointers into the
 * vector, so they must not outlive the catalog.
 */
#include "engine/assets/asset_catalog.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tt {

namespace {

// Serves both directions of the name conversion. A type without a row here could not be read from
// a catalog and would be named "json".
constexpr std::pair<AssetType, std::string_view> kTypeNames[] = {
    {AssetType::Skeleton, "skeleton"}, {AssetType::Texture, "texture"}, {AssetType::Audio, "audio"},
    {AssetType::Json, "json"},         {AssetType::Text, "text"},       {AssetType::Level, "level"},
    {AssetType::Prefab, "prefab"},
};

// A catalog may come from outside the build (TALETAP_CONTENT_DIR), so its paths must stay inside
// their roots: no absolute paths and no "..".
bool IsSafeRelative(const std::filesystem::path& p) {
  // An empty path fails too, which is how an entry without a "path" is caught. The root name and
  // root directory tests matter on Windows, where "C:x" and "/x" are not absolute.
  if (p.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  // Whole parts are compared, so "a..b/c" passes, while "a/../b" is refused even though it would
  // end up inside.
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace

std::string_view AssetTypeName(AssetType type) {
  for (auto& [t, n] : kTypeNames)
    if (t == type) return n;
  return "json";
}

// The match is exact and case-sensitive; an empty name, as from a missing field, gives nullopt.
std::optional<AssetType> ParseAssetType(std::string_view name) {
  for (auto& [t, n] : kTypeNames)
    if (n == name) return t;
  return std::nullopt;
}

bool IsObjectType(AssetType type) {
  return type == AssetType::Skeleton || type == AssetType::Level || type == AssetType::Prefab;
}

bool AssetEntry::HasLabel(std::string_view label) const {
  for (auto& l : labels)
    if (l == label) return true;
  return false;
}

// Checks the form only; the digits may have any value. Find compares GUIDs as written, so braces
// and letter case count there.
bool LooksLikeGuid(std::string_view text) {
  // 36 characters plus two braces make 38; the rest of the check sees the bare form.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Dashes are required at the four positions and hexadecimal digits elsewhere. The cast is
    // needed because isxdigit is undefined for negative char values.
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

std::optional<AssetCatalog> AssetCatalog::Parse(std::string_view text, const std::filesystem::path& baseDir,
                                                std::string* error, std::vector<std::string>* problems) {
  auto fail = [&](std::string why) -> std::optional<AssetCatalog> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  auto problem = [&](std::string what) {
    if (problems) problems->push_back(std::move(what));
  };
  // With exceptions turned off, bad JSON comes back as a discarded value.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) return fail("the catalog is not valid JSON");
  if (!doc.is_object()) return fail("the catalog is not a JSON object");
  auto assets = doc.find("assets");
  if (assets == doc.end() || !assets->is_array()) return fail("the catalog has no \"assets\" list");

  std::map<std::string, std::filesystem::path> roots;
  if (auto r = doc.find("roots"); r != doc.end()) {
    if (!r->is_object()) return fail("\"roots\" is not an object");
    for (auto& [name, value] : r->items()) {
      if (!value.is_string()) return fail("root '" + name + "' is not a path");
      std::filesystem::path p = value.get<std::string>();
      // A relative root hangs off baseDir: "gen" under "content" becomes "content/gen".
      roots[name] = p.is_absolute() ? p : baseDir / p;
    }
  }

  AssetCatalog cat;
  size_t index = 0;
  for (const auto& a : *assets) {
    // Counted before any check can skip the entry, so the number in a message is the position in
    // the file's list.
    std::string where = "assets[" + std::to_string(index++) + "]";
    if (!a.is_object()) { problem(where + ": not an object"); continue; }
    // A missing field and one of the wrong type both read as empty, so the checks below need only
    // one test.
    auto str = [&](const char* field) -> std::string {
      auto it = a.find(field);
      return it != a.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    AssetEntry e;
    e.key = str("key");
    if (e.key.empty()) { problem(where + ": no key"); continue; }
    where += " '" + e.key + "'";
    auto type = ParseAssetType(str("type"));
    if (!type) { problem(where + ": unknown type '" + str("type") + "'"); continue; }
    e.type = *type;
    std::filesystem::path rel = str("path");
    if (!IsSafeRelative(rel)) { problem(where + ": path '" + rel.string() + "' leaves its root"); continue; }
    std::string root = str("root");
    if (!root.empty()) {
      auto it = roots.find(root);
      if (it == roots.end()) { problem(where + ": unknown root '" + root + "'"); continue; }
      e.file = it->second / rel;
    } else {
      e.file = baseDir / rel;
    }
    if (auto l = a.find("labels"); l != a.end()) {
      // A "labels" value that is not a list drops the entry, but a non-string inside the list is
      // just passed over.
      if (!l->is_array()) { problem(where + ": labels is not a list"); continue; }
      for (auto& v : *l)
        if (v.is_string()) e.labels.push_back(v.get<std::string>());
    }
    e.guid = str("guid");
    // A malformed GUID costs only the GUID; the entry can still be found by key.
    if (!e.guid.empty() && !LooksLikeGuid(e.guid)) { problem(where + ": guid '" + e.guid + "' is malformed"); e.guid.clear(); }
    // The first entry with a key wins. This is tested before either map is touched, so neither can
    // point at an entry that was never added.
    if (cat._byKey.count(e.key)) { problem(where + ": duplicate key"); continue; }
    // The size before push_back is the index the entry is about to get. emplace leaves an existing
    // GUID alone, so a repeated one keeps naming the earlier entry.
    cat._byKey.emplace(e.key, cat._entries.size());
    if (!e.guid.empty()) cat._byGuid.emplace(e.guid, cat._entries.size());
    cat._entries.push_back(std::move(e));
  }
  return cat;
}

std::optional<AssetCatalog> AssetCatalog::LoadFile(const std::filesystem::path& path, std::string* error,
                                                   std::vector<std::string>* problems) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + path.string();
    return std::nullopt;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto cat = Parse(ss.str(), path.parent_path(), error, problems);
  // Parse does not know the file, so its reason gets the path in front here.
  if (!cat && error) *error = path.string() + ": " + *error;
  return cat;
}

std::filesystem::path AssetCatalog::DefaultPath() {
  // A variable that is set but empty counts as unset.
  if (const char* dir = std::getenv("TALETAP_CONTENT_DIR"); dir && *dir)
    return std::filesystem::path(dir) / "catalog.json";
#ifdef TALETAP_CATALOG_PATH
  return TALETAP_CATALOG_PATH;
#else
  return "catalog.json";
#endif
}

const AssetEntry* AssetCatalog::Find(std::string_view keyOrGuid) const {
  // Keys are tried first, so a key that equals some GUID hides it.
  if (auto it = _byKey.find(keyOrGuid); it != _byKey.end()) return &_entries[it->second];
  if (auto it = _byGuid.find(keyOrGuid); it != _byGuid.end()) return &_entries[it->second];
  return nullptr;
}

std::vector<const AssetEntry*> AssetCatalog::WithLabel(std::string_view label) const {
  std::vector<const AssetEntry*> out;
  for (auto& e : _entries)
    if (e.HasLabel(label)) out.push_back(&e);
  return out;
}

std::vector<const AssetEntry*> AssetCatalog::InFolder(std::string_view folder) const {
  std::string prefix(folder);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  // "Sounds" and "Sounds//" both become "Sounds/", whose slash keeps "SoundsX/a" out. An empty
  // folder leaves the prefix empty and lists the keys that have no slash.
  if (!prefix.empty()) prefix += '/';
  std::vector<const AssetEntry*> out;
  for (auto& e : _entries) {
    if (e.key.size() <= prefix.size() || e.key.compare(0, prefix.size(), prefix) != 0) continue;
    // Another slash after the prefix means a deeper folder: "Sounds/a" is listed, "Sounds/x/c" is
    // not.
    if (e.key.find('/', prefix.size()) == std::string::npos) out.push_back(&e);
  }
  return out;
}

}  // namespace tt
