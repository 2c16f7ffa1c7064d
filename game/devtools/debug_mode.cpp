#include "game/devtools/debug_mode.h"

#include <cstdio>
#include <exception>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/sequence.h"
#include "engine/core/stored_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/data/data_manager.h"
#include "game/data/user_data.h"
#include "game/devtools/dev_files.h"
#include "game/ui/theme.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_toast.h"
#include "game/util/date_time_converter.h"

namespace tt {

namespace {

struct DebugStatics {
  DebugMode* instance = nullptr;
  bool isDebugMode = false;
  bool isAuto = false;
  std::vector<std::string> events;  // newest first
  Event<bool> onChanged;
  Event<bool> onAutoChanged;
};
DebugStatics& S() { return App::Current().Statics<DebugStatics>(); }

// Set while the panel writes its own line to the developer log, so the mirror does not take it twice.
thread_local bool tWritingOwnLine = false;

constexpr float kBarWidth = 340;
// Below the screens' top rows (the coin bar, the level badge, the main screen's corner buttons).
constexpr float kTop = 660;
constexpr float kRow = 72;
constexpr float kGap = 10;
constexpr float kPad = 16;
constexpr int kFont = 28;
constexpr Color kBarColor{0.10f, 0.06f, 0.20f, 0.82f};
constexpr Color kLogColor{0.05f, 0.03f, 0.10f, 0.72f};

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

Text* SmallLabel(const std::string& name, Transform* parent, const std::string& text, TextAnchor anchor) {
  Text* t = UIBuilder::Label(name, parent, text, kFont, Theme::OnColor, anchor, true);
  t->raycastTarget = false;
  return t;
}

RectTransform* Row(const std::string& name, Transform* parent, float y) {
  RectTransform* rt = UIBuilder::CreateRect(name, parent, {kBarWidth - 2 * kPad, kRow});
  UIBuilder::Place(rt, {0.5f, 1}, {0.5f, 1}, {0, -y});
  return rt;
}

// A caption on the left of a row and a switch on its right.
Toggle* SwitchRow(const std::string& name, Transform* parent, float y, const std::string& caption) {
  RectTransform* row = Row(name, parent, y);
  RectTransform* capRt = UIBuilder::CreateStretched("Caption", row, 0, 150, 0, 0);
  SmallLabel("Text", capRt, caption, TextAnchor::MiddleLeft);
  Toggle* t = UIBuilder::Switch("Toggle", row, false, Theme::Green);
  UIBuilder::Place(static_cast<RectTransform*>(t->transform()), {1, 0.5f}, {1, 0.5f}, {0, 0});
  t->transform()->SetLocalScale({0.8f, 0.8f, 1});
  return t;
}

}  // namespace

DebugMode* DebugMode::instance() { return S().instance; }
bool DebugMode::IsDebugMode() { return S().isDebugMode; }
bool DebugMode::IsAuto() { return S().isAuto; }
Event<bool>& DebugMode::OnDebugModeChanged() { return S().onChanged; }
Event<bool>& DebugMode::OnAutoChanged() { return S().onAutoChanged; }
const std::vector<std::string>& DebugMode::events() { return S().events; }

DebugMode* DebugMode::Create(Transform& canvas, Button* hiddenButton) {
  RectTransform* root = UIBuilder::CreateStretched("DebugMode", &canvas);
  GameObject* go = root->gameObject();
  // Filled in before it wakes, so the stored flag finds its controls.
  go->SetActive(false);
  auto* panel = go->AddComponent<DebugMode>();
  panel->buttonDebugModeButton = hiddenButton;

  // The log: over the middle of the screen, letting every touch through to the game under it.
  // Left of the bar, so neither hides the other.
  RectTransform* logRt = UIBuilder::CreateStretched("LogPanel", root, 24, kBarWidth + 36, kTop, 560);
  auto* logBg = logRt->gameObject()->AddComponent<Image>();
  logBg->shape = ImageShape::RoundedRect;
  logBg->cornerRadius = Theme::RadiusChip;
  logBg->color = kLogColor;
  logBg->raycastTarget = false;
  RectTransform* logTextRt = UIBuilder::CreateStretched("Text", logRt, 20, 20, 16, 16);
  Text* log = UIBuilder::Label("Text", logTextRt, "", 24, Theme::OnColor, TextAnchor::UpperLeft, false);
  static_cast<RectTransform*>(log->transform())->Stretch();
  log->resizeTextForBestFit = false;
  log->horizontalOverflow = HorizontalWrapMode::Wrap;
  log->verticalOverflow = VerticalWrapMode::Truncate;
  log->raycastTarget = false;
  logRt->gameObject()->SetActive(false);
  panel->logPanel = logRt->gameObject();
  panel->textLog = log;

  // The bar at the right edge: the flag, the streaks and the tools.
  auto* bar = UIBuilder::RoundedImage("Bar", root, {kBarWidth, 100}, kBarColor, Theme::RadiusChip);
  UIBuilder::Place(static_cast<RectTransform*>(bar->transform()), {1, 1}, {1, 1}, {-12, -kTop});
  float y = kPad;
  panel->debugModeToggle = SwitchRow("Title", bar->transform(), y, "DEBUG  +");
  // A tap on the title folds the tools away, so the bar covers less of the game.
  if (Transform* cap = bar->transform()->Find("Title/Caption")) {
    auto* hit = cap->gameObject()->AddComponent<Image>();
    hit->color = Color::Clear();
    auto* fold = cap->gameObject()->AddComponent<Button>();
    fold->transition = Transition::None;
    fold->onClick.AddListener(panel, [panel] { panel->SetFolded(!panel->folded()); });
  }
  y += kRow + kGap;
  RectTransform* wl = Row("WinLose", bar->transform(), y);
  panel->textWinLose = SmallLabel("Text", wl, "WS:0  LS:0", TextAnchor::MiddleLeft);
  y += kRow + kGap;
  RectTransform* tools = UIBuilder::CreateRect("Tools", bar->transform(), {kBarWidth, 0});
  UIBuilder::Place(tools, {0.5f, 1}, {0.5f, 1}, {0, -y});
  panel->showLogPanelToggle = SwitchRow("Log", tools, 0, "Log");
  panel->_toolsHeight = kRow + kGap;
  panel->_tools = tools;
  panel->_bar = static_cast<RectTransform*>(bar->transform());
  panel->sendDebugButton = panel->AddToolButton("BtnSend", "Send log", nullptr);
  Button* autoBtn = panel->AddToolButton("BtnAuto", "Auto: OFF", nullptr);
  panel->textAuto = UIBuilder::ButtonLabel(autoBtn);
  autoBtn->onClick.AddListener(panel, [panel] { panel->SwitchAutoPlay(); });
  panel->debugGroup = {bar->gameObject()};
  bar->gameObject()->SetActive(false);

  go->SetActive(true);
  return panel;
}

Button* DebugMode::AddToolButton(const std::string& name, const std::string& label, std::function<void()> onClick) {
  Transform* tools = _tools.get();
  RectTransform* bar = _bar.get();
  if (!tools || !bar) return nullptr;
  Button* b = UIBuilder::PillButton(name, tools, label, Theme::Blue, {kBarWidth - 2 * kPad, kRow});
  UIBuilder::Place(b->rectTransform(), {0.5f, 1}, {0.5f, 1}, {0, -_toolsHeight});
  if (Text* t = UIBuilder::ButtonLabel(b)) {
    t->fontSize = kFont;
    t->resizeTextMaxSize = kFont;
  }
  if (onClick) b->onClick.AddListener(this, std::move(onClick));
  _toolsHeight += kRow + kGap;
  SetFolded(_folded);
  return b;
}

void DebugMode::SetFolded(bool folded) {
  _folded = folded;
  if (Transform* tools = _tools.get()) tools->gameObject()->SetActive(!folded);
  Transform* cap = _bar ? _bar->transform()->Find("Title/Caption/Text") : nullptr;
  if (Text* caption = cap ? cap->gameObject()->GetComponent<Text>() : nullptr) caption->text = folded ? "DEBUG  +" : "DEBUG  -";
  // The bar is as tall as what it shows.
  const float top = kPad + 2 * (kRow + kGap);
  if (RectTransform* bar = _bar.get()) bar->SetSizeDelta({kBarWidth, top + (folded ? 0 : _toolsHeight) - kGap + kPad});
}

void DebugMode::Awake() {
  S().instance = this;
  if (Toggle* t = showLogPanelToggle.get())
    t->onValueChanged.AddListener(this, [this](bool on) { ShowLogPanel(on); });
  else tt::Log::Warning("[UILog] showLogPanel is NULL");
  if (Button* b = sendDebugButton.get()) b->onClick.AddListener(this, [this] { SendDebugMode(); });
  else tt::Log::Warning("[UILog] sendDebugButton is NULL");
  if (Button* b = buttonDebugModeButton.get()) b->onClick.AddListener(this, [this] { ShowDebugMode(); });
  else tt::Log::Warning("[UILog] buttonDebugModeButton is NULL");
  if (Toggle* t = debugModeToggle.get()) {
    SetIsDebugMode(PlayerPrefs::GetInt(gameObject()->name(), 0) == 1);
    t->onValueChanged.AddListener(this, [this](bool on) { DebugChanged(on); });
  }

  // The game's developer log feeds the panel: its lines may come from any thread, so they wait
  // for the next frame here.
  std::weak_ptr<Mirrored> inbox = _mirrored;
  _logListener = App::Current().logger().AddListener([inbox](const LogLine& line) {
    if (tWritingOwnLine || line.level < LogLevel::Info) return;
    if (auto box = inbox.lock()) {
      std::lock_guard lock(box->mutex);
      box->lines.emplace_back(line.text, line.level == LogLevel::Error);
    }
  });
}

void DebugMode::Start() {
  // Told again a frame later, once everything has started: some hide their debug controls when
  // they start (the UI manager's screenshot button), after the stored flag was first applied.
  StartSequence([]() -> Sequence {
    co_await WaitFrame{};
    if (IsDebugMode()) S().onChanged.Raise(true);
  }());
}

void DebugMode::OnDestroy() {
  if (_logListener >= 0) App::Current().logger().RemoveListener(_logListener);
  _logListener = -1;
  if (S().instance == this) S().instance = nullptr;
}

void DebugMode::Update() { DrainMirrored(); }

void DebugMode::DrainMirrored() {
  std::vector<std::pair<std::string, bool>> lines;
  {
    std::lock_guard lock(_mirrored->mutex);
    lines.swap(_mirrored->lines);
  }
  for (auto& [text, isError] : lines) Insert(text, isError);
  // The shown text is rebuilt only while the log is on screen; opening it fills it.
  GameObject* panel = logPanel.get();
  if (!lines.empty() && panel && panel->activeInHierarchy()) SetLog(false);
}

// ---- the flag

void DebugMode::SetIsDebugMode(bool on) {
  S().isDebugMode = on;
  S().onChanged.Raise(on);
  if (DebugMode* p = instance()) p->ApplyFlag(on);
}

void DebugMode::ApplyFlag(bool on) {
  (on ? debugModeIsOnEvent : debugModeIsOffEvent).Invoke();
  if (Toggle* t = debugModeToggle.get()) {
    t->SetIsOnWithoutNotify(on);
    t->gameObject()->SetActive(on);
  }
  for (auto& obj : debugGroup)
    if (GameObject* g = obj.get()) g->SetActive(on);
  // Written only when it changes: the start applies the stored value without saving it again.
  if (PlayerPrefs::GetInt(gameObject()->name(), 0) != (on ? 1 : 0)) {
    PlayerPrefs::SetInt(gameObject()->name(), on ? 1 : 0);
    PlayerPrefs::Save();
  }
}

void DebugMode::DebugChanged(bool isOn) { SetIsDebugMode(isOn); }

void DebugMode::ShowDebugMode() {
  ++showDebugModeCount;
  if (showDebugModeCount <= kTapsToShow) return;
  UIToast::ShowLoading("Debug mode is show!", 3);
  SetIsDebugMode(true);
  SetFolded(false);
  UpdateWinLose();
}

void DebugMode::UpdateWinLose() {
  DebugMode* p = instance();
  Text* text = p ? p->textWinLose.get() : nullptr;
  if (!text) return;
  const UserData* u = DataManager::UserData();
  const int ws = u ? u->WinStreak() : 0;
  const int ls = u ? u->LoseStreak() : 0;
  text->text = "WS:" + std::to_string(ws) + "  LS:" + std::to_string(ls);
}

// ---- the log

std::string DebugMode::FormatTime(const DateTime& t) {
  const int h24 = t.Hour();
  const int h12 = h24 % 12 == 0 ? 12 : h24 % 12;
  return Two(h12) + ":" + Two(t.Minute()) + ":" + Two(t.Second()) + (h24 < 12 ? " AM" : " PM");
}

void DebugMode::Insert(const std::string& text, bool isError) {
  auto& events = S().events;
  const std::string time = FormatTime(DateTime::Now());
  // One line makes room for the next entry; an error's separators are extra.
  if (events.size() >= static_cast<size_t>(std::max(0, eventsDebugShow)) && !events.empty()) events.pop_back();
  if (isError) {
    events.insert(events.begin(), kSeparator);
    events.insert(events.begin(), time + " - [ERROR] - " + text + "\n");
    events.insert(events.begin(), kSeparator);
  } else {
    events.insert(events.begin(), time + " - " + text + "\n");
  }
  // Errors alone would grow the log for as long as the game runs.
  if (events.size() > kMostLines) events.resize(kMostLines);
}

void DebugMode::Log(const std::string& log, bool isError) {
  try {
    {
      tWritingOwnLine = true;
      struct Reset {
        ~Reset() { tWritingOwnLine = false; }
      } reset;
      if (isError) tt::Log::Error(log);
      else tt::Log::Info(log);
    }
    DebugMode* p = instance();
    if (!p) return;
    p->Insert(log, isError);
    SetLog(false);
  } catch (const std::exception& e) {
    tt::Log::Error(std::string("[UILog] : ") + e.what());
  }
}

std::string DebugMode::LogText() {
  std::string all;
  for (const std::string& line : S().events) all += line;
  return all;
}

void DebugMode::SetLog(bool clear) {
  DebugMode* p = instance();
  Text* text = p ? p->textLog.get() : nullptr;
  if (clear) {
    S().events.clear();
    if (text) text->text.clear();
    return;
  }
  if (text) text->text = LogText();
}

void DebugMode::ShowLogPanel(bool isOn) {
  if (GameObject* panel = logPanel.get()) panel->SetActive(isOn);
  if (isOn) SetLog(false);
  else SetLog(true);
}

void DebugMode::SendDebugMode() {
  const std::string text = LogText();
  UIManager::Share("LogData", "LogData", text, "", "image/png", "");
  // This platform has no share sheet: the log is also kept as a file beside the save.
  const auto folder = App::Current().dataDir();
  std::string why;
  if (WriteDevFile(folder, "LogData.txt", text.data(), text.size(), &why)) {
    tt::Log::Info("[UILog] log written to " + (folder / "LogData.txt").string());
    UIToast::ShowNotice("Log saved: LogData.txt");
  } else {
    tt::Log::Error("[UILog] could not write the log: " + why);
  }
}

void DebugMode::SwitchAutoPlay() {
  S().isAuto = !S().isAuto;
  const bool on = S().isAuto;
  UIToast::ShowNotice(std::string("Auto play is turned ") + (on ? "ON" : "OFF") + "!");
  if (Text* t = textAuto.get()) t->text = on ? "Auto: ON" : "Auto: OFF";
  S().onAutoChanged.Raise(on);
}

}  // namespace tt
