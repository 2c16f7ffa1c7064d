/*
 * Plays the game by tapping its on-screen controls until a set number of levels is done, and
 * gathers the outcome as a result that can be written as JSON. EndFrame drives it: it attaches to
 * the state manager, checks for a stall and for the end of the run, then lets Decide try a tap.
 * State changes arrive separately through OnState, which counts wins and losses, restarts the
 * stall clock and resets the once-per-level attempts. Decide reads the state kept there, hands
 * some of the work to the route and spending helpers, and answers through PlayOptions or
 * HandleWin.
 */
#include "game/autoplay/autoplay_bot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/sdk/ads/ad_sdk.h"
#include "engine/sdk/ads/test_ad_overlay.h"
#include "engine/ui/button.h"
#include "game/ads/ads_manager.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/game_data.h"
#include "game/data/game_data_codec.h"
#include "game/levels/option_button.h"
#include "game/screens/ui_game_over.h"
#include "game/util/file_extend.h"

namespace tt {

namespace {

constexpr const char* kTag = "[Autoplay] ";

std::string PathOf(const GameObject* obj) {
  std::string path = obj->name();
  for (const Transform* t = obj->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
  return path;
}

}  // namespace

std::optional<AutoplayPolicy> ParseAutoplayPolicy(const std::string& text) {
  if (text == "right") return AutoplayPolicy::Right;
  if (text == "wrong") return AutoplayPolicy::Wrong;
  if (text == "random") return AutoplayPolicy::Random;
  if (text == "ads") return AutoplayPolicy::Ads;
  return std::nullopt;
}

AutoplayBot::AutoplayBot(App& app, AutoplayOptions options)
    : _app(app),
      _options(options),
      _driver(app),
      _route(app, _driver, options.mode, [this](const std::string& why) { Stall(_app, why); }),
      _random(options.seed),
      _start(std::chrono::steady_clock::now()) {}

AutoplayBot::~AutoplayBot() { *_alive = false; }

// Does nothing until the state manager exists, so EndFrame calls it again each frame; the flag
// keeps the subscription to one.
void AutoplayBot::Attach() {
  if (_attached || !GameStateManager::instance()) return;
  _attached = true;
  // The subscription can outlast the bot, so the handler tests this weak reference before it
  // touches the bot.
  std::weak_ptr<bool> alive = _alive;
  GameStateManager::OnStateChanged().Subscribe([this, alive](GameState current, GameState last, const EventParam&) {
    if (!alive.expired()) OnState(current, last);
  });
  _state = GameStateManager::CurrentState();
  _lastProgress = _app.time().unscaledTime;  // attached mid-game, the stall clock starts now
}

// Turning the bot on restarts the stall clock, so time spent switched off is not taken for a
// stall. Turning it on twice changes nothing.
void AutoplayBot::SetEnabled(bool on) {
  if (on && !_enabled) {
    _result.error.clear();
    _lastProgress = _app.time().unscaledTime;
    _nextTapFrame = 0;
  }
  _enabled = on;
}

void AutoplayBot::OnState(GameState current, GameState) {
  // A change requested inside another's notification reaches us first: keep the state in force.
  _state = GameStateManager::CurrentState();
  _lastProgress = _app.time().unscaledTime;
  Log::Info(std::string(kTag) + "frame " + std::to_string(_app.time().frameCount) + ": " + std::string(EnumName(current)));
  switch (current) {
    case GameState::Complete:
      ++_result.won;
      if (_options.spend) _spend.OnWin();
      if (_route.LevelCounts()) ++_levelsDone;
      _meter.LevelDone(_app, _levelsDone, _route.LevelCounts());
      _resultShownFrame = _app.time().frameCount;
      break;
    case GameState::GameOver:
      ++_result.lost;
      if (_route.LevelCounts()) ++_levelsDone;
      _meter.LevelDone(_app, _levelsDone, _route.LevelCounts());
      _resultShownFrame = _app.time().frameCount;
      break;
    case GameState::Init:
      _triedAdOption = false;
      _triedVideoClaim = false;
      break;
    default: break;
  }
  // Counts results shown, while _levelsDone counts those the route accepts. Three wins of which
  // the route counts two give levels 3 and _levelsDone 2, and the run's length is judged by the
  // latter.
  _result.levels = _result.won + _result.lost;
}

// The order matters: a stall is reported before the end of the run is considered, and both come
// before the tap gap. A successful decision at frame 100 with a gap of 10 makes the next one
// possible at frame 110. A decision that taps nothing leaves the stall clock running, so waiting
// too long on one screen ends as a stall.
void AutoplayBot::EndFrame(App& app) {
  if (finished() || !_enabled) return;
  Attach();
  if (!_attached) return;
  const double now = app.time().unscaledTime;
  if (now - _lastProgress > _options.stallSeconds) {
    Stall(app, "nothing happened for " + std::to_string(static_cast<int>(_options.stallSeconds)) + " s in state " +
                   std::string(EnumName(_state)));
    return;
  }
  // The last level's result is in: a loss ends the run at once, a win once its coins are claimed.
  if (_levelsDone >= _options.levels && _state != GameState::Complete && !_spend.busy()) {
    Finish(app);
    return;
  }
  if (app.time().frameCount < _nextTapFrame) return;
  if (Decide()) {
    _nextTapFrame = app.time().frameCount + _options.tapGap;
    _lastProgress = now;
  }
}

// The first match wins and ends the call, so the order is the priority. True means the bot acted;
// false lets EndFrame try again next frame.
bool AutoplayBot::Decide() {
  // A full-screen ad covers everything: close it once it allows, a rewarded one only after its reward.
  if (sdk::TestAdOverlay* ad = sdk::AdSdk::Current().overlay()) {
    const bool watched = ad->spec().format != sdk::AdFormat::Rewarded || ad->rewardEarned();
    return watched && _driver.TapIfTappable(kAdClose);
  }
  // Popups first: they cover whatever is under them.
  if (_driver.TapIfTappable(kConsentAllow)) return true;
  // A popup whose cancel button reads "Later" is put off; other popups fall through to their
  // confirm button.
  if (_driver.IsTappable(kPopupCancel) && _driver.GetText(kPopupCancel) == "Later") return _driver.TapIfTappable(kPopupCancel);
  if (_driver.TapIfTappable(kPopupConfirm)) return true;
  // In a state the spending helper owns, its answer is final, even when false. Elsewhere it gets
  // the first try and the usual play follows if it declines.
  if (_options.spend && _spend.Owns(_state)) return _spend.Decide(_state);
  if (_options.spend && _spend.Decide(_state)) return true;

  switch (_state) {
    case GameState::Idle: return _route.AtHome();
    // A next level and a retry are played in the state that loaded them.
    case GameState::Ready:
    case GameState::Play:
    case GameState::Next:
    case GameState::Restart: return _route.InLevel() || _driver.TapIfTappable(kInGamePlay) || PlayOptions();
    case GameState::Pause: return _route.InPause();
    case GameState::Complete: return HandleWin();
    // The shop tutorial leads here after a win; the bot does not shop, it goes back to play.
    case GameState::InShop: return _spend.TapShopHint() || _driver.TapIfTappable(kShopBack);
    case GameState::GameOver:
      // After the last level no retry is tapped, since that would start one more level while
      // spending is still busy.
      if (_levelsDone >= _options.levels) return false;
      return _driver.TapIfTappable(kRestart);
    default: return false;
  }
}

// Collects the answers that can be tapped now, in row order, then picks by policy. With a wrong
// answer, a right one and a right one behind an ad, Right takes the second, Wrong the first, and
// Ads the third, then the second on its next try.
bool AutoplayBot::PlayOptions() {
  GameObject* row = _driver.Find(kOptions);
  if (!row) return false;
  struct Choice {
    std::string path;
    bool right;
    bool ad;
  };
  std::vector<Choice> choices;
  for (int i = 0; i < row->transform()->childCount(); ++i) {
    GameObject* go = row->transform()->GetChild(i)->gameObject();
    auto* option = go->GetComponent<OptionButton>();
    auto* button = go->GetComponent<Button>();
    if (!option || !button || !go->activeInHierarchy() || !button->interactable()) continue;
    const std::string path = PathOf(go);
    if (!_driver.IsTappable(path)) continue;
    choices.push_back({path, option->optionStage, option->adsChoice});
  }
  if (choices.empty()) return false;

  auto pick = [&](auto&& wanted) -> const Choice* {
    for (const Choice& c : choices)
      if (wanted(c)) return &c;
    return nullptr;
  };
  const Choice* chosen = nullptr;
  switch (_options.policy) {
    case AutoplayPolicy::Right: chosen = pick([](const Choice& c) { return c.right && !c.ad; }); break;
    case AutoplayPolicy::Wrong: chosen = pick([](const Choice& c) { return !c.right && !c.ad; }); break;
    case AutoplayPolicy::Random: chosen = &choices[static_cast<size_t>(_random.Range(0, static_cast<int>(choices.size())))]; break;
    case AutoplayPolicy::Ads:
      // The ad option once per step try; when no video came, the right answer.
      if (!_triedAdOption) chosen = pick([](const Choice& c) { return c.ad; });
      // Marked as tried only when an ad option was found, so a row without one does not use up the
      // attempt.
      if (chosen) _triedAdOption = true;
      else chosen = pick([](const Choice& c) { return c.right && !c.ad; });
      break;
  }
  // A step without the wanted kind of answer: the first one there is.
  if (!chosen) chosen = &choices.front();
  _driver.Tap(chosen->path);
  return true;
}

// Offers are declined first, as they come before the claim. With the video image showing, the
// claim is tapped once and only under the Ads policy; a second pass, or another policy, goes on to
// the continue button. Without the image the claim is tapped whenever it can be.
bool AutoplayBot::HandleWin() {
  if (_driver.TapIfTappable(kOfferNoThanks) || _driver.TapIfTappable(kDopOfferNoThanks)) return true;
  UIGameOver* screen = UIGameOver::instance();
  const bool byVideo = screen && screen->adsImage && screen->adsImage->activeInHierarchy();
  const bool videoWanted = _options.policy == AutoplayPolicy::Ads;
  if (!byVideo || (videoWanted && !_triedVideoClaim)) {
    if (_driver.TapIfTappable(kClaim)) {
      if (byVideo) _triedVideoClaim = true;
      return true;
    }
  }
  // The plain coins: the continue button shows after a short delay. While the shop tutorial dims
  // the result, the shop button is the only way on.
  return _driver.TapIfTappable(kContinue) || _driver.TapIfTappable(kResultShop);
}

void AutoplayBot::Finish(App& app) {
  _result.finished = true;
  Log::Info(std::string(kTag) + "played " + std::to_string(_result.levels) + " levels");
  if (_options.quitAtEnd) app.Quit(0);
}

void AutoplayBot::Stall(App& app, const std::string& why) {
  _result.error = why;
  Log::Error(std::string(kTag) + "stuck: " + why);
  if (_options.quitAtEnd) app.Quit(1);
}

AutoplayResult AutoplayBot::Result(App&) const {
  AutoplayResult r = _result;
  r.inter = AdsManager::totalInterSuccess();
  r.rewarded = AdsManager::totalRewardSuccess();
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
  // Level and coins come from the save file, not from the running game; without a saved user they
  // keep their initial values.
  std::unique_ptr<GameData> saved = FileExtend::LoadData<GameData>(DataManager::kFileName);
  if (saved && saved->user) {
    r.level = saved->user->level;
    r.coins = saved->user->coin;
  }
  r.mode = _route.Summary(saved ? saved->user.get() : nullptr, _levelsDone);
  r.items = _spend.items();
  r.spins = _spend.spins();
  return r;
}

std::string AutoplayBot::ResultJson(const AutoplayResult& r) {
  nlohmann::ordered_json j;
  j["levels"] = r.levels;
  j["won"] = r.won;
  j["lost"] = r.lost;
  j["level"] = r.level;
  j["coins"] = r.coins;
  j["inter"] = r.inter;
  j["rewarded"] = r.rewarded;
  // Rounded to milliseconds: 12.34567 becomes 12346 after scaling and rounding, then 12.346.
  j["seconds"] = std::round(r.seconds * 1000) / 1000;
  j["items"] = r.items;
  j["spins"] = r.spins;
  AddModeSummary(j, r.mode);
  if (!r.error.empty()) j["error"] = r.error;
  return j.dump();
}

}  // namespace tt
