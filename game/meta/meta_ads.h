#pragma once
// What the shop and the wheel ask of the ads manager: a rewarded video, an interstitial and the
// notice for an outcome. Outcomes are the ads manager's event codes; a reward is granted only on
// kShowSuccess. Tests may replace the calls (Current()).
#include <functional>
#include <string>

namespace tt {

struct MetaAds {
  static constexpr int kShowSuccess = 8;

  using Done = std::function<void(int adEvent)>;
  std::function<void(Done, const std::string& placement, const std::string& item)> showVideoReward;
  std::function<void(int adEvent)> showNotice;
  std::function<void(Done, const std::string& placement, const std::string& item, bool force)> showInterstitial;

  // The running App's replacements (empty: the ads manager itself).
  static MetaAds& Current();

  static void ShowVideoReward(Done done, const std::string& placement, const std::string& item);
  static void ShowNotice(int adEvent);
  static void ShowInterstitial(Done done, const std::string& placement, const std::string& item, bool force = false);
};

}  // namespace tt
