#pragma once
// The room behind the main screen, drawn from the current item of each decoration catalog and
// kept in step with the shop: wallpaper, ceiling and floor fill the view, the window hangs on the
// wall, the carpet lies on the floor, table and chair stand on it, the lamp hangs from the
// ceiling or stands on the floor as its picture is drawn. The camera fits the room's width to
// the screen (the room grows taller for taller screens) and moves down while the shop is open;
// the home character goes through its idle animations, one every 20 seconds.
#include <array>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/meta/decor_kind.h"

namespace tt {

class Camera;
class SkeletonAnimation;
class SpriteRenderer;
class Sprite;

class RoomDecorManager : public Component {
 public:
  static constexpr float kShopCamY = -2.85f;
  // The room's own width, which the camera fits to the screen's.
  static constexpr float kRoomWidth = 10.8f;
  float timeMoveCam = 0.35f;
  float timeBetweenIdles = 20;

  WeakRef<Camera> roomCam;
  // The character in the room (it loads after the room; SetHomeAnim hands it over).
  WeakRef<SkeletonAnimation> homeAnim;
  std::array<std::string, 3> listAnimName{"home1", "home2", "hug"};
  int currentAnimIndex = 0;
  // One picture per kind, in DecorKind order (wall, window, floor, ceiling, carpet, chair, table, lamp).
  std::array<WeakRef<SpriteRenderer>, 8> images;

  // Builds the eight pictures under this object.
  void Build();
  SpriteRenderer* image(DecorKind kind) const { return images[static_cast<int>(kind)].get(); }
  // The character has loaded: it starts on the next idle at once.
  void SetHomeAnim(SkeletonAnimation* anim);
  // Plays the idle at currentAnimIndex, looping, and moves the index on; false without a character.
  bool PlayNextIdle();
  // The orthographic size that shows the room's width across a screen of this shape.
  static float FitSize(float screenWidth, float screenHeight);
  // The item each picture shows now.
  ItemData* shown(DecorKind kind) const { return _shown[static_cast<int>(kind)]; }
  // The picture of an item in the room: its room picture, else its shop picture.
  static std::shared_ptr<Sprite> RoomSprite(const ItemData& item);
  // A lamp whose picture starts with a cord at its top edge hangs from the ceiling; others stand.
  static bool LampHangs(const Sprite& sprite);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply(DecorKind kind, ItemData* item);
  void FitRoom();
  Sequence IdleCycle();
  std::array<ItemData*, 8> _shown{};
  float _halfHeight = 9.6f;  // of the view the room is laid out for
  SequenceHandle _cycle;
};

}  // namespace tt
