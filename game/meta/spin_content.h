#pragma once
// One wedge of the lucky wheel: its coloured slice, the reward's picture and a caption (left
// empty: coin pictures carry their amount). Everything under Face points outwards along the
// wedge's middle, so the wheel can turn wedges by their own rotation alone.
//
// Object paths (under the wedge):
//   Face/Slice     the coloured slice
//   Face/Icon      the reward's picture
//   Face/Text      the caption
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/meta/lucky_spin_asset.h"

namespace tt {

class Image;
class Text;
class Transform;

class SpinContent : public Component {
 public:
  static constexpr float kSize = 800;         // the wheel's side
  static constexpr float kIconRadius = 250;   // the picture's distance from the hub
  static constexpr float kIconSize = 150;

  WeakRef<Image> image;
  WeakRef<Text> rewardTxt;
  WeakRef<Image> rewardIconImg;

  // An inactive wedge template under parent (the pool copies it).
  static SpinContent* CreateTemplate(Transform* parent);

  // Colour and picture of a reward (an item wedge shows its drawn item's card).
  void Fill(const LuckySpinReward& reward);
  const LuckySpinReward& reward() const { return _reward; }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;

 private:
  LuckySpinReward _reward;
};

}  // namespace tt
