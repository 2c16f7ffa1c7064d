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
#include "game/meta/character_bubble_controller.h"
#include "game/meta/room_decor_manager.h"
#include "engine/sdk/crash_reporter.h"
#include "game/ui/theme.h"

namespace tt {

namespace {

// The room is laid out for the portrait screen: 10.8 × 19.2 world units, centred on the origin.
constexpr float kHalfHeight = 9.6f;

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
  _ready = true;
  // In the room, the room takes him through his idles; alone, he keeps to his own.
  Transform* parent = transform()->parent();
  Transform* roomT = parent ? parent->Find("Room") : nullptr;
  if (auto* room = roomT ? roomT->gameObject()->GetComponent<RoomDecorManager>() : nullptr) {
    _room = room;
    room->SetHomeAnim(anim);
    return;
  }
  anim->AnimationState()->Complete.Subscribe(this, [this](TrackEntry&) {
    // One loop done: now and then the other idle, for a little life.
    if (_current == "home1" && ++_loops >= loopsBeforeSwitch) PlayIdle("home2");
    else if (_current == "home2") PlayIdle("home1");
  });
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
  if (!_ready) return;
  if (_room) _room->PlayNextIdle();
  else PlayIdle(_current == "home1" ? "home2" : "home1");
}

void BuildIdleScene(Scene&) {
  GameObject* root = GameObject::Create("Home");
  GameObject* camObj = GameObject::Create("HomeCamera", root->transform());
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetOrthographicSize(kHalfHeight);
  cam->SetBackgroundColor(Theme::SkyBottom);
  camObj->transform()->SetPosition({0, 0, -10});

  // The room is drawn from the player's decoration and follows the shop.
  auto* room = GameObject::Create("Room", root->transform())->AddComponent<RoomDecorManager>();
  room->roomCam = cam;
  room->Build();
  GameObject* character = GameObject::Create("HomeCharacter", root->transform());
  character->AddComponent<HomeCharacter>();
  // Dream bubbles over the character's shoulders; tapping one opens the shop.
  auto* bubbles = GameObject::Create("CharacterBubbles", root->transform())->AddComponent<CharacterBubbleController>();
  bubbles->idleCam = cam;
  bubbles->Build({2.55f, 2.0f}, {-2.55f, 2.0f});

  GameObject::Create("HomeMusic", root->transform())->AddComponent<HomeMusic>();
}

}  // namespace tt
