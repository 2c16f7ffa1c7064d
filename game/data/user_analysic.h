#pragma once
// The counters of the player record kept for statistics and analytics, with the rules of their
// properties: totals only grow, the test group is drawn once, the gift-box flags travel as text.
#include <array>
#include <cstdint>
#include <string>

#include "game/data/user_base.h"
#include "game/util/date_time_converter.h"

namespace tt {

class UserAnalysic : public UserBase {
 public:
  int32_t versionInstall = 0;
  int32_t versionCurrent = 0;
  int32_t session = 0;
  int64_t totalPlay = 0;
  int32_t totalWin = 0;
  int32_t winStreak = 0;
  int32_t loseStreak = 0;
  int64_t totalTimePlay = 0;  // seconds in levels; 0 marks a first start
  int64_t totalAdInterstitial = 0;
  int64_t totalAdRewarded = 0;
  NullableString abTesting;
  NullableString source;
  int32_t totalSpinTime = 0;
  int32_t remainSpinTime = 0;  // -1: a free spin is ready
  DateTime timeOnQuitSpinner = DateTime::MinValue();
  NullableString isGiftOpenedString = std::string();
  std::array<bool, 3> isGiftOpened{};
  int32_t currentTempSkinIndex = -1;
  int32_t currentTempBooster = -1;
  int32_t currentTempBrick = -1;

  // Totals: a set is kept only when above 0 and different.
  int32_t Session() const { return session; }
  void SetSession(int32_t v) { if (v > 0 && v != session) session = v; }
  int64_t TotalPlay() const { return totalPlay; }
  void SetTotalPlay(int64_t v) { if (v > 0 && v != totalPlay) totalPlay = v; }
  int32_t TotalWin() const { return totalWin; }
  void SetTotalWin(int32_t v) { if (v > 0 && v != totalWin) totalWin = v; }
  int64_t TotalTimePlay() const { return totalTimePlay; }
  void SetTotalTimePlay(int64_t v) { if (v > 0 && v != totalTimePlay) totalTimePlay = v; }
  int64_t TotalAdInterstitial() const { return totalAdInterstitial; }
  void SetTotalAdInterstitial(int64_t v) { if (v > 0 && v != totalAdInterstitial) totalAdInterstitial = v; }
  int64_t TotalAdRewarded() const { return totalAdRewarded; }
  void SetTotalAdRewarded(int64_t v) { if (v > 0 && v != totalAdRewarded) totalAdRewarded = v; }

  int32_t VersionInstall() const { return versionInstall; }
  void SetVersionInstall(int32_t v) { versionInstall = v; }
  int32_t VersionCurrent() const { return versionCurrent; }
  void SetVersionCurrent(int32_t v) { versionCurrent = v; }
  int32_t WinStreak() const { return winStreak; }
  void SetWinStreak(int32_t v) { winStreak = v; }
  int32_t LoseStreak() const { return loseStreak; }
  void SetLoseStreak(int32_t v) { loseStreak = v; }
  int32_t TotalSpinTime() const { return totalSpinTime; }
  void SetTotalSpinTime(int32_t v) { totalSpinTime = v; }
  int32_t RemainSpinTime() const { return remainSpinTime; }
  void SetRemainSpinTime(int32_t v) { remainSpinTime = v; }
  int32_t CurrentTempSkinIndex() const { return currentTempSkinIndex; }
  void SetCurrentTempSkinIndex(int32_t v) { currentTempSkinIndex = v; }
  int32_t CurrentTempBooster() const { return currentTempBooster; }
  void SetCurrentTempBooster(int32_t v) { currentTempBooster = v; }
  int32_t CurrentTempBrick() const { return currentTempBrick; }
  void SetCurrentTempBrick(int32_t v) { currentTempBrick = v; }
  DateTime TimeOnQuitSpinner() const { return timeOnQuitSpinner; }
  void SetTimeOnQuitSpinner(DateTime v) { timeOnQuitSpinner = v; }

  // The test group: drawn once ("A", "B" or "C") on first read, fixed from then on.
  std::string ABTesting();
  void SetABTesting(const std::string& v);
  std::string Source() const { return source.value_or(""); }
  void SetSource(const std::string& v);

  // The three gift boxes of the wheel, kept as "True_False_False"; the index is clamped to 0..2.
  bool GetLuckyWheelOpenedGiftState(int index) const;
  void SetLuckyWheelOpenedGiftState(int index, bool value);

  // Sends an analytics user property (title lower-cased); failures are logged and ignored.
  static void SetUserProperty(const std::string& title, const std::string& value);
};

}  // namespace tt
