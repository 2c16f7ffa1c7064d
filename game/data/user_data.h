#pragma once
// The player record: progress, currencies, flags and counters, with the class-wide change events
// the coin counter, the VIP badge and the ads policy listen to.
#include <array>
#include <cstdint>
#include <string>

#include "engine/core/event.h"
#include "game/data/user_analysic.h"

namespace tt {

class UserData : public UserAnalysic {
 public:
  // Above this balance a set is treated as tampering and the purse is reset.
  static constexpr int32_t kCoinGuard = 2'000'000'000;

  UserData();

  int32_t level = 0;
  int32_t selectedLevel = -1;
  bool isShopTutShowed = false;
  std::array<bool, 5> isStoryUnlocked{};
  std::array<bool, 5> isPremiumOfferShowed{};
  std::array<int32_t, 5> premiumLevels{};
  int32_t currentStory = -1;
  int32_t selectedStory = -1;
  int32_t selectedPremiumLevel = -1;
  bool isInPremiumProgress = false;
  NullableString lastTimeUpdate;
  bool didShownGDPRConsent = false;
  int32_t dopLevel = 0;
  int32_t selectedDopLevel = -1;
  bool isDOPOfferShowed = false;
  int32_t currentStepToNextOffer = 0;
  bool isDopDragTutShowed = false;
  NullableString fistTimeOpen;
  bool _isRemovedAds = false;
  bool _isVip = false;
  float _scaleCoin = 1;
  int64_t _limitedDateTime = 0;
  double limitedPassTimeCountDown = 0;
  int32_t coin = 0;
  int32_t totalCoinEarn = 0;
  int32_t totalCoinSpend = 0;
  int32_t diamond = 0;
  int32_t totalDiamondEarn = 0;
  int32_t totalDiamondSpend = 0;
  int32_t star = 0;
  int32_t totalStarEarn = 0;
  int32_t totalStarSpend = 0;
  int32_t totalPurchased = 0;

  // (size of the change, new balance); the size is never negative.
  static Event<int32_t, int32_t>& OnCoinChanged();
  static Event<int32_t, int32_t>& OnDiamondChanged();
  static Event<int32_t, int32_t>& OnStarChanged();
  static Event<bool>& OnVIPChanged();
  static Event<bool>& OnRemovedAdsChanged();

  int32_t totalCoin() const { return coin; }
  void SetTotalCoin(int32_t value);
  int32_t totalDiamond() const { return diamond; }
  void SetTotalDiamond(int32_t value);
  int32_t totalStar() const { return star; }
  void SetTotalStar(int32_t value);
  bool isRemovedAds() const { return _isRemovedAds; }
  void SetIsRemovedAds(bool value);
  bool isVIP() const { return _isVip; }
  void SetIsVIP(bool value);
  // Outside [1, 2) reads as 1 (and is repaired).
  float scaleCoin();
  void SetScaleCoin(float value);
  // Ticks of the end of a limited-time offer; more than 30 days ahead reads as a minute from now.
  int64_t limitedDateTime();
  void SetLimitedDateTime(int64_t value);
  int32_t TotalPurchased() const { return totalPurchased; }
  void SetTotalPurchased(int32_t value) { if (value > 0 && value != totalPurchased) totalPurchased = value; }

  DateTime LastTimeUpdate() const;
  void SetLastTimeUpdate(const DateTime& value) { lastTimeUpdate = value.ToString(); }
  DateTime FistTimeOpen() const;
  void SetFistTimeOpen(const DateTime& value) { fistTimeOpen = value.ToString(); }
};

}  // namespace tt
