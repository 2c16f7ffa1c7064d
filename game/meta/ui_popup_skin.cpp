/*
 * Builds and runs the decoration shop: eight tabs of pooled cells, wall previews, a button for
 * coins by video and a first-purchase hint. Create makes the panel and the cell templates, Awake
 * makes pools from the templates, and each OnEnable starts FillSequence, which fills the tabs one
 * cell per frame. Selecting a wall only notes it in _currentSkinData; Hide goes back to the
 * equipped wall. Once the wall cells are in, MaybeShowHint may lift one buy button above a dimming
 * cover, and the shop stays held until that wall is unlocked or the shop closes. Tabs, scrolls,
 * templates and cells share one index, the DecorKind value.
 */
#include "game/meta/ui_popup_skin.h"

#include <algorithm>
#include <cmath>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/ui/button.h"
#include "engine/render/render_types.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/ads/ads_manager.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/coin_manager.h"
#include "game/meta/meta_kit.h"
#include "game/meta/ui_skin_child.h"
#include "game/services/firebase_manager.h"
#include "game/ui/localization/ui_localized_text.h"
#include "game/ui/ui_builder.h"
#include "game/util/object_pool.h"

namespace tt {

namespace {

using namespace meta_kit;

struct ShopStatics {
  UIPopupSkin* instance = nullptr;
};
// The pointer lives with the current App, not in a plain global, so each App has its own shop
// instance.
ShopStatics& S() { return App::Current().Statics<ShopStatics>(); }

constexpr Vec2 kCardSize{1010, 1600};
constexpr float kTabSize = 112;

}  // namespace

UIPopupSkin* UIPopupSkin::instance() { return S().instance; }

UIPopupSkin* UIPopupSkin::Create(Transform& canvas) {
  UIAnimation* anim = PopupPanel("Shop", canvas);
  Transform* root = anim->transform();
  Image* dim = UIBuilder::RoundedImage("Dim", root, {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(dim->transform())->Stretch();

  RectTransform* card = UIBuilder::Card("Card", root, kCardSize);
  UIBuilder::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -60});
  RectTransform* titleRt = UIBuilder::CreateRect("Title", card, {700, 100});
  UIBuilder::Place(titleRt, {0.5f, 1}, {0.5f, 1}, {0, -36});
  Localize(UIBuilder::Label("Text", titleRt, "", Theme::FontTitle, Theme::Ink, TextAnchor::MiddleCenter, true,
                            Theme::DisplayFont),
           "base_Decorate");
  Button* back = UIBuilder::RoundButton("BtnBack", card, "✕", Theme::Red, Theme::ButtonHeightSmall);
  UIBuilder::Place(back->rectTransform(), {1, 1}, {0.5f, 0.5f}, {-40, -40});

  auto* shop = anim->gameObject()->AddComponent<UIPopupSkin>();
  // Set here as well as in Awake, so instance() answers as soon as Create returns.
  S().instance = shop;
  shop->anim = anim;
  shop->btnBack = back;
  // Whatever leaves the shop state (the back button, a level started by the flow) closes the shop.
  GameStateManager::OnStateChanged().Subscribe(shop, [shop](GameState current, GameState last, const EventParam&) {
    if (last == GameState::InShop && current != GameState::InShop) shop->Hide();
  });

  // The tab bar: one round button per kind with a picture of one of its items.
  RectTransform* tabs = UIBuilder::CreateRect("Tabs", card, {kCardSize.x - 40, kTabSize + 20});
  UIBuilder::Place(tabs, {0.5f, 1}, {0.5f, 1}, {0, -150});
  RectTransform* tabTitle = UIBuilder::CreateRect("TabTitle", card, {700, 70});
  UIBuilder::Place(tabTitle, {0.5f, 1}, {0.5f, 1}, {0, -290});
  shop->tabTitle = Localize(UIBuilder::Label("Text", tabTitle, "", Theme::FontHeading, Theme::InkSoft), "base_Wall");

  RectTransform* templates = UIBuilder::CreateRect("Templates", root, {0, 0});
  // Cell templates live under an inactive parent, so they stay out of sight whatever their own
  // active flag says.
  templates->gameObject()->SetActive(false);
  // The width per tab: (1010 - 80) / 8 = 116.25, which puts the first centre at 58.125 and leaves
  // about 4 units between buttons 112 wide.
  const float step = (kCardSize.x - 80) / 8;
  for (DecorKind kind : kDecorKinds) {
    const int k = static_cast<int>(kind);
    // Made before the button and 14 units wider, so it lies behind and shows as a ring of 7 units
    // around it.
    Image* mark = UIBuilder::RoundedImage("Selected" + std::to_string(k), tabs, {kTabSize + 14, kTabSize + 14},
                                          Theme::Yellow.face, (kTabSize + 14) / 2);
    mark->shape = ImageShape::Ellipse;
    mark->raycastTarget = false;
    UIBuilder::Place(static_cast<RectTransform*>(mark->transform()), {0, 0.5f}, {0.5f, 0.5f},
                     {step * (k + 0.5f), 0});
    Button* tab = UIBuilder::RoundButton("Tab" + std::to_string(k), tabs, "", Theme::Blue, kTabSize);
    UIBuilder::Place(tab->rectTransform(), {0, 0.5f}, {0.5f, 0.5f}, {step * (k + 0.5f), 0});
    Transform* face = tab->transform()->Find("Face") ? tab->transform()->Find("Face") : tab->transform();
    Icon("Icon", face, std::string("items/") + decor::Name(kind) + "/1", {86, 86});
    tab->onClick.AddListener(shop, [shop, k] { shop->ChangeTab(k); });
    shop->tabButtons[k] = tab;
    shop->tabSelectedMarks[k] = mark->gameObject();

    // The tab's scroll of cells, three to a row.
    RectTransform* scroll = UIBuilder::CreateStretched("Scroll" + std::to_string(k), card, 30, 30, 380, 220);
    auto* sr = scroll->gameObject()->AddComponent<ScrollRect>();
    sr->horizontal = false;
    RectTransform* viewport = UIBuilder::CreateStretched("Viewport", scroll);
    viewport->gameObject()->AddComponent<RectMask2D>();
    RectTransform* content = UIBuilder::CreateRect("Content", viewport, {kCardSize.x - 60, 100});
    UIBuilder::Place(content, {0.5f, 1}, {0.5f, 1}, {0, 0});
    auto* grid = content->gameObject()->AddComponent<GridLayoutGroup>();
    // Three cells and two gaps take 3 * 300 + 2 * 20 = 940, which just fits the content's 950; a
    // wider cell or gap would overflow the row.
    grid->cellSize = {300, 380};
    grid->spacing = {20, 24};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid->constraintCount = 3;
    grid->childAlignment = TextAnchor::UpperCenter;
    // The content grows with its rows, which is what gives the scroll its range.
    content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = FitMode::PreferredSize;
    sr->SetViewport(viewport);
    sr->SetContent(content);
    shop->shopScrollView[k] = sr;
    shop->stagesRect[k] = content;
    shop->cellTemplates[k] = UISkinChild::CreateTemplate(kind, templates)->gameObject();
  }

  Button* video = UIBuilder::PillButton("BtnCoinVideo", card, "", Theme::Green, {480, Theme::ButtonHeight});
  UIBuilder::Place(video->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 60});
  Transform* face = video->transform()->Find("Face") ? video->transform()->Find("Face") : video->transform();
  Image* icon = Icon("Video", face, "icons/ads", {70, 70});
  UIBuilder::Place(static_cast<RectTransform*>(icon->transform()), {0, 0.5f}, {0, 0.5f}, {30, 0});
  Image* coin = Icon("Coin", face, "icons/coin", {64, 64});
  UIBuilder::Place(static_cast<RectTransform*>(coin->transform()), {1, 0.5f}, {1, 0.5f}, {-30, 0});
  // The hint's cover dims the whole shop; the button it points at (and the hand) are lifted
  // above it while it shows.
  RectTransform* cover = UIBuilder::CreateStretched("HintCover", root);
  Image* coverImg = UIBuilder::RoundedImage("Dim", cover, {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(coverImg->transform())->Stretch();
  cover->gameObject()->SetActive(false);
  shop->imgCoverRectTf = cover;
  shop->coinGetWatchAVideoButton = video;
  shop->coinGetWatchAVideoStatus = UIBuilder::ButtonLabel(video);
  return shop;
}

void UIPopupSkin::Awake() {
  S().instance = this;
  if (!anim) anim = GetComponent<UIAnimation>();
  // Only templates already set by now get a pool, and FillSequence spawns from these pools. The +
  // 1 gives each at least one copy when the division rounds down to zero.
  for (auto& t : cellTemplates)
    if (t) ObjectPool::CreatePool(t.get(), kPoolSize / 8 + 1);
  if (btnBack) btnBack->onClick.AddListener(this, [this] { Ins_BtnBack(); });
}

void UIPopupSkin::Start() {
  if (coinGetWatchAVideoButton && coinGetWatchAVideoStatus) {
    coinGetWatchAVideoButton->onClick.AddListener(this, [this] { Ins_CoinByAds(); });
    coinGetWatchAVideoStatus->text = CoinManager::CoinByAdsFormat(Theme::FontCaption);
  }
  // Leaves one scroll active; until then the eight of them lie on top of each other.
  ChangeTab(0);
}

void UIPopupSkin::OnEnable() {
  EventDispatcherExtension::RegisterListener(this, EventID::OnDecorTutorialComplete,
                                             Callback::Of(this, &UIPopupSkin::OnDecorTutorialComplete));
  // Every opening refreshes the cells (prices met by wins, items won on the wheel).
  Ins_FillData();
}

void UIPopupSkin::OnDisable() {
  EventDispatcherExtension::RemoveListener(this, EventID::OnDecorTutorialComplete,
                                           Callback::Of(this, &UIPopupSkin::OnDecorTutorialComplete));
}

void UIPopupSkin::OnDestroy() {
  // Clears the pointer only if it is still this shop, so destroying an old one does not wipe out
  // its successor.
  if (S().instance == this) S().instance = nullptr;
}

void UIPopupSkin::Show() {
  if (anim) anim->Show();
}

void UIPopupSkin::Hide() {
  // Closing can be asked for more than once, by a state change and by a direct call, so a panel
  // already hidden or on its way out is left alone.
  if (!anim || anim->Status() == UIAnimStatus::IsHide || anim->Status() == UIAnimStatus::IsAnimationHide) return;
  if (SkinsAsset* walls = DataManager::SkinsAsset(); walls && walls->Current()) {
    SkinData* equipped = walls->Current();
    // The downcast holds because only wall cells are given a handler that sets _currentSkinData.
    auto* previewed = static_cast<SkinData*>(_currentSkinData);
    if (previewed && previewed != equipped) previewed->isSelected = false;
    equipped->isSelected = true;
    // Announces the equipped wall again so that listeners drop the preview. With wall 1 equipped
    // and wall 3 previewed, 3 loses its flag, 1 gets it and 1 is announced; with no preview
    // nothing is sent.
    if (previewed && previewed->id != equipped->id) walls->SetChanged(equipped);
  }
  _currentSkinData = nullptr;
  // Ends a hint still on show, so the lifted button is back in its cell and the controls are
  // unlocked before the next opening.
  if (_hintItem) OnDecorTutorialComplete({});
  anim->Hide();
}

void UIPopupSkin::Ins_BtnBack() {
  // Not while the shop is still coming in: the screens it replaced are still on their way out.
  if (!anim || anim->Status() != UIAnimStatus::IsShow) return;
  // The hint holds the shop until its wall is bought (the back key too).
  if (_hintItem) return;
  // Leaving the state closes the shop, and the previewed wall is dropped then too: the room must
  // never keep showing a wall that is not owned.
  if (GameStateManager::CurrentState() == GameState::InShop) GameStateManager::Idle();
  else Hide();
}

void UIPopupSkin::Ins_CoinByAds() {
  if (!AdsManager::IsConnected()) {
    Log::Info("?? Error ??");
    return;
  }
  CoinManager::GetByAds(coinGetWatchAVideoStatus ? coinGetWatchAVideoStatus->transform() : transform(),
                        gameObject()->name());
}

void UIPopupSkin::ChangeTab(int tab) {
  // An index outside 0..7 is ignored and the current tab stays.
  if (tab < 0 || tab >= 8) return;
  _currentTab = tab;
  for (int k = 0; k < 8; ++k) {
    if (shopScrollView[k]) shopScrollView[k]->gameObject()->SetActive(k == tab);
    if (tabSelectedMarks[k]) tabSelectedMarks[k]->SetActive(k == tab);
  }
  if (tabTitle)
    if (auto* loc = tabTitle->GetComponent<UILocalizedText>()) loc->SetKey(decor::TabKey(kDecorKinds[tab]));
}

void UIPopupSkin::Ins_FillData() {
  _filled = false;
  // Two fills at once would both write _cells, so a running one is stopped and the new one starts
  // from the first kind.
  if (_fill.IsRunning()) StopSequence(_fill);
  _fill = StartSequence(FillSequence());
}

Sequence UIPopupSkin::FillSequence() {
  for (DecorKind kind : kDecorKinds) {
    if (!decor::HasCatalog(kind)) continue;
    const int k = static_cast<int>(kind);
    std::vector<ItemData*> items = decor::Items(kind);
    ItemData* current = decor::Current(kind);
    auto& cells = _cells[k];
    // Cells the pool took back elsewhere are not ours any more.
    bool reuse = cells.size() == items.size();
    // One lost cell is enough to rebuild the whole tab: if one of 12 was recycled elsewhere, the
    // other 11 are returned and 12 are spawned, which keeps cell i matched to item i.
    for (UISkinChild* c : cells) reuse = reuse && ObjectPool::IsSpawned(c->gameObject());
    if (!reuse) {
      for (UISkinChild* c : cells)
        if (ObjectPool::IsSpawned(c->gameObject())) ObjectPool::Recycle(c->gameObject());
      cells.clear();
    }
    for (size_t i = 0; i < items.size(); ++i) {
      ItemData* item = items[i];
      // Compared by id and written for each item, so a flag left over from a preview is cleared;
      // without a current item none is selected.
      item->isSelected = current && item->id == current->id;
      UISkinChild* cell = nullptr;
      if (reuse) {
        cell = cells[i];
      } else {
        // Stopping early leaves fewer cells than items, so the next fill sees the sizes differ and
        // builds this tab again.
        if (!cellTemplates[k] || !stagesRect[k]) break;
        GameObject* obj = ObjectPool::Spawn(cellTemplates[k].get(), stagesRect[k].get());
        cell = obj ? obj->GetComponent<UISkinChild>() : nullptr;
        if (!cell) break;
        // Named by position, so each cell has a path of its own.
        obj->SetName(std::string("Cell_") + decor::Name(kind) + "_" + std::to_string(i));
        // Set only on newly spawned cells; reused ones keep the handler they have.
        if (kind == DecorKind::Wall)
          cell->OnSelected = [this](ItemData* wall) {
            _currentSkinData = wall;
            FirebaseManager::LogEvent("skin_click", {{"id", wall->id.value_or("")}});
          };
        cells.push_back(cell);
      }
      cell->FillData(item);
      // Spreads the work out: eight catalogs of 10 items take 80 frames. The data can change
      // between frames, but the item list of a kind was copied before its cells began.
      co_await WaitFrame{};
    }
    // The walls are in: the hint can point at one before the other tabs are ready.
    if (kind == DecorKind::Wall) MaybeShowHint();
  }
  _filled = true;
}

void UIPopupSkin::MaybeShowHint() {
  UserData* user = DataManager::UserData();
  // A hint already showing is not set up twice when the shop is refilled, and a fill that finishes
  // outside the shop state shows none.
  if (_hintItem || !user || user->level != kHintLevel || GameStateManager::CurrentState() != GameState::InShop) return;
  const std::vector<UISkinChild*>& walls = _cells[static_cast<int>(DecorKind::Wall)];
  // Only before the first wall is had: the hint is about buying one.
  for (UISkinChild* c : walls)
    if (c->item() && c->item()->index != 0 && c->item()->isUnlocked) return;
  UISkinChild* target = nullptr;
  for (UISkinChild* c : walls) {
    ItemData* item = c->item();
    // Takes the first affordable wall in catalog order, not the cheapest: with 500 coins and
    // prices 600, 400 and 300 it picks the one at 400. Index 0 is passed over here and in the
    // check above.
    if (item && item->index != 0 && item->_unlockType == UnlockType::Gold && item->_unlockPrice <= CoinManager::totalCoin()) {
      target = c;
      break;
    }
  }
  if (!target) {
    // A short wall catalog or too few coins: the player is never held in the shop without a way on.
    Log::Info("[UIPopupSkin] no wall to point the shop hint at; no hint");
    return;
  }
  // From here on Update watches this item and the back button is refused.
  _hintItem = target->item();
  buyTutorialBtn = target->coinBtn();
  ChangeTab(0);
  if (shopScrollView[0]) {
    // Goes to the top and locks the scroll before anything is lifted, because Lift measures where
    // the button is on screen at that moment.
    shopScrollView[0]->SetNormalizedPosition({0, 1});
    shopScrollView[0]->vertical = false;
  }
  if (btnBack) btnBack->SetInteractable(false);
  // Every other wall's buttons are switched off, leaving the target as the only wall to buy;
  // OnDecorTutorialComplete switches them on again.
  for (UISkinChild* c : walls)
    if (c != target) {
      if (Button* b = c->coinBtn()) b->SetInteractable(false);
      if (Button* b = c->adsBtn()) b->SetInteractable(false);
    }
  if (imgCoverRectTf) {
    imgCoverRectTf->gameObject()->SetActive(true);
    // The cover must be the last sibling to dim everything else in the shop.
    imgCoverRectTf->SetAsLastSibling();
  }
  // The cells are laid out by now (the wall tab filled a frame at a time).
  Lift(buyTutorialBtn->transform());
  if (GameObject* hand = target->handTut()) {
    // Lifted after the button, so the hand becomes the later child of the cover and draws over it.
    hand->SetActive(true);
    Lift(hand->transform());
  }
}

void UIPopupSkin::Lift(Transform* t) {
  RectTransform* cover = imgCoverRectTf.get();
  auto* rt = dynamic_cast<RectTransform*>(t);
  if (!cover || !rt) return;
  // Keeps all that the move overwrites, so PutBack can restore it exactly.
  Lifted l;
  l.obj = rt;
  l.parent = rt->parent();
  l.sibling = rt->GetSiblingIndex();
  l.anchorMin = rt->anchorMin();
  l.anchorMax = rt->anchorMax();
  l.pivot = rt->pivot();
  l.position = rt->anchoredPosition();
  l.size = rt->sizeDelta();
  Vec3 corners[4];
  // Read before the parent changes, while the object is still in its old place. Corners 0 and 2
  // are opposite, so their midpoint is the centre whatever the pivot.
  rt->GetWorldCorners(corners);
  const Vec3 mid = (corners[0] + corners[2]) * 0.5f;
  // The actual size is used because sizeDelta depends on the anchors: a stretched button 260 wide
  // in a 280 wide parent has a sizeDelta of -20, useless once the anchors are fixed at the centre.
  // Before any layout the width is zero, and sizeDelta is all there is.
  const Vec2 size = rt->rect().width > 0 ? Vec2{rt->rect().width, rt->rect().height} : l.size;
  rt->SetParent(cover, false);
  rt->SetAnchorMin({0.5f, 0.5f});
  rt->SetAnchorMax({0.5f, 0.5f});
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSizeDelta(size);
  // The centre in the cover's own space serves directly as the anchored position, as long as the
  // cover's pivot is at its centre.
  const Vec3 local = cover->InverseTransformPoint(mid);
  rt->SetAnchoredPosition({local.x, local.y});
  _lifted.push_back(l);
}

void UIPopupSkin::PutBack() {
  // Goes backwards because each sibling index was taken after the earlier lifts. If button and
  // hand were siblings 2 and 3, the hand was recorded at 2; putting it back first and then the
  // button at 2 pushes the hand to 3 again.
  for (auto it = _lifted.rbegin(); it != _lifted.rend(); ++it) {
    RectTransform* rt = it->obj.get();
    // An object or parent destroyed in the meantime is skipped.
    if (!rt || !it->parent) continue;
    rt->SetParent(it->parent.get(), false);
    rt->SetSiblingIndex(it->sibling);
    rt->SetAnchorMin(it->anchorMin);
    rt->SetAnchorMax(it->anchorMax);
    rt->SetPivot(it->pivot);
    rt->SetSizeDelta(it->size);
    // Last, because the position is measured from the anchors and pivot set above.
    rt->SetAnchoredPosition(it->position);
  }
  _lifted.clear();
}

void UIPopupSkin::Update() {
  if (!_hintItem) return;
  // The first wall is bought: the hint has done its work.
  if (_hintItem->isUnlocked) {
    // The shop listens to this event itself; its handler clears _hintItem, which stops the post
    // from repeating every frame.
    EventDispatcherExtension::PostEvent(this, EventID::OnDecorTutorialComplete);
    return;
  }
  // Once a second the button draws the eye.
  if (Button* b = buyTutorialBtn.get(); b && Time::unscaledTime() >= _nextHighlight) {
    // Counted in unscaled time, so the pulse goes on even when the game's time scale is zero.
    _nextHighlight = Time::unscaledTime() + 1;
    DOPunchScale(b->transform(), {0.12f, 0.12f, 0}, 0.4f).SetTarget(this).SetUpdate(true);
  }
}

void UIPopupSkin::EndHint() {
  // Needs _hintItem to find the cell with the hand, so this comes before the pointer is cleared.
  if (_hintItem)
    for (UISkinChild* c : _cells[static_cast<int>(DecorKind::Wall)])
      if (c->item() == _hintItem && c->handTut()) c->handTut()->SetActive(false);
  _hintItem = nullptr;
  // The punch changes the button's scale, so it is set back to 1 before the button returns to its
  // cell.
  if (Button* b = buyTutorialBtn.get()) b->transform()->SetLocalScale({1, 1, 1});
  // The lifted objects are children of the cover at this point and would be hidden along with it
  // if they stayed.
  PutBack();
  buyTutorialBtn = nullptr;
  if (imgCoverRectTf) imgCoverRectTf->gameObject()->SetActive(false);
}

// Reached by the event or straight from Hide. Without a hint it only switches on controls and
// finds nothing to put back, so an extra call changes little.
void UIPopupSkin::OnDecorTutorialComplete(const EventParam&) {
  if (btnBack) btnBack->SetInteractable(true);
  for (UISkinChild* c : _cells[0]) {
    if (Button* b = c->coinBtn()) b->SetInteractable(true);
    if (Button* b = c->adsBtn()) b->SetInteractable(true);
  }
  if (shopScrollView[0]) shopScrollView[0]->vertical = true;
  EndHint();
}

}  // namespace tt
