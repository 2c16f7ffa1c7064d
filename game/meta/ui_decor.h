#pragma once
// A flat picture of the player's room, the screen-side twin of the home room: the current item of
// each catalog, kept in step with the shop.
//
// Object paths (under the canvas given to Create):
//   Decor/Card/Room/Wall ... Lamp   the eight pictures
//   Decor/Card/BtnClose
#include <array>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/meta/decor_kind.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Image;

class UIDecor : public Component {
 public:
  WeakRef<UIAnimation> anim;
  // One image per kind, in DecorKind order (wall, window, floor, ceiling, carpet, chair, table, lamp).
  std::array<WeakRef<Image>, 8> images;

  // Builds the panel, hidden, under canvas.
  static UIDecor* Create(Transform& canvas);

  void Show();
  void Hide();
  Image* image(DecorKind kind) const { return images[static_cast<int>(kind)].get(); }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ApplyAll();
  void Apply(DecorKind kind, ItemData* item);
  bool _loadedSubscribed = false;
};

}  // namespace tt
