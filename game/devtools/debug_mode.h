#pragma once
// The hidden developer panel. Tapping an inconspicuous button (the main screen's level badge) more
// than kTapsToShow times switches a stored debug flag on; the flag shows the panel's controls,
// turns on the ad networks' verbose diagnostics and keeps an on-screen log of recent messages that
// can be shared as text. It also shows the win and lose streaks and switches the bot on and off.
//
// Object paths (under the canvas given to Create):
//   DebugMode/Bar                    the debug group (hidden while the flag is off)
//   DebugMode/Bar/Title/Toggle       the debug flag itself
//   DebugMode/Bar/WinLose            "WS:n  LS:m"
//   DebugMode/Bar/Tools/Log/Toggle   shows the log panel (hiding it clears the log)
//   DebugMode/Bar/Tools/BtnSend      shares the log
//   DebugMode/Bar/Tools/BtnAuto      the auto-play switch
//   DebugMode/LogPanel/Text          the on-screen log, newest first
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/ui_event.h"

namespace tt {

class Button;
class GameObject;
class RectTransform;
class Text;
class Toggle;
class Transform;
struct DateTime;

class DebugMode : public Component {
 public:
  using DebugModeChangedDelegate = std::function<void(bool)>;

  // Taps on the hidden button beyond this many switch the flag on.
  static constexpr int kTapsToShow = 6;
  // However many errors come in, the log never holds more lines than this.
  static constexpr size_t kMostLines = 400;
  static constexpr const char* kSeparator = "--------------------\n";
  static constexpr const char* datePatt = "hh:mm:ss tt";

  // ---- set with the component
  WeakRef<Toggle> debugModeToggle;
  WeakRef<Button> buttonDebugModeButton;
  UIEvent<> debugModeIsOnEvent;
  UIEvent<> debugModeIsOffEvent;
  std::vector<WeakRef<GameObject>> debugGroup;
  WeakRef<Button> sendDebugButton;
  WeakRef<Toggle> showLogPanelToggle;
  WeakRef<GameObject> logPanel;
  WeakRef<Text> textLog;
  WeakRef<Text> textWinLose;
  WeakRef<Text> textAuto;  // the auto-play button's caption
  int eventsDebugShow = 20;
  int showDebugModeCount = 0;

  // Builds the panel, its controls hidden, under canvas; hiddenButton is counted by ShowDebugMode.
  static DebugMode* Create(Transform& canvas, Button* hiddenButton);
  // The newest panel, or null.
  static DebugMode* instance();

  // ---- the flag
  static bool IsDebugMode();
  static void SetIsDebugMode(bool on);
  static Event<bool>& OnDebugModeChanged();
  static bool IsAuto();
  // Runs when IsAuto changes (the composition starts or pauses the bot here).
  static Event<bool>& OnAutoChanged();

  // ---- the log (main thread; lines of the developer log reach it from any thread by themselves)
  static void Log(const std::string& log, bool isError = false);
  static void LogError(const std::string& log) { Log(log, true); }
  static const std::vector<std::string>& events();
  static void SetLog(bool clear);
  // The log as one text, newest first (what is shown and shared).
  static std::string LogText();
  // "03:04:05 PM".
  static std::string FormatTime(const DateTime& t);

  static void UpdateWinLose();
  // Bound to the auto-play button.
  void SwitchAutoPlay();

  // A button at the end of the panel's tools (the developer actions of other screens).
  Button* AddToolButton(const std::string& name, const std::string& label, std::function<void()> onClick);
  // The tools folded away under the title (a tap on "DEBUG"), the flag and streaks still shown;
  // folded at the start, unfolded when the hidden button opens the panel.
  void SetFolded(bool folded);
  bool folded() const { return _folded; }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void ShowDebugMode();
  void ShowLogPanel(bool isOn);
  void SendDebugMode();
  void DebugChanged(bool isOn);
  void ApplyFlag(bool on);
  // The line rules of the log: the capacity check, then the entry (an error between separators).
  void Insert(const std::string& text, bool isError);
  // Lines of the developer log, from any thread, wait here for the next frame.
  void DrainMirrored();

  WeakRef<Transform> _tools;
  WeakRef<RectTransform> _bar;
  float _toolsHeight = 0;
  // Folded until the developer asks for the tools: a start in debug mode covers little of the game.
  bool _folded = true;
  int _logListener = -1;
  struct Mirrored {
    std::mutex mutex;
    std::vector<std::pair<std::string, bool>> lines;
  };
  std::shared_ptr<Mirrored> _mirrored = std::make_shared<Mirrored>();
};

}  // namespace tt
