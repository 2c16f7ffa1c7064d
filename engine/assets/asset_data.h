#pragma once
// What a loaded asset holds, one class per asset type. Assets are parsed off the main thread and
// are read-only afterwards, so every holder of a handle can share them.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_catalog.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_data.h"

namespace tt {

class Asset {
 public:
  virtual ~Asset() = default;
  const std::string& key() const { return _key; }
  AssetType type() const { return _type; }

 protected:
  Asset(std::string key, AssetType type) : _key(std::move(key)), _type(type) {}

 private:
  std::string _key;
  AssetType _type;
};

class TextureAsset : public Asset {
 public:
  TextureAsset(std::string key, std::shared_ptr<Texture> t) : Asset(std::move(key), AssetType::Texture), texture(std::move(t)) {}
  std::shared_ptr<Texture> texture;
};

class AudioAsset : public Asset {
 public:
  AudioAsset(std::string key, AudioClipPtr c) : Asset(std::move(key), AssetType::Audio), clip(std::move(c)) {}
  AudioClipPtr clip;
};

class JsonAsset : public Asset {
 public:
  JsonAsset(std::string key, nlohmann::json j) : Asset(std::move(key), AssetType::Json), json(std::move(j)) {}
  nlohmann::json json;
};

class TextAsset : public Asset {
 public:
  TextAsset(std::string key, std::string t) : Asset(std::move(key), AssetType::Text), text(std::move(t)) {}
  std::string text;
};

// One object of a prefab or level: its place, the components by registered type name with their
// JSON fields, an optional skeleton, and the children in sibling order.
struct PrefabNode {
  struct ComponentSpec {
    std::string type;
    nlohmann::json fields;
  };
  std::string name;
  Vec3 position;
  Vec3 eulerAngles;
  Vec3 scale = Vec3::One();
  bool active = true;
  std::shared_ptr<const SkeletonData> skeleton;
  std::vector<ComponentSpec> components;
  std::vector<PrefabNode> children;
};

// Skeletons, levels and prefabs: everything that instantiates into an object tree. A skeleton
// asset is a one-node tree whose node carries the skeleton.
class ObjectAsset : public Asset {
 public:
  ObjectAsset(std::string key, AssetType type, PrefabNode r) : Asset(std::move(key), type), root(std::move(r)) {}
  PrefabNode root;
  // The raw level/prefab description, for components that read more than their own fields.
  nlohmann::json source;
};

// A file that does not hold what its catalog entry says. The message names the file and the fault.
class AssetLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and parses one catalog entry; throws AssetLoadError. Safe to call from any thread.
std::shared_ptr<const Asset> LoadAssetFile(const AssetEntry& entry);
// The text-borne types (JSON, text, skeletons, levels, prefabs) from bytes already read; the entry's
// file labels messages and places relative skeleton paths. Throws AssetLoadError.
std::shared_ptr<const Asset> ParseAssetText(const AssetEntry& entry, const std::string& text);
// A prefab or level description already in memory; fileName labels messages, and a skeleton named
// by a relative path is looked up next to it.
PrefabNode ParsePrefab(const nlohmann::json& doc, const std::string& fileName);

}  // namespace tt
