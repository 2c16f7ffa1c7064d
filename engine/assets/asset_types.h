#pragma once
// How an object asset becomes objects: the registry of component types a prefab or level may name
// ("SpriteRenderer", "LevelBase" ...), each built from its JSON fields, and the builder that makes
// the object tree. Component types are code, so the registry is process-wide.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_data.h"

namespace tt {

class Component;
class GameObject;
class Transform;

struct AssetBuildContext {
  const ObjectAsset& asset;
  const PrefabNode& node;
  GameObject& root;  // the top of the tree being built
};

// Adds the component to obj from its fields; may throw std::exception to report bad fields.
using ComponentFactory = std::function<Component*(GameObject& obj, const nlohmann::json& fields,
                                                  const AssetBuildContext& context)>;
// Puts a skeleton on an object (the skeleton runtime's animation component once it registers).
using SkeletonComponentFactory = std::function<Component*(GameObject& obj, std::shared_ptr<const SkeletonData> data)>;

class AssetTypes {
 public:
  static void RegisterComponent(std::string typeName, ComponentFactory factory);
  static void UnregisterComponent(std::string_view typeName);
  static bool HasComponent(std::string_view typeName);
  static std::vector<std::string> RegisteredComponents();

  // Null restores the default: a SkeletonAnimation and a SkeletonRenderer whose image attachments
  // are looked up as texture assets.
  static void RegisterSkeletonComponent(SkeletonComponentFactory factory);

  // Makes the tree of an object asset under parent (null: a root of the active scene). Awake and
  // OnEnable reach the new components once the whole tree is built. Faults of single components
  // (unknown type, bad fields) skip that component and are described in *problems.
  static GameObject* Build(const ObjectAsset& asset, Transform* parent, std::vector<std::string>* problems);
};

}  // namespace tt
