/*
 * Turns a catalog entry into a loaded asset. LoadAssetFile has textures and audio decoded straight
 * from their files, and reads the other types whole and passes them to ParseAssetText, which can
 * also be given text directly. Skeletons, levels and prefabs all end as an ObjectAsset around a
 * tree of PrefabNode, which ReadNode fills recursively from JSON. Read, JSON and skeleton errors
 * are all turned into AssetLoadError, with a message that says where the trouble lies.
 */
#include "engine/assets/asset_data.h"

#include <fstream>
#include <sstream>

#include "engine/skeleton/skeleton_json.h"

namespace tt {

namespace {

// The root is depth 0, so depth 64 still loads and 65 is refused. DropSkeletons and HasSkeleton
// recurse without a limit of their own and rely on ReadNode having enforced this one first.
constexpr int kMaxPrefabDepth = 64;  // deeper trees are a broken file, not content

std::string ReadWhole(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are, line ends included.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetLoadError(path.string() + ": cannot be read");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

nlohmann::json ParseJson(const std::string& text, const std::string& file) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw AssetLoadError(file + ": not valid JSON (" + e.what() + ")");
  }
}

// A single number fills all three axes, and a pair takes z from the fallback. With the fallback of
// one used for scale, 2 gives (2, 2, 2) and [2, 3] gives (2, 3, 1).
Vec3 ReadVec3(const nlohmann::json& v, Vec3 fallback, const std::string& where) {
  if (v.is_number()) {
    float f = v.get<float>();
    return {f, f, f};
  }
  if (!v.is_array() || v.size() < 2 || v.size() > 3) throw AssetLoadError(where + ": expected [x, y] or [x, y, z]");
  for (auto& c : v)
    if (!c.is_number()) throw AssetLoadError(where + ": expected numbers");
  return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : fallback.z};
}

// Accepts a skeleton written in place or the name of a file beside the prefab. Other JSON types,
// null included, reach the throw at the end.
std::shared_ptr<const SkeletonData> ReadSkeleton(const nlohmann::json& v, const std::string& file,
                                                 const std::string& where) {
  try {
    // The reader takes text, so the object is written out again. The name passed along combines
    // file and position, for its messages.
    if (v.is_object()) return SkeletonJson::ReadString(v.dump(), file + ":" + where);
    if (v.is_string()) {
      std::filesystem::path rel = v.get<std::string>();
      if (rel.is_absolute()) throw AssetLoadError(file + ": " + where + ": the skeleton path must be relative");
      for (auto& part : rel)
        if (part == "..") throw AssetLoadError(file + ": " + where + ": the skeleton path leaves the folder");
      // Relative to the prefab's own folder: "hero.json" named in "levels/a.json" is read from
      // "levels/hero.json".
      return SkeletonJson::ReadFile((std::filesystem::path(file).parent_path() / rel).string());
    }
  } catch (const SkeletonLoadError& e) {
    throw AssetLoadError(std::string(e.what()));
  }
  throw AssetLoadError(file + ": " + where + ": a skeleton is an object or a relative file name");
}

// Fills node from j and then does the same for its children. Absent fields leave the node's
// defaults alone, while a field of the wrong type throws. where grows with the recursion, so an
// error can name a place such as "/children[2]/components[0]".
void ReadNode(const nlohmann::json& j, PrefabNode& node, const std::string& file, const std::string& where,
              int depth) {
  if (depth > kMaxPrefabDepth) throw AssetLoadError(file + ": " + where + ": nested too deeply");
  if (!j.is_object()) throw AssetLoadError(file + ": " + where + ": an object is expected");
  if (auto it = j.find("name"); it != j.end()) {
    if (!it->is_string()) throw AssetLoadError(file + ": " + where + "/name: a string is expected");
    node.name = it->get<std::string>();
  }
  std::string at = file + ": " + where;
  if (auto it = j.find("position"); it != j.end()) node.position = ReadVec3(*it, {}, at + "/position");
  // A bare number is a turn about z. It has to be caught here, because ReadVec3 would spread it
  // over all three axes.
  if (auto it = j.find("rotation"); it != j.end())
    node.eulerAngles = it->is_number() ? Vec3{0, 0, it->get<float>()} : ReadVec3(*it, {}, at + "/rotation");
  if (auto it = j.find("scale"); it != j.end()) node.scale = ReadVec3(*it, Vec3::One(), at + "/scale");
  if (auto it = j.find("active"); it != j.end()) {
    if (!it->is_boolean()) throw AssetLoadError(at + "/active: true or false is expected");
    node.active = it->get<bool>();
  }
  if (auto it = j.find("skeleton"); it != j.end()) node.skeleton = ReadSkeleton(*it, file, where + "/skeleton");
  if (auto it = j.find("components"); it != j.end()) {
    if (!it->is_array()) throw AssetLoadError(at + "/components: a list is expected");
    for (size_t i = 0; i < it->size(); ++i) {
      const auto& c = (*it)[i];
      // A component that is not an object gets the end iterator, so the next test rejects it
      // before type is dereferenced.
      auto type = c.is_object() ? c.find("type") : c.end();
      if (type == c.end() || !type->is_string())
        throw AssetLoadError(at + "/components[" + std::to_string(i) + "]: no \"type\"");
      // The whole object goes along with the type name, so the component's other fields are kept.
      node.components.push_back({type->get<std::string>(), c});
    }
  }
  if (auto it = j.find("children"); it != j.end()) {
    if (!it->is_array()) throw AssetLoadError(at + "/children: a list is expected");
    // Sized up front, so children keep the file's order and none moves while it is being filled.
    node.children.resize(it->size());
    for (size_t i = 0; i < it->size(); ++i)
      ReadNode((*it)[i], node.children[i], file, where + "/children[" + std::to_string(i) + "]", depth + 1);
  }
}

