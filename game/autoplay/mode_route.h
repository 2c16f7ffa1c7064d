#pragma once
// The autoplay bot's way into a play mode and through it. At home it taps the mode's button on
// the main screen (the play button while that one is still locked, so the story progress opens
// it), then the level to play in the mode's list: the drag frontier, or the current level of the
// first unfinished premium story, unlocked by its video when it must be. A drag level is played
// with a finger: a press on the draggable, a move in steps, a release, all through the input
// injector. A story level that is not the mode's, met once the mode is open, is left through the
// pause to go home.
//
//   ModeRoute route(app, driver, AutoplayMode::Drag, [](const std::string& why) { ... });
//   case GameState::Idle: return route.AtHome();
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace tt {

class App;
class DOPDragLevel;
class UITestDriver;
struct UserData;

enum class AutoplayMode { Story, Drag, Premium };

// "story", "drag", "premium"; none for another word.
std::optional<AutoplayMode> ParseAutoplayMode(const std::string& text);
const char* AutoplayModeName(AutoplayMode mode);

// What a run did in its mode, for the summary line.
struct ModeSummary {
  AutoplayMode mode = AutoplayMode::Story;
  int levels = 0;                   // levels of the mode played to their end
  int dopLevel = 0;                 // the drag frontier, as saved
  std::array<int, 5> premiumLevels{};  // each story's progress, as saved
};
// Adds "mode" (and, outside the story mode, the mode's own progress) to the summary.
void AddModeSummary(nlohmann::ordered_json& j, const ModeSummary& s);

class ModeRoute {
 public:
  static constexpr const char* kMainDrag = "GameCanvas/MainScreen/Modes/BtnNewAdventure";
  static constexpr const char* kMainPremium = "GameCanvas/MainScreen/Modes/BtnPremium";
  static constexpr const char* kMainPlay = "GameCanvas/MainScreen/Bottom/BtnPlay";
  static constexpr const char* kDopLevels = "GameCanvas/DOPLevelSelection/Card/Stages/DOPLevel_";
  static constexpr const char* kStories = "GameCanvas/PremiumStories/Card/Stories/Story_";
  static constexpr const char* kStoryLevels = "GameCanvas/PremiumStories/Levels/Card/Stages/";
  static constexpr const char* kPause = "GameCanvas/InGame/TopBar/BtnPause";
  static constexpr const char* kPauseHome = "GameCanvas/Pause/Card/BtnHome";
  // Tries before the route gives up on a story's video or on a drag that will not pass.
  static constexpr int kMaxUnlockTries = 4;
  static constexpr double kUnlockRetrySeconds = 2;
  static constexpr int kMaxDragTries = 6;

  using Stuck = std::function<void(const std::string& why)>;
  ModeRoute(App& app, UITestDriver& driver, AutoplayMode mode, Stuck onStuck);

  AutoplayMode mode() const { return _mode; }
  // At home (Idle): one tap on the way into the mode. False when nothing could be tapped yet.
  bool AtHome();
  // While a level is on screen: drags a drag level, or leaves a level outside the mode once the
  // mode is open. False when the level is the bot's usual business (answers, the play button).
  bool InLevel();
  // In the pause: home, when the route paused to leave the level.
  bool InPause();
  // Whether the level on screen (or just ended) belongs to the mode, so it counts for the run.
  bool LevelCounts() const;
  ModeSummary Summary(const UserData* saved, int levels) const;

  // The screen points of a drag that passes the level: from a point on the draggable to where
  // the release wins (onto the target, or far enough away on the side with room). attempt varies
  // the way away for a drag anywhere. None while the level has no draggable on screen.
  static std::optional<std::pair<Vec2, Vec2>> DragPoints(const DOPDragLevel& level, int attempt);

 private:
  bool ModeOpen() const;
  bool InMode() const;
  bool DragHome();
  bool PremiumHome();
  bool Drag();

  App& _app;
  UITestDriver& _driver;
  AutoplayMode _mode;
  Stuck _onStuck;
  bool _leaving = false;     // paused to go home
  int64_t _dragDoneFrame = -1;  // the frame by which the drag in flight has been delivered
  int _dragTries = 0;
  WeakRef<DOPDragLevel> _dragLevel;  // the level the tries were counted on
  int _unlockStory = -1;
  int _unlockTries = 0;
  double _nextUnlockTry = 0;  // unscaled game time
};

}  // namespace tt
