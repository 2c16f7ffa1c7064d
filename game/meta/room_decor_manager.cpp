/*
 * Draws the home room as eight sprites, one per decoration kind, and keeps them in step with the
 * catalogs while the component is enabled. OnEnable measures the view first, then applies the
 * current items and subscribes to changes, so every later purchase or preview reaches the same
 * Apply. Apply picks the sprite and Place works out where it goes from its size and _halfHeight. A
 * separate sequence steps the character through its idles. Build has to come before enabling,
 * since Apply skips a kind that has no renderer yet.
 */
#include "game/meta/room_decor_manager.h"

#include <algorithm>

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/render/camera.h"
#include "engine/render/pixel_image.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/screen.h"
#include "engine/render/texture.h"
#include "engine/skeleton/skeleton_animation.h"
#include "game/bus/game_state_manager.h"

namespace tt {

namespace {

// The portrait view is 10.8 × 19.2 units around the origin; the pictures reach a little past its
// sides, and as far up and down as a taller screen shows.
constexpr float kHalfHeight = 9.6f;
constexpr float kWidth = 12.f;
// The line where wall and floor meet: the wall grows up from it and the floor down from it, so no
// gap opens whatever the picture sizes.
constexpr float kFloorTop = -3.6f;

struct RoomSlot {
  const char* name;
  int order;  // back to front; the home character draws over all of them
};
// Indexed by the DecorKind value, so the rows must keep the enum's order; the draw order is set by
// the numbers alone.
constexpr std::array<RoomSlot, 8> kSlots{{{"Wall", -100},
                                      {"Window", -95},
                                      {"Floor", -98},
                                      {"Ceilling", -96},
                                      {"Carpet", -90},
                                      {"Chair", -84},
                                      {"Table", -86},
                                      {"Lamp", -88}}};

}  // namespace

bool RoomDecorManager::LampHangs(const Sprite& sprite) {
  if (!sprite.texture()) return false;
  const PixelImage px = sprite.texture()->ReadPixels();
  if (px.empty()) return false;
  // Samples one pixel in the middle column, one row in from the edge: more than half opaque there
  // counts as a cord.
  return px.At(px.width / 2, 1).a > 128;
}

namespace {

// Where a picture of kind goes, by its size in units: its centre and scale. halfHeight is how
// far the view reaches above and below the middle (the camera's rest position).
void Place(DecorKind kind, Transform* t, Vec2 size, bool hangs, float halfHeight) {
  // A view shorter than the portrait one is still laid out for 9.6, so the room never shrinks
  // below its design height.
  const float top = std::max(kHalfHeight, halfHeight);
  const float bottom = -top;
  float s = 1;
  Vec2 c{0, 0};
  switch (kind) {
    case DecorKind::Wall:
      // The larger ratio covers both directions. With top 9.6 the wall must fill 12 by 13.2 units:
      // a 10.8 by 12 picture needs 1.11 for the width and 1.1 for the height, so 1.11 is used and
      // the excess runs past the top.
      s = std::max(kWidth / size.x, (top - kFloorTop) / size.y);
      c = {0, kFloorTop + size.y * s / 2};
      break;
    case DecorKind::Ceilling:
      s = kWidth / size.x;
      c = {0, top - size.y * s / 2};
      break;
    case DecorKind::Floor:
      s = std::max(kWidth / size.x, (kFloorTop - bottom) / size.y);
      c = {0, kFloorTop - size.y * s / 2};
      break;
    case DecorKind::Window: c = {-2.4f, 2.6f}; break;
    case DecorKind::Carpet: c = {0, -6.3f}; break;
    // Furniture keeps its own scale and stands on a fixed foot line: adding half the height puts
    // the bottom edge at -5.2 however tall the picture is.
    case DecorKind::Table: c = {-2.7f, -5.2f + size.y / 2}; break;
    case DecorKind::Chair: c = {3.1f, -4.9f + size.y / 2}; break;
    case DecorKind::Lamp:
      // A hanging lamp is fixed by its top edge at 6.9, a standing one by its foot at -4.
      c = hangs ? Vec2{1.4f, 6.9f - size.y / 2} : Vec2{4.5f, -4.0f + size.y / 2};
      break;
  }
  t->SetLocalPosition({c.x, c.y, 0});
  t->SetLocalScale({s, s, 1});
}

}  // namespace

std::shared_ptr<Sprite> RoomDecorManager::RoomSprite(const ItemData& item) {
  for (const std::string* key : {&item.itemObject, &item.main}) {
    // An empty key, a failed load or an asset without a texture falls through to the next key;
    // null comes back only when both fail.
    if (key->empty()) continue;
    auto art = Resources::Load<TextureAsset>(*key);
    if (art && art->texture) return Sprite::Create(art->texture);
  }
  return nullptr;
}

void RoomDecorManager::Build() {
  for (DecorKind kind : kDecorKinds) {
    const RoomSlot& slot = kSlots[static_cast<int>(kind)];
    auto* r = GameObject::Create(slot.name, transform())->AddComponent<SpriteRenderer>();
    r->SetSortingOrder(slot.order);
    images[static_cast<int>(kind)] = r;
  }
}

void RoomDecorManager::OnEnable() {
  // Must run before the Apply calls below, because Place reads _halfHeight.
  FitRoom();
  GameStateManager::OnStateChanged().Subscribe(this, [this](GameState current, GameState last, const EventParam&) {
    if (!roomCam) return;
    Transform* cam = roomCam->transform();
    // The tween is tagged with this component so that OnDisable can kill it.
    if (current == GameState::InShop) DOLocalMoveY(cam, kShopCamY, timeMoveCam).SetTarget(this);
    else if (current == GameState::Idle && last == GameState::InShop) DOLocalMoveY(cam, 0, timeMoveCam).SetTarget(this);
  });
  for (DecorKind kind : kDecorKinds) {
    Apply(kind, decor::Current(kind));
    // Each catalog has its own item type and its own event, so the kind is turned into a type here
    // and captured for the handler.
    VisitItemType(kind, [this, kind](auto* typeTag) {
      using T = std::remove_pointer_t<decltype(typeTag)>;
      BaseAsset<T>::OnChanged().Subscribe(this, [this, kind](T* item, std::vector<T*>) { Apply(kind, item); });
    });
  }
  _cycle = StartSequence(IdleCycle());
}

void RoomDecorManager::OnDisable() {
  GameStateManager::OnStateChanged().Unsubscribe(this);
  for (DecorKind kind : kDecorKinds)
    VisitItemType(kind, [this](auto* typeTag) {
      using T = std::remove_pointer_t<decltype(typeTag)>;
      BaseAsset<T>::OnChanged().UnsubscribeAll(this);
    });
  Tweens::Kill(this);
  if (_cycle.IsRunning()) StopSequence(_cycle);
}

void RoomDecorManager::Apply(DecorKind kind, ItemData* item) {
  SpriteRenderer* r = image(kind);
  if (!r) return;
  // Recorded even when the item has no picture, so shown() reports the item and not what could be
  // drawn.
  _shown[static_cast<int>(kind)] = item;
  std::shared_ptr<Sprite> sprite = item ? RoomSprite(*item) : nullptr;
  if (item && !sprite) Log::Warning(std::string("[RoomDecorManager] no picture for ") + item->id.value_or("?"));
  r->SetSprite(sprite);
  // LampHangs reads the texture's pixels back, so the test on the kind comes first and spares the
  // other seven kinds that work.
  if (sprite) Place(kind, r->transform(), sprite->size(), kind == DecorKind::Lamp && LampHangs(*sprite), _halfHeight);
}

float RoomDecorManager::FitSize(float screenWidth, float screenHeight) {
  if (screenWidth <= 0 || screenHeight <= 0) return kHalfHeight;
  // Half the height that goes with the fixed width: 1080 by 1920 gives 10.8 * 1920 / 1080 / 2 =
  // 9.6, and 1080 by 2400 gives 12.
  return kRoomWidth * screenHeight / screenWidth * 0.5f;
}

void RoomDecorManager::FitRoom() {
  _halfHeight = FitSize(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  if (roomCam) roomCam->SetOrthographicSize(_halfHeight);
}

void RoomDecorManager::SetHomeAnim(SkeletonAnimation* anim) {
  homeAnim = anim;
  // Restarting the cycle plays an idle now; otherwise the new character would wait out the rest of
  // the current pause. While disabled nothing runs, and OnEnable starts the cycle later.
  if (_cycle.IsRunning()) {
    StopSequence(_cycle);
    _cycle = StartSequence(IdleCycle());
  }
}

bool RoomDecorManager::PlayNextIdle() {
  if (!homeAnim || !homeAnim->AnimationState()) return false;
  // Brings any index into 0..2, negative ones too: -1 becomes (-1 + 3) % 3 = 2.
  const int i = ((currentAnimIndex % 3) + 3) % 3;
  if (!homeAnim->AnimationState()->SetAnimation(0, listAnimName[static_cast<size_t>(i)], true))
    Log::Warning("[RoomDecorManager] no animation " + listAnimName[static_cast<size_t>(i)]);
  // Moves on even when the animation was missing, so one bad name cannot stall the cycle.
  currentAnimIndex = (i + 1) % 3;
  return true;
}

Sequence RoomDecorManager::IdleCycle() {
  // The next idle at once, then another every so often.
  while (true) {
    PlayNextIdle();
    // The pause is read anew each round, so a changed timeBetweenIdles counts from the next wait.
    // The loop has no end of its own; OnDisable stops it.
    co_await WaitSeconds{timeBetweenIdles};
  }
}

}  // namespace tt
