#pragma once
// One cell of the decoration shop: an item's picture and state, and its buttons to buy it with
// coins, open it by a rewarded video, or put it in the room. A cell shows one kind for its life;
// it refills itself when its kind's catalog changes.
//
// Object paths (under the cell):
//   Background           the cell (tapping a wall previews it in the room)
//   Background/Picture   the item picture
//   InUse                the mark of the item in the room
//   BtnGold              buy for the price in coins
//   BtnAds               open by a rewarded video ("FREE")
//   BtnEquip             put the owned item in the room
#include <functional>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/meta/decor_kind.h"

namespace tt {

class Button;
class GameObject;
class Image;
class Text;
class Transform;

class UISkinChild : public Component {
 public:
  static constexpr const char* kNotEnoughMoney = "Not enough money!";
  static constexpr Vec2 kPictureSize{210, 210};

  DecorKind kind = DecorKind::Wall;
  WeakRef<Image> imgMain;
  WeakRef<Image> backgrounMain;
  WeakRef<GameObject> selectedObj;
  WeakRef<Button> btnGold;
  WeakRef<Text> txtGold;
  WeakRef<Button> btnAds;
  WeakRef<Text> txtAds;
  WeakRef<Button> btnStar;
  WeakRef<Text> txtStar;
  WeakRef<Button> btnEquipe;
  WeakRef<GameObject> _handTut;
  // The "no decoration" item's picture size.
  Vec2 noDecorIconSize{60, 90};

  // Told when a wall is previewed (the popup records it and logs the tap).
  std::function<void(ItemData*)> OnSelected = [](ItemData*) {};

  // A cell template of kind, inactive, under parent (the pool copies it).
  static UISkinChild* CreateTemplate(DecorKind kind, Transform* parent);

  ItemData* item() const { return _item; }
  GameObject* handTut() const { return _handTut.get(); }
  Button* coinBtn() const { return btnGold.get(); }
  Button* adsBtn() const { return btnAds.get(); }

  void FillData(ItemData* item);
  // Shows a wall in the room without equipping it.
  void Ins_OnSelected();
  void Ins_OnEquipe();
  void Ins_OnBuy();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Bind();
  void Unlock(ItemData* item);
  ItemData* _item = nullptr;
  bool _bound = false;
};

}  // namespace tt
