#pragma once
// The save model's members in the order the save file lists them: a record's own fields first,
// then each base class's, in declaration order. The file codec and the JSON form both walk these,
// so the two can never disagree on a name or an order.
#include "game/data/game_data.h"

namespace tt {

// Calls v(name, field) for every member of the player record.
template <class User, class V>
void VisitUserFields(User& u, V&& v) {
  v("level", u.level);
  v("selectedLevel", u.selectedLevel);
  v("isShopTutShowed", u.isShopTutShowed);
  v("isStoryUnlocked", u.isStoryUnlocked);
  v("isPremiumOfferShowed", u.isPremiumOfferShowed);
  v("premiumLevels", u.premiumLevels);
  v("currentStory", u.currentStory);
  v("selectedStory", u.selectedStory);
  v("selectedPremiumLevel", u.selectedPremiumLevel);
  v("isInPremiumProgress", u.isInPremiumProgress);
  v("lastTimeUpdate", u.lastTimeUpdate);
  v("didShownGDPRConsent", u.didShownGDPRConsent);
  v("dopLevel", u.dopLevel);
  v("selectedDopLevel", u.selectedDopLevel);
  v("isDOPOfferShowed", u.isDOPOfferShowed);
  v("currentStepToNextOffer", u.currentStepToNextOffer);
  v("isDopDragTutShowed", u.isDopDragTutShowed);
  v("fistTimeOpen", u.fistTimeOpen);
  v("_isRemovedAds", u._isRemovedAds);
  v("_isVip", u._isVip);
  v("_scaleCoin", u._scaleCoin);
  v("_limitedDateTime", u._limitedDateTime);
  v("limitedPassTimeCountDown", u.limitedPassTimeCountDown);
  v("coin", u.coin);
  v("totalCoinEarn", u.totalCoinEarn);
  v("totalCoinSpend", u.totalCoinSpend);
  v("diamond", u.diamond);
  v("totalDiamondEarn", u.totalDiamondEarn);
  v("totalDiamondSpend", u.totalDiamondSpend);
  v("star", u.star);
  v("totalStarEarn", u.totalStarEarn);
  v("totalStarSpend", u.totalStarSpend);
  v("totalPurchased", u.totalPurchased);
  // UserAnalysic
  v("versionInstall", u.versionInstall);
  v("versionCurrent", u.versionCurrent);
  v("session", u.session);
  v("totalPlay", u.totalPlay);
  v("totalWin", u.totalWin);
  v("winStreak", u.winStreak);
  v("loseStreak", u.loseStreak);
  v("totalTimePlay", u.totalTimePlay);
  v("totalAdInterstitial", u.totalAdInterstitial);
  v("totalAdRewarded", u.totalAdRewarded);
  v("abTesting", u.abTesting);
  v("source", u.source);
  v("totalSpinTime", u.totalSpinTime);
  v("remainSpinTime", u.remainSpinTime);
  v("timeOnQuitSpinner", u.timeOnQuitSpinner);
  v("isGiftOpenedString", u.isGiftOpenedString);
  v("isGiftOpened", u.isGiftOpened);
  v("currentTempSkinIndex", u.currentTempSkinIndex);
  v("currentTempBooster", u.currentTempBooster);
  v("currentTempBrick", u.currentTempBrick);
  // UserBase
  v("id", u.id);
  v("email", u.email);
  v("name", u.name);
}

inline constexpr int kUserFieldCount = 56;

template <class Item, class V>
void VisitSaveDataFields(Item& s, V&& v) {
  v("name", s.name);
  v("id", s.id);
  v("idThumb", s.idThumb);
  v("index", s.index);
  v("description", s.description);
  v("unlockType", s.unlockType);
  v("unlockPrice", s.unlockPrice);
  v("isUnlocked", s.isUnlocked);
  v("isSelected", s.isSelected);
  v("count", s.count);
  v("countHit", s.countHit);
  v("unlockPay", s.unlockPay);
}

inline constexpr int kSaveDataFieldCount = 12;

}  // namespace tt
