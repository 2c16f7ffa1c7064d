#include "engine/assets/asset_types.h"

#include <map>
#include <mutex>

#include "engine/assets/skeleton_holder.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"

namespace tt {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<std::string, ComponentFactory, std::less<>> components;
  SkeletonComponentFactory skeleton;
};

Registry& registry() {
  static Registry r;
  return r;
}

void BuildNode(const PrefabNode& node, GameObject& obj, const ObjectAsset& asset, GameObject& root,
               std::vector<std::string>* problems) {
  Transform* t = obj.transform();
  t->SetLocalPosition(node.position);
  t->SetLocalEulerAngles(node.eulerAngles);
  t->SetLocalScale(node.scale);
  Registry& r = registry();
  if (node.skeleton) {
    SkeletonComponentFactory f;
    {
      std::lock_guard lock(r.mutex);
      f = r.skeleton;
    }
    if (f) f(obj, node.skeleton);
    else obj.AddComponent<SkeletonHolder>(node.skeleton);
  }
  AssetBuildContext ctx{asset, node, root};
  for (const auto& spec : node.components) {
    ComponentFactory f;
    {
      std::lock_guard lock(r.mutex);
      if (auto it = r.components.find(spec.type); it != r.components.end()) f = it->second;
    }
    std::string where = asset.key() + ": " + obj.transform()->GetPath() + ": component '" + spec.type + "'";
    if (!f) {
      if (problems) problems->push_back(where + " is not a registered type");
      continue;
    }
    size_t before = obj.components().size();
    try {
      f(obj, spec.fields, ctx);
    } catch (const std::exception& e) {
      if (problems) problems->push_back(where + ": " + e.what());
      // A factory that threw half-way leaves no half-made component behind.
      for (size_t i = obj.components().size(); i > before; --i) GameObject::Destroy(obj.components()[i - 1].get());
    }
  }
  for (const auto& child : node.children) {
    GameObject* c = GameObject::Create(child.name.empty() ? "GameObject" : child.name, obj.transform());
    BuildNode(child, *c, asset, root, problems);
    if (!child.active) c->SetActive(false);
  }
}

}  // namespace

void AssetTypes::RegisterComponent(std::string typeName, ComponentFactory factory) {
  std::lock_guard lock(registry().mutex);
  registry().components[std::move(typeName)] = std::move(factory);
}

void AssetTypes::UnregisterComponent(std::string_view typeName) {
  std::lock_guard lock(registry().mutex);
  if (auto it = registry().components.find(typeName); it != registry().components.end()) registry().components.erase(it);
}

bool AssetTypes::HasComponent(std::string_view typeName) {
  std::lock_guard lock(registry().mutex);
  return registry().components.find(typeName) != registry().components.end();
}

std::vector<std::string> AssetTypes::RegisteredComponents() {
  std::lock_guard lock(registry().mutex);
  std::vector<std::string> out;
  for (auto& [name, f] : registry().components) out.push_back(name);
  return out;
}

void AssetTypes::RegisterSkeletonComponent(SkeletonComponentFactory factory) {
  std::lock_guard lock(registry().mutex);
  registry().skeleton = std::move(factory);
}

GameObject* AssetTypes::Build(const ObjectAsset& asset, Transform* parent, std::vector<std::string>* problems) {
  ActivationBatch batch(App::Current());
  const PrefabNode& node = asset.root;
  GameObject* obj = GameObject::Create(node.name.empty() ? asset.key() : node.name, parent);
  BuildNode(node, *obj, asset, *obj, problems);
  if (!node.active) obj->SetActive(false);
  return obj;
}

}  // namespace tt
