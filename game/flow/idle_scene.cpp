#include "game/flow/idle_scene.h"

#include <algorithm>
#include <limits>

#include "engine/assets/asset_system.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/shape_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/audio/music_manager.h"
#include "game/bus/event_dispatcher_extension.h"
#include "engine/sdk/crash_reporter.h"
#include "game/ui/theme.h"

namespace tt {

namespace {

// The room is laid out for the portrait screen: 10.8 × 19.2 world units, centred on the origin.
constexpr float kHalfHeight = 9.6f;
constexpr float kHalfWidth = 6.f;  // a little wider than the screen, for taller phones
constexpr float kFloorTop = -3.6f;

ShapeRenderer* Shape(Transform* parent, const char* name, ShapeKind kind, Vec2 pos, Vec2 size, Paint fill, int order,
                     float radius = 0) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition({pos.x, pos.y, 0});
  auto* s = go->AddComponent<ShapeRenderer>();
  s->kind = kind;
  s->size = size;
  s->fill = std::move(fill);
  s->cornerRadius = radius;
  s->SetSortingOrder(order);
  return s;
}

Gradient Down(Vec2 size, Color top, Color bottom) {
  return Gradient::Linear({0, size.y / 2}, {0, -size.y / 2}, top, bottom);
}

void BuildRoom(Transform* room) {
  const Color wallTop = Color::FromRGBA8(0xFF, 0xE9, 0xD6), wallBottom = Color::FromRGBA8(0xFF, 0xD6, 0xC2);
  const float wallH = kHalfHeight - kFloorTop;
  Shape(room, "Wall", ShapeKind::Rect, {0, kFloorTop + wallH / 2}, {2 * kHalfWidth, wallH},
        Down({2 * kHalfWidth, wallH}, wallTop, wallBottom), -100);
  // Soft stripes on the wallpaper.
  for (int i = -5; i <= 5; ++i)
    Shape(room, "Stripe", ShapeKind::Rect, {i * 1.2f, kFloorTop + wallH / 2}, {0.5f, wallH},
          Color(1, 1, 1, 0.18f), -99);
  const float floorH = kFloorTop + kHalfHeight;
  Shape(room, "Floor", ShapeKind::Rect, {0, kFloorTop - floorH / 2}, {2 * kHalfWidth, floorH},
        Down({2 * kHalfWidth, floorH}, Color::FromRGBA8(0xC8, 0x8B, 0x5A), Color::FromRGBA8(0x9C, 0x63, 0x3C)), -98);
  for (int i = 1; i <= 4; ++i)
    Shape(room, "Board", ShapeKind::Rect, {0, kFloorTop - i * 1.2f}, {2 * kHalfWidth, 0.05f}, Color(0, 0, 0, 0.12f), -97);
  Shape(room, "Skirting", ShapeKind::Rect, {0, kFloorTop + 0.15f}, {2 * kHalfWidth, 0.3f}, Color::White(), -96);

  // A window with the sky of the screens behind it.
  Shape(room, "WindowFrame", ShapeKind::RoundedRect, {-2.4f, 3.1f}, {3.4f, 3.8f}, Color::White(), -95, 0.35f);
  Shape(room, "WindowSky", ShapeKind::RoundedRect, {-2.4f, 3.1f}, {3.0f, 3.4f},
        Down({3.0f, 3.4f}, Theme::SkyTop, Theme::SkyBottom), -94, 0.25f);
  Shape(room, "Cloud", ShapeKind::Ellipse, {-2.9f, 3.6f}, {1.2f, 0.5f}, Color(1, 1, 1, 0.9f), -93);
  Shape(room, "Cloud", ShapeKind::Ellipse, {-2.3f, 3.8f}, {0.9f, 0.6f}, Color(1, 1, 1, 0.9f), -93);
  Shape(room, "Mullion", ShapeKind::Rect, {-2.4f, 3.1f}, {0.12f, 3.4f}, Color::White(), -92);
  Shape(room, "Transom", ShapeKind::Rect, {-2.4f, 3.1f}, {3.0f, 0.12f}, Color::White(), -92);
  // A picture frame and a rug, so the room does not look empty before it is decorated.
  Shape(room, "FrameEdge", ShapeKind::RoundedRect, {2.6f, 3.4f}, {2.0f, 1.6f}, Theme::Orange.edge, -95, 0.15f);
  Shape(room, "FrameArt", ShapeKind::RoundedRect, {2.6f, 3.4f}, {1.7f, 1.3f},
        Down({1.7f, 1.3f}, Theme::Green.light, Theme::Green.face), -94, 0.1f);
  Shape(room, "FrameSun", ShapeKind::Ellipse, {3.0f, 3.7f}, {0.4f, 0.4f}, Theme::Yellow.face, -93);
  Shape(room, "Rug", ShapeKind::Ellipse, {0, -5.3f}, {7.0f, 1.5f}, Theme::Purple.light, -90);
  Shape(room, "RugInner", ShapeKind::Ellipse, {0, -5.3f}, {5.6f, 1.0f}, Theme::Purple.face, -89);
}

// World box of what the setup pose draws; false when it draws nothing.
bool SetupBounds(SkeletonAnimation& anim, Vec2& lo, Vec2& hi) {
  anim.UpdateWorldTransform();
  SkeletonDrawList list;
  anim.Skeleton()->BuildDrawList(&list, true);
  if (list.positions.empty()) return false;
  lo = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  hi = {-lo.x, -lo.y};
  for (const Vec2& p : list.positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return true;
}

}  // namespace

void HomeMusic::Start() {
  const std::string track = Random::Range(0, 2) == 0 ? "home_01" : "home_02";
  MusicManager::Load(nullptr, track);
}

void HomeCharacter::Start() { _handle = AssetSystem::Current().InstantiateAsync(kKey, transform()); }

void HomeCharacter::OnEnable() {
  RegisterListener(this, EventID::OnChangeHomeAnim, Callback::Of(this, &HomeCharacter::OnChangeHomeAnim));
}

void HomeCharacter::OnDisable() {
  RemoveListener(this, EventID::OnChangeHomeAnim, Callback::Of(this, &HomeCharacter::OnChangeHomeAnim));
}

void HomeCharacter::Update() {
  if (_ready || _failed || !_handle.IsValid() || !_handle.isDone()) return;
  if (GameObject* instance = _handle.instance()) {
    Setup(instance);
  } else {
    _failed = true;
    CrashReporter::RecordNonFatal("[HomeCharacter] " + std::string(kKey) + " did not load: " + _handle.error());
  }
}

void HomeCharacter::Setup(GameObject* instance) {
  auto* anim = instance->GetComponentInChildren<SkeletonAnimation>();
  if (!anim || !anim->SkeletonData()) {
    _failed = true;
    CrashReporter::RecordNonFatal("[HomeCharacter] " + std::string(kKey) + " has no skeleton");
    return;
  }
  // Scale the figure to its height and stand it on the rug.
  Vec2 lo, hi;
  if (SetupBounds(*anim, lo, hi) && hi.y > lo.y) {
    const float scale = height / (hi.y - lo.y);
    Transform* t = instance->transform();
    t->SetLocalScale(t->localScale() * scale);
    SetupBounds(*anim, lo, hi);
    const Vec3 p = t->localPosition();
    t->SetLocalPosition({p.x - (lo.x + hi.x) / 2, p.y + floorY - lo.y, p.z});
  }
  anim->AnimationState()->Complete.Subscribe(this, [this](TrackEntry&) {
    // One loop done: now and then the other idle, for a little life.
    if (_current == "home1" && ++_loops >= loopsBeforeSwitch) PlayIdle("home2");
    else if (_current == "home2") PlayIdle("home1");
  });
  _ready = true;
  PlayIdle("home1");
}

void HomeCharacter::PlayIdle(const std::string& name) {
  auto* anim = _handle.instance() ? _handle.instance()->GetComponentInChildren<SkeletonAnimation>() : nullptr;
  if (!anim || !anim->AnimationState()) return;
  if (!anim->AnimationState()->SetAnimation(0, name, true)) {
    CrashReporter::RecordNonFatal("[HomeCharacter] Animation not found: " + name);
    return;
  }
  _current = name;
  _loops = 0;
}

void HomeCharacter::OnChangeHomeAnim(const EventParam&) {
  if (_ready) PlayIdle(_current == "home1" ? "home2" : "home1");
}

void BuildIdleScene(Scene&) {
  GameObject* root = GameObject::Create("Home");
  GameObject* camObj = GameObject::Create("HomeCamera", root->transform());
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetOrthographicSize(kHalfHeight);
  cam->SetBackgroundColor(Theme::SkyBottom);
  camObj->transform()->SetPosition({0, 0, -10});

  GameObject* room = GameObject::Create("Room", root->transform());
  BuildRoom(room->transform());
  GameObject* character = GameObject::Create("HomeCharacter", root->transform());
  character->AddComponent<HomeCharacter>();

  GameObject::Create("HomeMusic", root->transform())->AddComponent<HomeMusic>();
}

}  // namespace tt
