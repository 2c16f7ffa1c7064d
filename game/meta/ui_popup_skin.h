#pragma once
// The decoration shop: one tab per catalog, each a scroll of cells filled one per frame from the
// pool; coins for a video; closing drops a previewed wall from the room. Opened when the state
// machine enters InShop; the back button returns to Idle. On the player's first visit at the
// shop level, a hint dims everything but the buy button of a wall they can afford, until they
// buy it.
//
// Object paths (under the canvas given to Create):
//   Shop/Card/BtnBack                 close the shop
//   Shop/Card/Tabs/Tab0 .. Tab7       wall, window, floor, ceiling, carpet, chair, table, lamp
//   Shop/Card/Scroll0 .. Scroll7/Viewport/Content/Cell_<kind>_<i>   the cells of a tab, by item
//   Shop/Card/BtnCoinVideo            coins for a rewarded video
//   Shop/HintCover                    the hint's dimming cover; the button it points at is lifted
//                                     over it (Shop/HintCover/BtnGold) while it shows
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "game/bus/event_param.h"
#include "game/meta/decor_kind.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class GameObject;
class Image;
class RectTransform;
class ScrollRect;
class Text;
class Transform;
class UISkinChild;

class UIPopupSkin : public Component {
 public:
  static constexpr int kPoolSize = 20;
  // The level at which the first visit to the shop shows its hint.
  static constexpr int kHintLevel = 4;

  WeakRef<UIAnimation> anim;
  WeakRef<Button> btnBack;
  std::array<WeakRef<RectTransform>, 8> stagesRect;      // each tab's content, by kind
  std::array<WeakRef<GameObject>, 8> cellTemplates;
  WeakRef<Button> coinGetWatchAVideoButton;
  WeakRef<Text> coinGetWatchAVideoStatus;
  std::array<WeakRef<ScrollRect>, 8> shopScrollView;
  std::array<WeakRef<Button>, 8> tabButtons;
  std::array<WeakRef<GameObject>, 8> tabSelectedMarks;
  WeakRef<Text> tabTitle;
  // The shop hint: the button it highlights and its cover.
  WeakRef<Button> buyTutorialBtn;
  WeakRef<RectTransform> imgCoverRectTf;

  // Builds the shop, hidden, under canvas.
  static UIPopupSkin* Create(Transform& canvas);
  static UIPopupSkin* instance();

  void Show();
  // Closes the shop; a previewed wall gives way to the equipped one.
  void Hide();
  void Ins_FillData();
  void ChangeTab(int tab);
  void Ins_BtnBack();
  void Ins_CoinByAds();

  int currentTab() const { return _currentTab; }
  const std::vector<UISkinChild*>& cells(DecorKind kind) const { return _cells[static_cast<int>(kind)]; }
  // True once every tab has been filled since the shop last opened.
  bool filled() const { return _filled; }
  ItemData* currentSkinData() const { return _currentSkinData; }
  // The wall the hint points at while it is shown; null otherwise.
  ItemData* hintItem() const { return _hintItem; }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

 private:
  void MaybeShowHint();
  void EndHint();
  // Moves a part of a cell over the hint's cover, keeping where it is on screen, and back.
  void Lift(Transform* t);
  void PutBack();
  Sequence FillSequence();
  void OnDecorTutorialComplete(const EventParam&);
  std::array<std::vector<UISkinChild*>, 8> _cells;
  ItemData* _currentSkinData = nullptr;
  int _currentTab = 0;
  bool _filled = false;
  SequenceHandle _fill;
  ItemData* _hintItem = nullptr;
  struct Lifted {
    WeakRef<RectTransform> obj;
    WeakRef<Transform> parent;
    int sibling = 0;
    Vec2 anchorMin, anchorMax, pivot, position, size;
  };
  std::vector<Lifted> _lifted;
  double _nextHighlight = 0;
};

}  // namespace tt
