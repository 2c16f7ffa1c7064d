/*
 * Fills the level scene with three objects: a camera, the level manager and the sound manager. The
 * references between them are set here in code, so the camera is made first and handed to the
 * level manager, and the sound manager gets its two sources and its clips.
 */
#include "game/levels/battle_scene.h"

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/levels/camera_in_game_controller.h"
#include "game/levels/in_game_sound_manager.h"
#include "game/levels/level_manager.h"

namespace tt {
namespace {

AudioClipPtr Cue(const char* key) {
  auto audio = Resources::Load<AudioAsset>(key);
  // A missing sound gives a null clip, and the scene is still built.
  return audio ? audio->clip : nullptr;
}

}  // namespace

void BuildBattleScene(Scene&) {
  GameObject* camObj = GameObject::Create("LevelCamera");
  camObj->transform()->SetPosition(CameraInGameController::kHome);
  auto* cam = camObj->AddComponent<Camera>();
  // A half height of 9.6 shows 19.2 units from top to bottom.
  cam->SetOrthographicSize(9.6f);  // the stage's half height until the level fits it
  camObj->AddComponent<CameraInGameController>();

  GameObject* managerObj = GameObject::Create("LevelManager");
  auto* manager = managerObj->AddComponent<LevelManager>();
  manager->gameCamera = cam;

  GameObject* soundObj = GameObject::Create("InGameSoundManager");
  // Cues and music have separate sources, so one can be played or stopped without the other.
  auto* cues = soundObj->AddComponent<AudioSource>();
  cues->SetPlayOnAwake(false);
  auto* music = soundObj->AddComponent<AudioSource>();
  music->SetPlayOnAwake(false);
  auto* sound = soundObj->AddComponent<InGameSoundManager>();
  sound->audioSource = cues;
  sound->musicSource = music;
  sound->optionAppear = Cue("Sounds/sfx_option_appear");
  sound->pickOption = Cue("Sounds/sfx_option_pick");
  sound->winClip = Cue("Sounds/sfx_win");
  sound->loseClip = Cue("Sounds/sfx_lose");
}

}  // namespace tt
