#pragma once
// A bot that plays the game through its screens: it looks at what is shown and taps buttons by
// their widget path with the UI test driver, as a player would, never calling the game itself. It
// answers the consent popup (allow) and the update popup ("Later"), plays the level's options by
// its policy, claims the result (by video where the policy and the level call for it, else the
// plain coins), goes on to the next level, retries a loss, and stops after the levels asked for.
//
//   auto& bot = app.AddModule<AutoplayBot>(app, AutoplayOptions{.levels = 5});
//   app.Run();
//   std::puts(AutoplayBot::ResultJson(bot.Result(app)).c_str());
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/app.h"
#include "engine/core/random.h"
#include "engine/ui/ui_test_driver.h"
#include "game/autoplay/mode_route.h"
#include "game/autoplay/soak_meter.h"
#include "game/autoplay/spend_route.h"
#include "game/bus/game_state.h"

namespace tt {

enum class AutoplayPolicy { Right, Wrong, Random, Ads };

// "right", "wrong", "random", "ads"; none for another word.
std::optional<AutoplayPolicy> ParseAutoplayPolicy(const std::string& text);

struct AutoplayOptions {
  int levels = 1;
  AutoplayPolicy policy = AutoplayPolicy::Right;
  uint64_t seed = 0;
  // Game seconds without any change of state or a tap before the bot gives up as stuck.
  double stallSeconds = 120;
  // Frames to leave between two taps, so a screen can answer the first.
  int tapGap = 12;
  AutoplayMode mode = AutoplayMode::Story;  // the levels the bot plays (and counts)
  // False for a bot switched on inside a running game: at the end (or stuck) it only stops playing.
  bool quitAtEnd = true;
  bool spend = false;  // after each win: the shop, then the wheel's free spin
  int reportEvery = 0;  // a progress line (pace, memory) every this many levels; 0: none
};

struct AutoplayResult {
  int levels = 0;  // won + lost
  int won = 0;
  int lost = 0;
  int level = 0;   // as the save holds them
  int coins = 0;
  double seconds = 0;
  int inter = 0;      // interstitials and rewarded videos shown this run
  int rewarded = 0;
  bool finished = false;
  std::string error;  // why the bot stopped early; empty when it played every level
  ModeSummary mode;
  int items = 0;  // shop items bought, opened or put up (--spend)
  int spins = 0;  // wheel spins (--spend)
};

class AutoplayBot : public AppModule {
 public:
  // Widget paths the bot taps.
  static constexpr const char* kConsentAllow = "ConsentCanvas/GDPRConsent/Card/BtnAllow";
  static constexpr const char* kPopupCancel = "UIRoot/PopupMes/Window/Buttons/BtnCancel";
  static constexpr const char* kPopupConfirm = "UIRoot/PopupMes/Window/Buttons/BtnConfirm";
  static constexpr const char* kMainPlay = "GameCanvas/MainScreen/Bottom/BtnPlay";
  static constexpr const char* kInGamePlay = "GameCanvas/InGame/BtnPlay";
  static constexpr const char* kOptions = "GameCanvas/InGame/Options";
  static constexpr const char* kClaim = "GameCanvas/GameOver/Win/Card/BtnClaim";
  static constexpr const char* kContinue = "GameCanvas/GameOver/Win/Card/BtnContinue";
  static constexpr const char* kRestart = "GameCanvas/GameOver/Lose/Card/BtnRestart";
  static constexpr const char* kOfferNoThanks = "GameCanvas/GameOver/Offer/Card/BtnNoThanks";
  static constexpr const char* kDopOfferNoThanks = "GameCanvas/GameOver/DOPOffer/Card/BtnNoThanks";
  static constexpr const char* kResultShop = "GameCanvas/GameOver/Win/BtnShop";
  static constexpr const char* kShopBack = "GameCanvas/Shop/Card/BtnBack";
  static constexpr const char* kAdClose = "TestAdCanvas/TestAd/Card/BtnClose";

  AutoplayBot(App& app, AutoplayOptions options);
  ~AutoplayBot() override;

  void EndFrame(App& app) override;

  bool finished() const { return _result.finished || !_result.error.empty(); }
  // Pauses or resumes the taps; resuming a bot that stopped (stuck) lets it try again.
  void SetEnabled(bool on);
  bool enabled() const { return _enabled; }
  // The counts so far, with the level and coins read back from the save file.
  AutoplayResult Result(App& app) const;
  static std::string ResultJson(const AutoplayResult& result);

 private:
  void Attach();
  void OnState(GameState current, GameState last);
  bool Decide();
  bool PlayOptions();
  bool HandleWin();
  void Finish(App& app);
  void Stall(App& app, const std::string& why);

  App& _app;
  AutoplayOptions _options;
  UITestDriver _driver;
  ModeRoute _route;
  SpendRoute _spend{_driver};
  SoakMeter _meter{_options.reportEvery};
  RandomSource _random;
  AutoplayResult _result;
  std::chrono::steady_clock::time_point _start;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  bool _attached = false;
  bool _enabled = true;
  int64_t _nextTapFrame = 0;
  double _lastProgress = 0;  // unscaled game time of the last state change or tap
  GameState _state = GameState::None;
  int _levelsDone = 0;
  // The ad option or a video claim tried on this level (the network may have no video to show).
  bool _triedAdOption = false;
  bool _triedVideoClaim = false;
  int64_t _resultShownFrame = -1;
};

}  // namespace tt
