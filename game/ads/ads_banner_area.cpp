/*
 * Keeps per-app lists of live banner areas and placeholders and moves an area's anchors to make
 * room for the banner. Components join their list in Awake and leave it in OnDestroy; the lists
 * hold weak references, and reading one first drops dead entries. An area records its authored
 * anchors in Awake, so SetArea must come after that.
 */
#include "game/ads/ads_banner_area.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/ads_manager.h"

namespace tt {

namespace {

struct AreaStatics {
  std::vector<WeakRef<AdsBannerArea>> areas;
  std::vector<WeakRef<AdsBannerObj>> objs;
};

AreaStatics& A() { return App::Current().Statics<AreaStatics>(); }

}  // namespace

// Returns the live list, not a copy: creating or destroying an area while looping over it
// invalidates the loop's iterators.
const std::vector<WeakRef<AdsBannerArea>>& AdsBannerArea::AdsBannerAreaList() {
  auto& list = A().areas;
  std::erase_if(list, [](const WeakRef<AdsBannerArea>& a) { return !a.get(); });
  return list;
}

void AdsBannerArea::Awake() {
  if (!rectTransform) rectTransform = dynamic_cast<RectTransform*>(transform());
  if (auto* r = rectTransform.get()) {
    _anchorMin = r->anchorMin();
    _anchorMax = r->anchorMax();
  }
  A().areas.push_back(this);
}

void AdsBannerArea::OnEnable() { AdsManager::UpdateBannerArea(); }

void AdsBannerArea::OnDestroy() {
  std::erase_if(A().areas, [this](const WeakRef<AdsBannerArea>& a) { return a.Is(this) || !a.get(); });
}

void AdsBannerArea::SetArea(float newAnchor, BannerPos bannerPos) {
  // With banners off, the anchors stay as they are.
  if (AdsManager::Settings().useBanner == AdMediation::NONE) return;
  if (!rectTransform) rectTransform = dynamic_cast<RectTransform*>(transform());
  RectTransform* r = rectTransform.get();
  if (!r) {
    Log::Warning(gameObject()->name() + " AdsBannerArea rectTransform NULL");
    return;
  }
  switch (bannerPos) {
    case BannerPos::BOTTOM:
      // Offsets start from the recorded anchors, so repeated calls don't add up: a share of 0.1
      // turns 0..1 into 0.1..1 each time.
      r->SetAnchorMin({_anchorMin.x, _anchorMin.y + newAnchor});
      r->SetAnchorMax(_anchorMax);
      break;
    case BannerPos::TOP:
      r->SetAnchorMin(_anchorMin);
      r->SetAnchorMax({_anchorMax.x, _anchorMax.y - newAnchor});
      break;
    default:
      // Other positions restore the authored anchors.
      r->SetAnchors(_anchorMin, _anchorMax);
      break;
  }
}

std::vector<AdsBannerObj*> AdsBannerObj::All() {
  std::vector<AdsBannerObj*> out;
  auto& list = A().objs;
  std::erase_if(list, [](const WeakRef<AdsBannerObj>& o) { return !o.get(); });
  for (auto& o : list) out.push_back(o.get());
  return out;
}

void AdsBannerObj::Awake() { A().objs.push_back(this); }

void AdsBannerObj::Start() {
  // Wide parents hold a landscape banner (480 wide), others the portrait one (320 wide).
  auto* parent = transform()->parent() ? dynamic_cast<RectTransform*>(transform()->parent()) : nullptr;
  if (!parent) return;
  const Vec2 d = parent->sizeDelta();
  // A 960x540 parent gives 960/480 = 2; a square one counts as portrait, so 640x640 gives 640/320
  // = 2.
  scaleDelta = d.x > d.y ? d.x / 480.f : d.x / 320.f;
}

void AdsBannerObj::OnDestroy() {
  std::erase_if(A().objs, [this](const WeakRef<AdsBannerObj>& o) { return o.Is(this) || !o.get(); });
}

void AdsBannerObj::SetActive(bool active) { gameObject()->SetActive(active); }

}  // namespace tt