// Removes the skeletons from the JSON at every level of "children". Erasing a key that is absent
// does nothing.
void DropSkeletons(nlohmann::json& node) {
  if (!node.is_object()) return;
  node.erase("skeleton");
  if (auto it = node.find("children"); it != node.end() && it->is_array())
    for (auto& c : *it) DropSkeletons(c);
}

// Looks through the whole tree, so a level may carry its skeleton on a child.
bool HasSkeleton(const PrefabNode& node) {
  if (node.skeleton) return true;
  for (auto& c : node.children)
    if (HasSkeleton(c)) return true;
  return false;
}

// "items/wall/3" gives "3"; a key without a slash is returned whole.
std::string LastPart(const std::string& key) {
  auto slash = key.rfind('/');
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

}  // namespace

PrefabNode ParsePrefab(const nlohmann::json& doc, const std::string& fileName) {
  PrefabNode root;
  ReadNode(doc, root, fileName, "", 0);
  return root;
}

// Returns a loaded asset or throws; it never returns null.
std::shared_ptr<const Asset> LoadAssetFile(const AssetEntry& entry) {
  const std::string file = entry.file.string();
  switch (entry.type) {
    case AssetType::Texture: {
      std::string error;
      auto tex = Texture::FromFile(file, &error);
      if (!tex) throw AssetLoadError(file + ": " + error);
      // Named while tex still owns the texture, as the next line moves it away. Textures take the
      // full key.
      tex->SetName(entry.key);
      return std::make_shared<TextureAsset>(entry.key, std::move(tex));
    }
    case AssetType::Audio: {
      std::string error;
      auto clip = AudioClip::Load(entry.file, &error);
      if (!clip) throw AssetLoadError(file + ": " + error);
      // Clips take only the last part, so "Sounds/sfx_click" is named "sfx_click".
      clip->SetName(LastPart(entry.key));
      return std::make_shared<AudioAsset>(entry.key, std::move(clip));
    }
    default: return ParseAssetText(entry, ReadWhole(entry.file));
  }
}

std::shared_ptr<const Asset> ParseAssetText(const AssetEntry& entry, const std::string& text) {
  const std::string file = entry.file.string();
  switch (entry.type) {
    case AssetType::Json:
      return std::make_shared<JsonAsset>(entry.key, ParseJson(text, file));
    case AssetType::Text:
      return std::make_shared<TextAsset>(entry.key, text);
    case AssetType::Skeleton: {
      // A bare skeleton is wrapped in a single node, so it has the same shape as a prefab.
      PrefabNode node;
      node.name = LastPart(entry.key);
      try {
        node.skeleton = SkeletonJson::ReadString(text, file);
      } catch (const SkeletonLoadError& e) {
        throw AssetLoadError(e.what());
      }
      return std::make_shared<ObjectAsset>(entry.key, entry.type, std::move(node));
    }
    case AssetType::Level:
    case AssetType::Prefab: {
      nlohmann::json doc = ParseJson(text, file);
      PrefabNode node = ParsePrefab(doc, file);
      // A name given in the file wins; the key only fills a gap.
      if (node.name.empty()) node.name = LastPart(entry.key);
      if (entry.type == AssetType::Level && !HasSkeleton(node))
        throw AssetLoadError(file + ": a level needs a \"skeleton\"");
      // Must come after ParsePrefab, which reads the skeletons from this same document.
      DropSkeletons(doc);  // parsed above; the copies would only double the memory
      auto asset = std::make_shared<ObjectAsset>(entry.key, entry.type, std::move(node));
      // Set before the asset is returned, since callers receive it as const.
      asset->source = std::move(doc);
      return asset;
    }
    default: break;
  }
  // Texture and Audio end up here if passed in directly, since they are decoded from files
  // instead.
  throw AssetLoadError(file + ": not an asset type read from text");
}

}  // namespace tt
