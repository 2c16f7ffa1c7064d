/*
 * Turns game events and state changes into sound on two sources, one for short cues and one for
 * the background track. Each enable draws a track at random, loads it asynchronously and fades it
 * in when it arrives, unless music is switched off. A counter ties each load to the enable that
 * asked for it, so results that come too late are ignored.
 */
#include "game/levels/in_game_sound_manager.h"

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"
#include "engine/core/tween.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"

namespace tt {

// The pattern must contain {0}, since replacing at a position that was not found throws. Track 2
// gives "Bgm/Bgm Gameplay 02".
std::string InGameSoundManager::TrackName(int n) {
  std::string s = kTrackPattern;
  s.replace(s.find("{0}"), 3, std::to_string(n));
  return s;
}

void InGameSoundManager::OnEnable() {
  _stateSubscription = GameStateManager::OnStateChanged().Subscribe(
      this, [this](GameState current, GameState last, const EventParam& data) { OnStateChanged(current, last, data); });
  RegisterListener(this, EventID::OnPrologueDone, Callback::Of(this, &InGameSoundManager::OnPrologueDone));
  RegisterListener(this, EventID::OnSelectTrueEnding, Callback::Of(this, &InGameSoundManager::OnSelectEnding));
  RegisterListener(this, EventID::OnSelectFalseEnding, Callback::Of(this, &InGameSoundManager::OnSelectEnding));
  RegisterListener(this, EventID::OnPassLevel, Callback::Of(this, &InGameSoundManager::OnPassLevel));
  RegisterListener(this, EventID::OnSoundChange, Callback::Of(this, &InGameSoundManager::OnSoundChange));
  RegisterListener(this, EventID::OnMusicChange, Callback::Of(this, &InGameSoundManager::OnMusicChange));
  StartTrack();
}

void InGameSoundManager::OnDisable() {
  if (_stateSubscription) GameStateManager::OnStateChanged().Unsubscribe(_stateSubscription);
  _stateSubscription = 0;
  RemoveListener(this, EventID::OnPrologueDone, Callback::Of(this, &InGameSoundManager::OnPrologueDone));
  RemoveListener(this, EventID::OnSelectTrueEnding, Callback::Of(this, &InGameSoundManager::OnSelectEnding));
  RemoveListener(this, EventID::OnSelectFalseEnding, Callback::Of(this, &InGameSoundManager::OnSelectEnding));
  RemoveListener(this, EventID::OnPassLevel, Callback::Of(this, &InGameSoundManager::OnPassLevel));
  RemoveListener(this, EventID::OnSoundChange, Callback::Of(this, &InGameSoundManager::OnSoundChange));
  RemoveListener(this, EventID::OnMusicChange, Callback::Of(this, &InGameSoundManager::OnMusicChange));
  // Makes a load still under way stale, so its track does not start playing after the disable.
  ++_load;
}

void InGameSoundManager::StartTrack() {
  const int n = App::Current().random().Range(1, kTrackCount + 1);
  _trackName = TrackName(n);
  // The callback keeps this number by value. If a first load holds 1 and a re-enable has moved the
  // counter to 3, the first result no longer matches and is dropped.
  const uint64_t load = ++_load;
  WeakRef<InGameSoundManager> self(this);
  // The request lives only as long as a handle on it does.
  _trackHandle = Resources::LoadAsync(_trackName);
  _trackHandle.OnCompleted([self, load](const AssetHandle& h) {
    if (InGameSoundManager* m = self.get()) m->OnTrackLoaded(h, load);
  });
}

void InGameSoundManager::OnTrackLoaded(const AssetHandle& handle, uint64_t load) {
  if (load != _load) return;
  auto audio = handle.As<AudioAsset>();
  if (!audio || !audio->clip) {
    Log::Warning("Failed to load audio clip");
    return;
  }
  AudioSource* music = musicSource.get();
  if (!music) return;
  music->SetClip(audio->clip);
  music->SetLoop(true);
  if (PlayerPrefs::GetInt("BtnMusic", 0) != 0) return;  // music off: loaded, never started
  // Silence comes before Play so that the fade rises from nothing instead of opening with a burst
  // at the old volume.
  music->SetVolume(0);
  music->Play();
  // The fade holds the source weakly, so a source destroyed within the half second is skipped.
  WeakRef<AudioSource> m(music);
  DOValue(0, 1, kFadeInSeconds, [m](float v) {
    if (AudioSource* s = m.get()) s->SetVolume(v);
  }).SetTarget(music);
}

// Cues share one source, so a new clip takes the place of the one before. The stored switch is
// read at each cue; a missing clip returns early and leaves the current one alone.
void InGameSoundManager::SetAndPlaySound(const AudioClipPtr& clip) {
  AudioSource* s = audioSource.get();
  if (!s || !clip) return;
  s->SetMute(PlayerPrefs::GetInt("BtnSound", 0) != 0);
  s->SetClip(clip);
  s->Play();
}

// The lose cue hangs on the state change, while the win cue comes from the pass event.
void InGameSoundManager::OnStateChanged(GameState current, GameState, const EventParam&) {
  if (current == GameState::GameOver) SetAndPlaySound(loseClip);
  if (current == GameState::Init)
    if (AudioSource* m = musicSource.get()) m->SetVolume(kInitVolume);
}

void InGameSoundManager::OnPrologueDone(const EventParam&) { SetAndPlaySound(optionAppear); }
void InGameSoundManager::OnSelectEnding(const EventParam&) { SetAndPlaySound(pickOption); }
void InGameSoundManager::OnPassLevel(const EventParam&) { SetAndPlaySound(winClip); }
void InGameSoundManager::OnSoundChange(const EventParam&) {}

// A payload of 1 mutes; another number, or no number at all, unmutes.
void InGameSoundManager::OnMusicChange(const EventParam& data) {
  if (AudioSource* m = musicSource.get()) m->SetMute(data.ValueOr<int>(0) == 1);
}

}  // namespace tt
