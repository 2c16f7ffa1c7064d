#pragma once
// The room behind the main screen, drawn from the current item of each decoration catalog and
// kept in step with the shop: wallpaper, ceiling and floor fill the view, the window hangs on the
// wall, the carpet lies on the floor, table and chair stand on it, the lamp hangs from the
// ceiling or stands on the floor as its picture is drawn. The camera moves down while the shop
// is open.
#include <array>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/meta/decor_kind.h"

namespace tt {

class Camera;
class SpriteRenderer;
class Sprite;

class RoomDecorManager : public Component {
 public:
  static constexpr float kShopCamY = -2.85f;
  float timeMoveCam = 0.35f;

  WeakRef<Camera> roomCam;
  // One picture per kind, in DecorKind order (wall, window, floor, ceiling, carpet, chair, table, lamp).
  std::array<WeakRef<SpriteRenderer>, 8> images;

  // Builds the eight pictures under this object.
  void Build();
  SpriteRenderer* image(DecorKind kind) const { return images[static_cast<int>(kind)].get(); }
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
  std::array<ItemData*, 8> _shown{};
};

}  // namespace tt
