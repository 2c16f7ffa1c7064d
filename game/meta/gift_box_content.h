#pragma once
// One gift box on the lucky wheel's spin bar: locked until the player has spun as often as it
// asks, then it shows its reward and opens on a tap, once for good (the player's gift flags).
//
// Object paths (under the box):
//   Box            the box itself (tapped to open)
//   Box/Icon       lock, reward picture, or tick once opened
//   Required       the spins it asks for
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/meta/lucky_spin_asset.h"

namespace tt {

class Button;
class Image;
class Text;
class Transform;

class GiftBoxContent : public Component {
 public:
  static constexpr float kSize = 130;

  WeakRef<Image> iconImg;
  WeakRef<Image> boxImg;
  WeakRef<Text> totalSpinRequiredTxt;
  WeakRef<Button> button;
  std::string lockIconSpr = "icons/lock";
  std::string tickIconSpr = "icons/check";
  std::string closedBoxSpr = "wheel/gift_closed";
  std::string openBoxSpr = "wheel/gift_open";

  static GiftBoxContent* CreateTemplate(Transform* parent);

  // Sets the box up for its reward (for an item box, item is the drawn decoration).
  void Init(const GiftBoxReward& reward);
  void Init(const GiftBoxReward& reward, ItemData* item);
  // The box's spin count is reached: it shows what it holds.
  void Unlock();
  // Opens the box when it is reached and was never opened.
  void Ins_Onclick();

  const GiftBoxReward& gift() const { return _gift; }
  bool opened() const;
  bool reached() const;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 private:
  void ShowIcon(const std::string& key, bool reward);
  GiftBoxReward _gift;
  bool _set = false;
};

}  // namespace tt
