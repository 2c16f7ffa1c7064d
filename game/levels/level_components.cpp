/*
 * Turns the JSON fields of a level object into live components. RegisterLevelComponents hands the
 * asset system one builder per type name; a builder adds its component to the object being built,
 * copies over the fields it reads and returns the component. Small readers check the JSON type
 * before converting and supply a fallback otherwise. Child objects are kept here as names only,
 * while audio clips and option pictures are loaded at once. The where string travels down through
 * the readers so that a message names the asset, the object and the step at fault.
 */
#include "game/levels/level_components.h"

#include <string>

#include "engine/assets/asset_data.h"
#include "engine/assets/asset_types.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/render/sprite.h"
#include "game/levels/dop_drag_level.h"
#include "game/levels/dop_drag_tut.h"
#include "game/levels/level33.h"
#include "game/levels/level_base.h"
#include "game/levels/level_reports.h"

namespace tt {
namespace {

using nlohmann::json;

// The type test comes before get because nlohmann's get throws on a mismatch. Nothing is
// converted: "loopIntro": 1 is a number, not a boolean, so the fallback is returned. A json value
// that is not an object finds no key and gives the fallback too.
bool Bool(const json& f, const char* key, bool fallback) {
  auto it = f.find(key);
  return it != f.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Integers and fractions both count as numbers, so 3 becomes 3.0, but the string "3" gives the
// fallback.
float Number(const json& f, const char* key, float fallback) {
  auto it = f.find(key);
  return it != f.end() && it->is_number() ? it->get<float>() : fallback;
}

// Elements past the second are ignored: [1, 2, 9] reads as (1, 2), while [1] or [1, "2"] returns
// the fallback.
Vec2 ReadVec2(const json& v, Vec2 fallback = {}) {
  if (v.is_array() && v.size() >= 2 && v[0].is_number() && v[1].is_number()) return {v[0].get<float>(), v[1].get<float>()};
  return fallback;
}

// A missing key or an explicit null means no clip and stays silent. A value of another type, or a
// key that finds no audio, is logged; the result is null in each of these cases.
AudioClipPtr Clip(const json& f, const char* key, const std::string& where) {
  auto it = f.find(key);
  if (it == f.end() || it->is_null()) return nullptr;
  if (!it->is_string()) {
    Log::Warning(where + ": \"" + key + "\" is not an audio key");
    return nullptr;
  }
  auto audio = Resources::Load<AudioAsset>(it->get<std::string>());
  if (!audio) Log::Warning(where + ": no audio has the key '" + it->get<std::string>() + "'");
  return audio ? audio->clip : nullptr;
}

// Order is kept, but a skipped entry closes the gap: ["A", 5, "B"] gives A at 0 and B at 1. A list
// that is not an array gives an empty result without a warning.
std::vector<std::string> Names(const json& list, const std::string& where, const char* what) {
  std::vector<std::string> out;
  if (!list.is_array()) return out;
  for (const auto& p : list) {
    if (p.is_string()) out.push_back(p.get<std::string>());
    else Log::Warning(where + ": a " + what + " point is not the name of a child object; skipped");
  }
  return out;
}

// The position is the place in the JSON array and serves as optionIndex when the field is absent.
// Entries the caller skips still count, so in [object, 7, object] the second option gets position
// 2.
OptionData ReadOption(const json& o, int position, const std::string& where) {
  OptionData d;
  d.optionIndex = o.value("optionIndex", position);
  d.optionStage = Bool(o, "optionStage", false);
  d.optionAds = Bool(o, "optionAds", false);
  if (auto it = o.find("optionSprite"); it != o.end() && it->is_string()) {
    d.optionSpriteKey = it->get<std::string>();
    // The key was stored before the load, so it stays in the option even when the picture is not
    // found and optionSprite is left unset.
    if (auto tex = Resources::Load<TextureAsset>(d.optionSpriteKey); tex && tex->texture)
      d.optionSprite = Sprite::Create(tex->texture);
    else
      LevelReports::ContentFault(where + ": option picture '" + d.optionSpriteKey + "' not found");
  }
  return d;
}

Component* MakeLevelBase(GameObject& obj, const json& f, const AssetBuildContext& ctx) {
  return AddLevelBase(obj, f, ctx.asset.key() + ": " + obj.name() + ": LevelBase");
}

// Holds what the three collider shapes share; each builder then reads its own shape fields.
// Without an offset field the component keeps its own default, but a malformed offset is replaced
// by a default Vec2.
template <class C>
C* AddCollider(GameObject& obj, const json& f) {
  auto* c = obj.AddComponent<C>();
  if (auto it = f.find("offset"); it != f.end()) c->offset = ReadVec2(*it);
  c->isTrigger = Bool(f, "isTrigger", false);
  return c;
}

// Missing, mistyped and empty strings all come back as an empty string, so callers can't tell them
// apart.
std::string Name(const json& f, const char* key) {
  auto it = f.find(key);
  return it != f.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Component* MakeDragLevel(GameObject& obj, const json& f, const AssetBuildContext& ctx) {
  const std::string where = ctx.asset.key() + ": " + obj.name() + ": DOPDragLevel";
  auto* level = obj.AddComponent<DOPDragLevel>();
  const int type = f.value("dragType", 0);
  // Only 1 selects ToIdentifyPos. Any other number, such as 2, is logged and treated like 0.
  if (type != 0 && type != 1) Log::Warning(where + ": unknown dragType " + std::to_string(type) + "; dragging anywhere");
  level->dragType = type == 1 ? DragType::ToIdentifyPos : DragType::ToAnyWhere;
  // The component's current value is passed as the fallback, so the default distances are kept in
  // DOPDragLevel and not repeated here.
  level->distanceFromRootToPassLevel = Number(f, "distanceFromRootToPassLevel", level->distanceFromRootToPassLevel);
  level->distanceToTargetToPassLevel = Number(f, "distanceToTargetToPassLevel", level->distanceToTargetToPassLevel);
  // Assigned only when a name was given; an empty one would wipe the component's default.
  if (auto h = Name(f, "hideID"); !h.empty()) level->hideID = h;
  level->objectToDragName = Name(f, "objectToDrag");
  level->targetName = Name(f, "targetTf");
  if (auto it = f.find("points"); it != f.end()) level->pointNames = Names(*it, where, "camera");
  return level;
}

}  // namespace

// Leaves the skeleton reference unset, so the level works with the skeleton on its own object.
LevelBase* AddLevelBase(GameObject& obj, const json& f, const std::string& where) {
  auto* level = obj.AddComponent<LevelBase>();
  level->loopIntro = Bool(f, "loopIntro", false);
  level->enableLoopSource = Bool(f, "enableLoopSource", false);
  level->loopAudio = Clip(f, "loopAudio", where);
  level->prologueClip = Clip(f, "prologueClip", where);
  level->prologueIdleClip = Clip(f, "prologueIdleClip", where);
  level->optionTrueClip = Clip(f, "optionTrueClip", where);
  level->optionFalseClip = Clip(f, "optionFalseClip", where);
  level->optionAdsClip = Clip(f, "optionAdsClip", where);
  if (auto it = f.find("points"); it != f.end()) level->pointNames = Names(*it, where, "camera");
  if (auto it = f.find("steps"); it != f.end() && it->is_array()) {
    for (size_t i = 0; i < it->size(); ++i) {
      const json& s = (*it)[i];
      Steps step;
      if (!s.is_object()) {
        Log::Warning(where + ": steps[" + std::to_string(i) + "] is not an object");
        // An empty step holds the place, because steps are addressed by index and animation names
        // carry the step number. With [object, 5, object] the third entry must remain step 2.
        level->steps.push_back(step);
        continue;
      }
      const std::string at = where + ": steps[" + std::to_string(i) + "]";
      if (auto o = s.find("optionDatas"); o != s.end() && o->is_array())
        for (size_t k = 0; k < o->size(); ++k)
          if ((*o)[k].is_object()) step.optionDatas.push_back(ReadOption((*o)[k], static_cast<int>(k), at));
      if (auto c = s.find("camData"); c != s.end() && c->is_array())
        for (const auto& cd : *c) {
          // Dropped without a message, unlike a bad step: the camera moves after it move up by
          // one.
          if (!cd.is_object()) continue;
          CameraData cam;
          cam.moveCamera = Bool(cd, "moveCamera", false);
          cam.delayMove = Number(cd, "delayMove", 0);
          if (auto lp = cd.find("listPoints"); lp != cd.end()) cam.pointNames = Names(*lp, at, "camera move");
          step.camData.push_back(std::move(cam));
        }
      level->steps.push_back(std::move(step));
    }
  }
  // The level's clips play on sources of its own, which start silent until the level plays them.
  auto* sound = obj.AddComponent<AudioSource>();
  sound->SetPlayOnAwake(false);
  auto* loop = obj.AddComponent<AudioSource>();
  loop->SetPlayOnAwake(false);
  // Both sources are the same component type on one object, so the level keeps a reference to
  // each; a lookup by type could not tell the loop source from the other.
  level->soundSource = sound;
  level->loopSource = loop;
  return level;
}

// The strings must match the component names used in the asset data.
void RegisterLevelComponents() {
  AssetTypes::RegisterComponent("LevelBase", MakeLevelBase);
  AssetTypes::RegisterComponent("DOPDragLevel", MakeDragLevel);
  AssetTypes::RegisterComponent("DOPDragTut", [](GameObject& obj, const json&, const AssetBuildContext&) {
    return static_cast<Component*>(obj.AddComponent<DOPDragTut>());
  });
  AssetTypes::RegisterComponent("Level33", [](GameObject& obj, const json&, const AssetBuildContext&) {
    return static_cast<Component*>(obj.AddComponent<Level33>());
  });
  AssetTypes::RegisterComponent("BoxCollider2D", [](GameObject& obj, const json& f, const AssetBuildContext&) {
    auto* c = AddCollider<BoxCollider2D>(obj, f);
    // A malformed size keeps the collider's default size.
    if (auto it = f.find("size"); it != f.end()) c->size = ReadVec2(*it, c->size);
    return static_cast<Component*>(c);
  });
  AssetTypes::RegisterComponent("CircleCollider2D", [](GameObject& obj, const json& f, const AssetBuildContext&) {
    auto* c = AddCollider<CircleCollider2D>(obj, f);
    c->radius = Number(f, "radius", c->radius);
    return static_cast<Component*>(c);
  });
  AssetTypes::RegisterComponent("PolygonCollider2D", [](GameObject& obj, const json& f, const AssetBuildContext&) {
    auto* c = AddCollider<PolygonCollider2D>(obj, f);
    // A malformed point is stored as a default Vec2 instead of being dropped, so the point count
    // still equals that of the JSON array.
    if (auto it = f.find("points"); it != f.end() && it->is_array())
      for (const auto& p : *it) c->points.push_back(ReadVec2(p));
    return static_cast<Component*>(c);
  });
}

}  // namespace tt
