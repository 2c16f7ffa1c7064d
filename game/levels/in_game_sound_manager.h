#pragma once
// What a level plays as a whole: one of three background tracks, the cues for options appearing
// and for an option picked, and the win and lose cues. Follows the stored switches "BtnSound" and
// "BtnMusic" (1 is off).
#include <memory>
#include <string>

#include "engine/assets/asset_handle.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/bus/game_state.h"

namespace tt {

class AudioSource;
class EventParam;

class InGameSoundManager : public Component {
 public:
  static constexpr const char* kTrackPattern = "Bgm/Bgm Gameplay 0{0}";
  static constexpr int kTrackCount = 3;
  static constexpr float kFadeInSeconds = 0.5f;
  static constexpr float kInitVolume = 0.25f;

  WeakRef<AudioSource> audioSource;
  WeakRef<AudioSource> musicSource;
  AudioClipPtr optionAppear, pickOption, winClip, loseClip;

  static std::string TrackName(int n);
  // The track being loaded or played ("" before the first enable).
  const std::string& trackName() const { return _trackName; }

  void SetAndPlaySound(const AudioClipPtr& clip);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnStateChanged(GameState current, GameState last, const EventParam& data);
  void OnPrologueDone(const EventParam& data);
  void OnSelectEnding(const EventParam& data);
  void OnPassLevel(const EventParam& data);
  void OnSoundChange(const EventParam& data);
  void OnMusicChange(const EventParam& data);
  void StartTrack();
  void OnTrackLoaded(const AssetHandle& handle, uint64_t load);

  SubscriptionId _stateSubscription = 0;
  std::string _trackName;
  AssetHandle _trackHandle;
  uint64_t _load = 0;  // a track that arrives after the next enable asked for another is dropped
};

}  // namespace tt
