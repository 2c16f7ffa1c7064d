/*
 * Builds game object trees from object assets, using a process-wide table of factories keyed by
 * component type name. Build creates the root and hands it to BuildNode, which sets the transform,
 * adds the skeleton, runs the factory of each listed component and then recurses into the
 * children. Registering or unregistering changes the table under one mutex and affects later
 * lookups, not objects already built.
 */
#include "engine/assets/asset_types.h"

#include <map>
#include <mutex>

#include "engine/assets/resources.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_renderer.h"

namespace tt {

namespace {

// The mutex guards both the map and the skeleton factory. std::less<> lets the map be searched
// with a string_view without first building a string.
struct Registry {
  std::mutex mutex;
  std::map<std::string, ComponentFactory, std::less<>> components;
  SkeletonComponentFactory skeleton;
};

Component* MakeSpriteRenderer(GameObject& obj, const nlohmann::json& f, const AssetBuildContext&);

Registry& registry() {
  static Registry* r = [] {
    auto* made = new Registry;  // lives for the process: factories may be looked up during exit
    made->components["SpriteRenderer"] = MakeSpriteRenderer;  // the engine's own; the game adds its types
    return made;
  }();
  return *r;
}

// Image attachments name textures by file ("props/box.png"); in built content those are asset keys.
std::shared_ptr<Texture> TextureByKey(const std::string& name) {
  std::string key = name;
  // Cuts the extension only when the dot lies in the last path segment: "props/box.png" becomes
  // "props/box", while "props.v2/box" has a slash after its dot and stays whole.
  if (auto dot = key.rfind('.'); dot != std::string::npos && key.find('/', dot) == std::string::npos) key.resize(dot);
  auto tex = Resources::Load<TextureAsset>(key);
  return tex ? tex->texture : nullptr;
}

Component* AddSkeleton(GameObject& obj, std::shared_ptr<const SkeletonData> data) {
  auto* anim = obj.AddComponent<SkeletonAnimation>(std::move(data));
  obj.AddComponent<SkeletonRenderer>()->SetTextureLoader(TextureByKey);
  return anim;
}

// A missing field yields the fallback, but a field of the wrong type throws, which BuildNode turns
// into a problem entry.
float Number(const nlohmann::json& f, const char* name, float fallback) {
  auto it = f.find(name);
  if (it == f.end()) return fallback;
  if (!it->is_number()) throw std::runtime_error(std::string("\"") + name + "\" is not a number");
  return it->get<float>();
}

// "#rrggbb" or "#rrggbbaa".
Color ParseColor(const std::string& text) {
  // Called only after the checks below, because stoi alone would accept a sign or stop early at a
  // bad character. "#ff8000" gives 255, 128, 0 and, with no fourth pair, alpha 255.
  auto hex = [&](size_t i) { return static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)); };
  if (text.size() != 7 && text.size() != 9) throw std::runtime_error("colour '" + text + "' is not #rrggbb[aa]");
  if (text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    throw std::runtime_error("colour '" + text + "' is not #rrggbb[aa]");
  return Color::FromRGBA8(hex(1), hex(3), hex(5), text.size() == 9 ? hex(7) : 255);
}

// {"type": "SpriteRenderer", "sprite": "items/wall/3", "pixelsPerUnit": 100, "pivot": [0.5, 0.5],
//  "color": "#ffffff", "flipX": false, "sortingOrder": 0}
Component* MakeSpriteRenderer(GameObject& obj, const nlohmann::json& f, const AssetBuildContext&) {
  // The component joins the object before its fields are read, so a throw further down leaves it
  // there for BuildNode to remove.
  auto* r = obj.AddComponent<SpriteRenderer>();
  if (auto it = f.find("sprite"); it != f.end()) {
    if (!it->is_string()) throw std::runtime_error("\"sprite\" is not a texture key");
    auto tex = Resources::Load<TextureAsset>(it->get<std::string>());
    if (!tex) throw std::runtime_error("no texture has the key '" + it->get<std::string>() + "'");
    Vec2 pivot{0.5f, 0.5f};
    if (auto p = f.find("pivot"); p != f.end() && p->is_array() && p->size() == 2)
      pivot = {(*p)[0].get<float>(), (*p)[1].get<float>()};
    auto& t = tex->texture;
    r->SetSprite(Sprite::Create(t, RectF(0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())), pivot,
                                Number(f, "pixelsPerUnit", 100.f)));
  }
  if (auto it = f.find("color"); it != f.end() && it->is_string()) r->SetColor(ParseColor(it->get<std::string>()));
  if (auto it = f.find("flipX"); it != f.end() && it->is_boolean()) r->SetFlipX(it->get<bool>());
  if (auto it = f.find("flipY"); it != f.end() && it->is_boolean()) r->SetFlipY(it->get<bool>());
  r->SetSortingOrder(static_cast<int>(Number(f, "sortingOrder", 0)));
  return r;
}

// The same root is passed down the whole recursion, so a factory at any depth can reach the top.
// The skeleton goes on before the listed components, so their factories can already find it on the
// object.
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
      // The factory is copied under the lock and called after its release; a factory that itself
      // used AssetTypes would otherwise deadlock on the non-recursive mutex.
      std::lock_guard lock(r.mutex);
      f = r.skeleton;
    }
    if (f) f(obj, node.skeleton);
    else AddSkeleton(obj, node.skeleton);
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
    // Marks where this factory's additions start. If the object had 2 components and the factory
    // added 2 before throwing, the cleanup visits indices 3 and 2; going backwards keeps the lower
    // indices valid even if the list shrinks.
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

// The names come out in sorted order, because they are read from a std::map.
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
  // Must be opened before the first object is created and stay in scope until return, so that
  // activation waits for the finished tree.
  ActivationBatch batch(App::Current());
  const PrefabNode& node = asset.root;
  GameObject* obj = GameObject::Create(node.name.empty() ? asset.key() : node.name, parent);
  BuildNode(node, *obj, asset, *obj, problems);
  if (!node.active) obj->SetActive(false);
  return obj;
}

}  // namespace tt
