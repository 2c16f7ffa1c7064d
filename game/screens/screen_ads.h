#pragma once
// What the screens ask of the ads manager, in one place: rewarded videos, interstitials, the
// notice for an outcome and the player's consent. Outcomes are the ads manager's event codes;
// a reward is granted only on kShowSuccess. Tests may replace the calls (Current()).
#include <functional>
#include <string>

namespace tt {

struct ScreenAds {
  // The ads manager's AdEvent values the screens tell apart.
  static constexpr int kShowSuccess = 8;
  static constexpr int kShowNotAvailable = 13;

  using Done = std::function<void(int adEvent)>;
  std::function<void(Done, const std::string& placement, const std::string& item)> showVideoReward;
  std::function<void(Done, const std::string& placement, const std::string& item, bool force)> showInterstitial;
  std::function<void(int adEvent)> showNotice;
  std::function<void(bool consent)> setConsent;

  // The running App's replacements (empty: the ads manager itself).
  static ScreenAds& Current();

  static void ShowVideoReward(Done done, const std::string& placement, const std::string& item);
  static void ShowInterstitial(Done done, const std::string& placement, const std::string& item, bool force);
  static void ShowNotice(int adEvent);
  static void SetConsent(bool consent);
};

}  // namespace tt
