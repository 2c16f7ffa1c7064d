/*
 * Keeps the settings as public fields with built-in starting values, so a freshly made record is
 * usable before anything is loaded into it. GameConfigBase adds plain accessors, and GameConfig
 * extends it with further fields and the remote-key calls. Setters store what they are given
 * without a range check; the three revice counters and the gold reward are instead corrected by
 * their getters, which write the corrected value back and so cannot be const.
 * VisitGameConfigFields hands out references to the raw fields, so a value loaded through it stays
 * uncorrected until its getter is called.
 */
#pragma once
// The tunable game and advertising settings. The configured record carries the release values;
// fourteen of them are replaced from remote configuration at start-up.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tt {

enum class RebornType : int32_t { Continue = 0, Checkpoint = 1 };
enum class RebornBy : int32_t { Free = 0, Gold = 1, Gem = 2, Ads = 3 };

class GameConfigBase {
 public:
  // Lets a GameConfig be destroyed through a GameConfigBase pointer; without it the derived vector
  // would not be released properly.
  virtual ~GameConfigBase() = default;

  int32_t suggestUpdateVersion = 0;
  int32_t _timePlayToShowAd = 15;
  int32_t _timePlayToShowAdReduce = -5;
  float _timeToWaitOpenAd = 5;
  int32_t _minLevelToShowInter = 1;
  int32_t _timePlayToShowOpenAd = 5;
  bool _adInterOnComplete = true;
  int32_t _reviceCountDown = 5;
  int32_t _reviceCountMax = 3;
  int32_t _reviceNoThankCountDown = 2;
  int32_t _reviceFree = 1;
  int32_t _reviceType = 0;  // a GameState value; None

  int32_t timePlayToShowAd() const { return _timePlayToShowAd; }
  void SetTimePlayToShowAd(int32_t v) { _timePlayToShowAd = v; }
  // A negative value is normal here, as the default of -5 shows, so it is returned as stored and
  // not corrected like the revice counters.
  int32_t timePlayToShowAdReduce() const { return _timePlayToShowAdReduce; }
  void SetTimePlayToShowAdReduce(int32_t v) { _timePlayToShowAdReduce = v; }
  float timeToWaitOpenAd() const { return _timeToWaitOpenAd; }
  void SetTimeToWaitOpenAd(float v) { _timeToWaitOpenAd = v; }
  int32_t minLevelToShowInter() const { return _minLevelToShowInter; }
  void SetMinLevelToShowInter(int32_t v) { _minLevelToShowInter = v; }
  int32_t timePlayToShowOpenAd() const { return _timePlayToShowOpenAd; }
  void SetTimePlayToShowOpenAd(int32_t v) { _timePlayToShowOpenAd = v; }
  bool adInterOnComplete() const { return _adInterOnComplete; }
  void SetAdInterOnComplete(bool v) { _adInterOnComplete = v; }
  // Only negative values are replaced: after SetReviceCountDown(-1) the field holds -1 until the
  // first call here, which stores and returns 5. Zero is kept and returned as 0.
  int32_t reviceCountDown() {
    if (_reviceCountDown < 0) _reviceCountDown = 5;
    return _reviceCountDown;
  }
  void SetReviceCountDown(int32_t v) { _reviceCountDown = v; }
  // A negative value becomes 0, not the field's starting value of 3, so this fallback differs from
  // the two countdown getters.
  int32_t reviceCountMax() {
    if (_reviceCountMax < 0) _reviceCountMax = 0;
    return _reviceCountMax;
  }
  void SetReviceCountMax(int32_t v) { _reviceCountMax = v; }
  // Falls back to the starting value: -3 is stored and returned as 2, while 0 stays 0.
  int32_t reviceNoThankCountDown() {
    if (_reviceNoThankCountDown < 0) _reviceNoThankCountDown = 2;
    return _reviceNoThankCountDown;
  }
  void SetReviceNoThankCountDown(int32_t v) { _reviceNoThankCountDown = v; }
  int32_t reviceFree() const { return _reviceFree; }
  void SetReviceFree(int32_t v) { _reviceFree = v; }
  int32_t reviceType() const { return _reviceType; }
  void SetReviceType(int32_t v) { _reviceType = v; }
};

class GameConfig : public GameConfigBase {
 public:
  bool adUseBackup = false;
  bool adUseOpenBackup = false;
  bool adUseNative = false;
  bool adUseInPlay = false;
  bool forceInterToReward = false;
  bool forceRewardToInter = false;
  bool forceInterEverywhere = false;
  float timeToWaitOpenInter = 4.5f;
  int32_t isNeedInternet = 9999999;
  float timePlayToShowAds = 30;
  float timePlayReduceToShowAds = 15;
  RebornType rebornType = RebornType::Continue;
  RebornBy rebornBy = RebornBy::Ads;
  int32_t adRewardNotToInter = 1;
  int32_t adInterNotToReward = 1;
  int32_t adInterViewToReward = 5;
  int32_t coinRewardByRemoveAds = 800;
  float removeAdsCost = 5.99f;
  bool isAdsByPass = false;
  float threeStar = 0.75f;
  float twoStar = 0.9f;
  int32_t totalLevel = 100;
  int32_t promtRateAtWin = 5;
  int32_t unlockChestEachLevel = 25;
  int32_t buffHintReward = 1;
  int32_t buyCoinWithAdsCoolDownInSeconds = 300;
  bool isTestRewarPopup = false;
  int32_t levelsToNextChallenge = 5;
  int32_t playChallengeCoinUse = 100;
  int32_t maximumLevel = 35;
  int32_t _goldByAds = 150;
  int32_t startPerMatch = 5;
  // The braces list the elements, so the vector starts with two entries, 2000 and 5000;
  // parentheses would make 2000 copies of 5000.
  std::vector<int32_t> bankCoinStage{2000, 5000};
  float rebornTimeAdding = 0;
  int32_t buffPrice = 500;
  int32_t maxLevel = 100;

