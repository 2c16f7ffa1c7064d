/*
 * Builds a wheel wedge in code and dresses it with a reward. The same BuildWedge makes the
 * template and is registered as its instantiate builder, so a copy gets its own children and its
 * own references to them. Fill then sets the colour and picture, and may be called again on a
 * reused wedge since it overwrites what it set before.
 */
#include "game/meta/spin_content.h"

#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/meta/meta_kit.h"
#include "game/ui/ui_builder.h"

namespace tt {

namespace {

using namespace meta_kit;

void BuildWedge(GameObject& copy) {
  auto* rt = static_cast<RectTransform*>(copy.transform());
  rt->SetSizeDelta({SpinContent::kSize, SpinContent::kSize});
  auto* wedge = copy.AddComponent<SpinContent>();
  RectTransform* face = UIBuilder::CreateRect("Face", rt, {SpinContent::kSize, SpinContent::kSize});
  Image* slice = Icon("Slice", face, "wheel/wedge", {SpinContent::kSize, SpinContent::kSize});
  slice->preserveAspect = false;
  Image* icon = Icon("Icon", face, "", {SpinContent::kIconSize, SpinContent::kIconSize});
  // Both offsets are measured from the hub at the centre: the picture sits 250 out, the caption
  // 110 nearer at 140.
  UIBuilder::Place(static_cast<RectTransform*>(icon->transform()), {0.5f, 0.5f}, {0.5f, 0.5f},
                   {0, SpinContent::kIconRadius});
  RectTransform* textRt = UIBuilder::CreateRect("Text", face, {170, 60});
  UIBuilder::Place(textRt, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, SpinContent::kIconRadius - 110});
  wedge->image = slice;
  wedge->rewardIconImg = icon;
  wedge->rewardTxt = UIBuilder::ShadowLabel("Label", textRt, "", Theme::FontCaption);
}

}  // namespace

SpinContent* SpinContent::CreateTemplate(Transform* parent) {
  RectTransform* rt = UIBuilder::CreateRect("Wedge", parent, {kSize, kSize});
  rt->gameObject()->SetInstantiateBuilder([](GameObject& copy) { BuildWedge(copy); });
  BuildWedge(*rt->gameObject());
  rt->gameObject()->SetActive(false);
  return rt->gameObject()->GetComponent<SpinContent>();
}

void SpinContent::OnEnable() {
  // A caption set while the wedge is inactive is wiped here when it is switched on.
  if (rewardTxt) rewardTxt->text = "";
}

void SpinContent::Fill(const LuckySpinReward& reward) {
  _reward = reward;
  if (image) image->color = reward.color;
  if (rewardTxt) rewardTxt->text = "";
  if (!rewardIconImg) return;
  // A drawn item's own picture wins over the reward's icon.
  const std::string& key = reward.item ? reward.item->main : reward.rewardSpriteIcon;
  rewardIconImg->sprite = Art(key);
  rewardIconImg->preserveAspect = true;
  // Without art a coin-coloured ellipse stands in. Shape and colour are set in both cases, so a
  // reused wedge keeps nothing of its last reward.
  rewardIconImg->shape = rewardIconImg->sprite ? ImageShape::Rectangle : ImageShape::Ellipse;
  rewardIconImg->color = rewardIconImg->sprite ? Color::White() : Theme::Coin;
}

}  // namespace tt
