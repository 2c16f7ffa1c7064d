#pragma once
// A UI rectangle that must stay clear of the banner: when banners are on, its edge on the
// banner's side moves in by the banner's share of the screen height. AdsBannerObj is a placeholder
// drawn where the banner will appear, hidden when ads are off.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/ads/ad_enums.h"

namespace tt {

class RectTransform;

class AdsBannerArea : public Component {
 public:
  WeakRef<RectTransform> rectTransform;

  // newAnchor: the banner's height as a share of its parent's height.
  void SetArea(float newAnchor, BannerPos bannerPos);
  Vec2 initialAnchorMin() const { return _anchorMin; }
  Vec2 initialAnchorMax() const { return _anchorMax; }

  static const std::vector<WeakRef<AdsBannerArea>>& AdsBannerAreaList();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  Vec2 _anchorMin, _anchorMax;
};

class AdsBannerObj : public Component {
 public:
  float scaleDelta = 1;
  void SetActive(bool active);
  static std::vector<AdsBannerObj*> All();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace tt