  // 0 or less reads as 150 (and is repaired).
  int32_t goldByAds() {
    if (_goldByAds <= 0) _goldByAds = 150;
    return _goldByAds;
  }
  // Stores zero and negative values too; they last only until the next goldByAds() call turns them
  // into 150. Code that reads the field directly before then sees the raw number.
  void SetGoldByAds(int32_t v) { if (v != _goldByAds) _goldByAds = v; }
  // Returns a reference to the live vector, so the result is valid only as long as this record and
  // follows later changes to the field.
  const std::vector<int32_t>& BankCoinStage() const { return bankCoinStage; }

  // A remote value as remote configuration hands it over.
  using RemoteValue = std::variant<int64_t, double, bool>;
  // The variant holds wider types than the int32_t and float fields. A float widened to double
  // keeps its rounding, so 0.9f appears as about 0.89999998.
  struct RemoteDefault {
    std::string key;
    RemoteValue value;
  };
  // The fourteen remote keys with the current values, in the order they are registered.
  std::vector<RemoteDefault> RemoteDefaults() const;
  // Replaces a field from its remote key; false for a key that is not one of the fourteen.
  bool ApplyRemote(const std::string& key, const RemoteValue& value);
};

class ConfigAsset {
 public:
  // Copies of a ConfigAsset point to the same record, so a setting changed through one is seen
  // through the others.
  std::shared_ptr<GameConfig> gameConfig = std::make_shared<GameConfig>();
};

}  // namespace tt

namespace tt {

// Every configured field of the record by its name, for the content loader.
template <class C, class V>
void VisitGameConfigFields(C& c, V&& v) {
  // The names are string literals, so the compiler does not tie them to the fields: a renamed or
  // added field has to be updated here by hand. C deduces as const for a const record, which lets
  // one list serve both reading and writing visitors.
  v("suggestUpdateVersion", c.suggestUpdateVersion);
  v("_timePlayToShowAd", c._timePlayToShowAd);
  v("_timePlayToShowAdReduce", c._timePlayToShowAdReduce);
  v("_timeToWaitOpenAd", c._timeToWaitOpenAd);
  v("_minLevelToShowInter", c._minLevelToShowInter);
  v("_timePlayToShowOpenAd", c._timePlayToShowOpenAd);
  v("_adInterOnComplete", c._adInterOnComplete);
  v("_reviceCountDown", c._reviceCountDown);
  v("_reviceCountMax", c._reviceCountMax);
  v("_reviceNoThankCountDown", c._reviceNoThankCountDown);
  v("_reviceFree", c._reviceFree);
  v("_reviceType", c._reviceType);
  v("adUseBackup", c.adUseBackup);
  v("adUseOpenBackup", c.adUseOpenBackup);
  v("adUseNative", c.adUseNative);
  v("adUseInPlay", c.adUseInPlay);
  v("forceInterToReward", c.forceInterToReward);
  v("forceRewardToInter", c.forceRewardToInter);
  v("forceInterEverywhere", c.forceInterEverywhere);
  v("timeToWaitOpenInter", c.timeToWaitOpenInter);
  v("isNeedInternet", c.isNeedInternet);
  v("timePlayToShowAds", c.timePlayToShowAds);
  v("timePlayReduceToShowAds", c.timePlayReduceToShowAds);
  // This field and rebornBy arrive as their enum types, not as int32_t, so a visitor must accept
  // them besides the plain types and the vector.
  v("rebornType", c.rebornType);
  v("rebornBy", c.rebornBy);
  v("adRewardNotToInter", c.adRewardNotToInter);
  v("adInterNotToReward", c.adInterNotToReward);
  v("adInterViewToReward", c.adInterViewToReward);
  v("coinRewardByRemoveAds", c.coinRewardByRemoveAds);
  v("removeAdsCost", c.removeAdsCost);
  v("isAdsByPass", c.isAdsByPass);
  v("threeStar", c.threeStar);
  v("twoStar", c.twoStar);
  v("totalLevel", c.totalLevel);
  v("promtRateAtWin", c.promtRateAtWin);
  v("unlockChestEachLevel", c.unlockChestEachLevel);
  v("buffHintReward", c.buffHintReward);
  v("buyCoinWithAdsCoolDownInSeconds", c.buyCoinWithAdsCoolDownInSeconds);
  v("isTestRewarPopup", c.isTestRewarPopup);
  v("levelsToNextChallenge", c.levelsToNextChallenge);
  v("playChallengeCoinUse", c.playChallengeCoinUse);
  v("maximumLevel", c.maximumLevel);
  v("_goldByAds", c._goldByAds);
  v("startPerMatch", c.startPerMatch);
  v("bankCoinStage", c.bankCoinStage);
  v("rebornTimeAdding", c.rebornTimeAdding);
  v("buffPrice", c.buffPrice);
  v("maxLevel", c.maxLevel);
}

}  // namespace tt
