#include "game/devtools/dev_tools.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/ads/ads_manager.h"
#include "game/autoplay/autoplay_bot.h"
#include "game/data/data_hooks.h"
#include "game/data/data_manager.h"
#include "game/devtools/camera_take_screen_shot1.h"
#include "game/devtools/debug_mode.h"
#include "game/flow/first_scene.h"
#include "game/screens/ui_level_selection.h"
#include "game/screens/ui_main_screen.h"
#include "game/screens/ui_special_level_selection.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_toast.h"

namespace tt {

namespace {

// The main screen's level badge answers taps, without any look of a button.
Button* HiddenButton() {
  UIMainScreen* main = UIMainScreen::Instance();
  Transform* badge = main ? main->transform()->Find("Top/LevelBadge") : nullptr;
  if (!badge) return nullptr;
  if (auto* img = badge->gameObject()->GetComponent<Image>()) img->raycastTarget = true;
  auto* b = badge->gameObject()->AddComponent<Button>();
  b->transition = Transition::None;
  return b;
}

// Inside a running game the bot plays until it is switched off; it is added between frames, never
// while the App walks its modules.
void ApplyAutoPlay(bool on) {
  App& app = App::Current();
  if (auto* bot = app.GetModule<AutoplayBot>()) {
    bot->SetEnabled(on);
    return;
  }
  if (!on) return;
  AutoplayOptions options;
  options.levels = 100000;
  options.seed = app.config().seed;
  options.quitAtEnd = false;
  options.tapGap = app.config().headless ? 12 : 45;  // in a window, at a pace a person can follow
  app.AddModule<AutoplayBot>(app, options);
  Log::Info("[Autoplay] switched on from the debug panel");
}

// Taken once the frame is over, so the tap that asked for it is not in the middle of the UI's pass.
Sequence ShootAfterTheFrame(CameraTakeScreenShot1* shot) {
  co_await WaitEndOfFrame{};
  shot->SaveOneScreenshot();
}

void SaveProgress(const char* what) {
  DataManager::Save(false);
  UIToast::ShowNotice(what);
}

}  // namespace

void RegisterDevTools(App& app) { AddFirstSceneBuilder(app, BuildDevTools); }

void BuildDevTools() {
  GameObject* canvas = UIBuilder::CreateCanvas("DebugCanvas", kDebugCanvasOrder);
  // Beside the panel's canvas, which it leaves out of the pictures.
  auto* shot = GameObject::Create("ScreenShot")->AddComponent<CameraTakeScreenShot1>();
  // The space key writes files: only while the developer has the panel on.
  shot->spaceKey = false;

  // Plugged before the panel reads the stored flag, so a start in debug mode reaches them all.
  DebugMode::OnDebugModeChanged().Subscribe([shot = WeakRef<CameraTakeScreenShot1>(shot)](bool on) {
    AdsManager::SetIsDebug(on);
    if (UIManager* ui = UIManager::instance()) ui->OnDebugModeChanged(on);
    if (CameraTakeScreenShot1* s = shot.get()) s->spaceKey = on;
  });
  DebugMode::OnAutoChanged().Subscribe([](bool on) {
    App::Current().PostToMainThread([on] { ApplyAutoPlay(on); });
  });
  DataHooks::Current().refreshStreakLine = [] { DebugMode::UpdateWinLose(); };

  DebugMode* panel = DebugMode::Create(*canvas->transform(), HiddenButton());
  panel->AddToolButton("BtnUnlockLevels", "Unlock levels", [] {
    if (UILevelSelection* s = UILevelSelection::Instance()) s->UnlockAllLevels();
    SaveProgress("Every level unlocked");
  });
  panel->AddToolButton("BtnUnlockStories", "Unlock stories", [] {
    if (UISpecialLevelSelection* s = UISpecialLevelSelection::Instance()) s->UnlockAllStory();
    SaveProgress("Every story unlocked");
  });
  // The UI manager's own screenshot button: it captures the screen and shares it, shown in debug mode.
  // It may not have woken yet while the scene is being built: found by its object.
  GameObject* root = GameObject::Find("UIRoot");
  if (UIManager* ui = root ? root->GetComponent<UIManager>() : UIManager::instance())
    ui->takeScreenshot = panel->AddToolButton("BtnShareShot", "Share shot", nullptr);
  shot->hideWhileCapturing = {canvas};
  panel->AddToolButton("BtnShot", "Store shot", [shot] { shot->StartSequence(ShootAfterTheFrame(shot)); });
  DebugMode::UpdateWinLose();
}

}  // namespace tt
