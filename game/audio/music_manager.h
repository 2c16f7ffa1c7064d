#pragma once
// The background music: one source, tracks loaded by name from the packed resources, fades on
// real time (so they run while the game is frozen), a start-up wait before the fade-in, pause and
// resume, and the slowing stop at the end of a level. The newest live player is the one the static
// operations address (the one before it again once it goes); the current track is process-wide
// and outlives players.
//
// The music switch is the stored setting "BtnMusic" (1 = off), written by the settings toggle of
// that name, which also posts OnMusicChange: every player follows it, with or without a toggle.
//
//   MusicManager::Load(nullptr, "home_01");                 // "tracks/home_01", plays in Idle
//   MusicManager::Stop(nullptr, true, 1.5f);                // slows down as it fades
#include <functional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/sequence.h"
#include "game/util/file_status.h"

namespace tt {

class AudioSource;
class EventParam;

class MusicManager : public Component {
 public:
  using ClipChangedDelegate = std::function<void(const std::string& name)>;
  using LoadDone = std::function<void(AudioClipPtr clip, FileStatus status)>;
  using Done = std::function<void(bool ok)>;

  // Every music fade and delay carries this id.
  static constexpr const char* kTweenId = "AudioSourceReal";
  // Where Load looks for a track id.
  static constexpr const char* kTrackFolder = "tracks/";
  // How long a track may take to start, and then to pass its start position (game time).
  static constexpr float kStartTimeOut = 5.f;

  WeakRef<AudioSource> audioSourceReal;  // the source on the same object when not set
  AudioClipPtr defaultClip;              // played when Load gets no id
  float maxVolume = 0.75f;

  // ---- class-wide state
  static MusicManager* instance();
  // Extra playback time to wait for before a track counts as started.
  static float latency();
  static void SetLatency(float seconds);
  // The current track; its name is the track id.
  static AudioClipPtr audioClip();
  static SubscriptionId AddClipChanged(ClipChangedDelegate d);
  static void RemoveClipChanged(SubscriptionId id);

  static AudioSource* AudioSourceReal();
  static float MaxVolume();  // 1 without a player
  // The music switch is on (stored "BtnMusic" is not 1).
  static bool IsOn();
  static bool IsPlaying();

  // Makes fileId the current track, loading "tracks/<fileId>" when it is another one; reports
  // (clip, status) once. fileUrl and downloadToPlay are accepted for callers' sake: tracks are
  // always packed, never downloaded. Runs on the player; without one it reports (null, Fail).
  static SequenceHandle Load(LoadDone actionOnDone, std::string fileId, std::string fileUrl = "", bool autoPlay = true,
                             bool downloadToPlay = false);
  // Loads the packed track at a full path ("Bgm/Bgm Gameplay 01") and hands it to Init.
  static SequenceHandle DoPlay(std::string fileName, bool autoPlay = true, Done onDone = nullptr);
  // Makes clip current (stopping a different one first), optionally playing it; reports once.
  static void Init(Done actionOnDone, AudioClipPtr clip, bool autoPlay = true, float fadeTime = 0.5f);
  // Plays the current clip from `time` at volume 0 and fades in once playback has really started.
  static void Play(Done actionOnDone = nullptr, float time = 0, bool loop = true, float fadeTime = 0.5f,
                   float audioSourceRealDelay = 0);
  static void WaitAudioPlay(Done actionOnDone, float time, float fadeTime);
  static void Pause();
  static void UnPause(float fadeTime);
  // Fades out over fadeTime (real time) and stops; with pitch set the track slows down with the
  // volume. Reports true when stopped (a silent or stopped track at once), false when a later
  // request cuts the fade short.
  static void Stop(Done actionOnDone = nullptr, bool pitch = false, float fadeTime = 0.25f);
  static void FadeIn(Done actionOnDone, float volume, float fadeTime);
  static void FadeOut(Done actionOnDone, float fadeTime);
  static void SetPitch(float pitch, float timeAnim, Done actionOnDone = nullptr,
                       std::function<void(float volume)> onUpdate = nullptr);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  AudioSource* Source() const;
  void OnMusicChange(const EventParam& p);
  void StartWait(Done actionOnDone, float time, float fadeTime);
  Sequence DOWait(Done actionOnDone, float time, float fadeTime);
  Sequence DOLoad(LoadDone actionOnDone, std::string fileId, bool autoPlay);
  Sequence DOPlay(std::string fileName, bool autoPlay, Done onDone);
  void KillTweens();

  SequenceHandle _wait;
  Done _waitDone;  // reported false when a stop cancels the wait
  bool _stopping = false;  // a stop's fade is running
};

}  // namespace tt
