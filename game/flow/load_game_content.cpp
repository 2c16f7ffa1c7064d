/*
 * Runs the way into a level as one sequence on the registered component. The static entry looks
 * that component up, and the sequence then works through static calls on other classes, so the
 * order of its steps is what holds it together: Ready goes out last, once the scene switch has
 * ended and SceneHelper's loaded flag is up.
 */
#include "game/flow/load_game_content.h"

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "game/bus/game_state_manager.h"
#include "game/flow/first_scene.h"
#include "game/flow/message_gs_ready.h"
#include "game/flow/scene_helper.h"
#include "game/flow/ui_load_game.h"
#include "game/ui/ui_toast.h"

namespace tt {

namespace {
struct LoadGameContentStatics {
  WeakRef<LoadGameContent> instance;
};
LoadGameContentStatics& S() { return App::Current().Statics<LoadGameContentStatics>(); }
}  // namespace

LoadGameContent* LoadGameContent::instance() { return S().instance.get(); }
void LoadGameContent::Awake() { S().instance = this; }
void LoadGameContent::OnDestroy() {
  if (S().instance.get() == this) S().instance = nullptr;
}

void LoadGameContent::PrepairDataToPlay() {
  LoadGameContent* self = instance();
  if (!self) {
    Log::Warning("[LoadGameContent] no instance to prepare the level");
    return;
  }
  self->StartSequence(self->DoPrepairDataToPlay());
}

Sequence LoadGameContent::DoPrepairDataToPlay() {
  GameStateManager::Init();
  UILoadGame::Init(true);
  const std::string status = UILoadGame::LoadingStatus();
  // From 0 the automatic steps give 0.03, 0.06, 0.09 and 0.12, so the loop ends after four frames
  // and the loading screen gets some frames before the scene load starts.
  while (UILoadGame::currentProcess() < 0.1f) {
    UILoadGame::Process(0, 1, -1, status);
    co_await WaitFrame{};
  }
  //@MUSIC Stop(nullptr, false, 0.25f)
  Sequence load = SceneHelper::DoLoadSceneAsync(GameScenes::kBattle);
  co_await std::move(load);
  while (!SceneHelper::isLoaded()) co_await WaitFrame{};
  UIToast::Hide(true);
  GameStateManager::Ready(MessageGSReady{});
}

}  // namespace tt
