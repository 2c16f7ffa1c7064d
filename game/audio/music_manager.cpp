/*
 * Plays one music track at a time on the newest live player, with the current clip shared through
 * the App. Load and DoPlay fetch a clip and pass it to Init, which fades out a different track
 * through Stop, makes the new clip current and calls Play. Play starts silent, and DOWait reports
 * success and fades in once the position really advances. Volume fades, pitch changes and delayed
 * starts share one tween id, so a later request replaces the one under way.
 */
#include "game/audio/music_manager.h"

#include <utility>

#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "game/bus/event_dispatcher.h"
#include "game/bus/game_state_manager.h"
#include "game/util/file_extend.h"

namespace tt {
namespace {

// Kept in the App and not in a player, so the track and the latency outlast the player of an
// unloaded scene.
struct MusicStatics {
  // Every live player, oldest first: the newest is addressed, and when it goes (its scene is
  // unloaded) the one before it takes over.
  std::vector<WeakRef<MusicManager>> players;
  // Seconds the position must advance past the start time before DOWait reports success.
  float latency = 0;
  // The current track; null before the first one and while Init swaps tracks.
  AudioClipPtr audioClip;
  Event<const std::string&> onClipChanged;
};
MusicStatics& S() { return App::Current().Statics<MusicStatics>(); }

// Dead entries are dropped on every call, so the last one left is alive. With players A, B and C
// where C has died, B is returned.
MusicManager* Newest() {
  auto& players = S().players;
  std::erase_if(players, [](const WeakRef<MusicManager>& p) { return !p; });
  return players.empty() ? nullptr : players.back().get();
}

MusicManager* Player(const char* what) {
  MusicManager* m = Newest();
  if (!m) Log::Warning(std::string("[MusicManager] ") + what + ": no music player");
  return m;
}

// An empty callback is allowed everywhere, since results are reported through here.
void Report(const MusicManager::Done& done, bool ok) {
  if (done) done(ok);
}

// The current track changes only to another clip of another name.
void SetCurrent(const AudioClipPtr& clip) {
  auto& s = S();
  if (!clip || clip == s.audioClip || (s.audioClip && s.audioClip->name() == clip->name())) return;
  s.audioClip = clip;
  std::string name = clip->name();
  s.onClipChanged.Raise(name);
}

// A music fade on real time, tagged so Play, Stop and the fades can replace one another.
Tween FadeVolume(AudioSource* src, float to, float seconds) {
  // The source may die during the fade; the tween then reads 0 and writes nothing.
  WeakRef<AudioSource> ref(src);
  return To<float>([ref] { return ref ? ref->volume() : 0.f; },
                   [ref](float v) {
                     if (ref) ref->SetVolume(v);
                   },
                   to, seconds)
      .SetEase(Ease::Linear)
      .SetUpdate(true)
      .SetId(MusicManager::kTweenId)
      .SetTarget(src);
}

}  // namespace

// ---- class-wide state

MusicManager* MusicManager::instance() { return Newest(); }
float MusicManager::latency() { return S().latency; }
void MusicManager::SetLatency(float seconds) { S().latency = seconds; }
AudioClipPtr MusicManager::audioClip() { return S().audioClip; }
SubscriptionId MusicManager::AddClipChanged(ClipChangedDelegate d) { return S().onClipChanged.Subscribe(std::move(d)); }
void MusicManager::RemoveClipChanged(SubscriptionId id) { S().onClipChanged.Unsubscribe(id); }

// Null without a player, and silent about it, unlike Player, which logs a warning.
AudioSource* MusicManager::AudioSourceReal() {
  MusicManager* m = instance();
  return m ? m->Source() : nullptr;
}

float MusicManager::MaxVolume() {
  MusicManager* m = instance();
  return m ? m->maxVolume : 1.f;
}

// A stored 1 means off; a missing value reads as 0, so music is on by default.
bool MusicManager::IsOn() { return PlayerPrefs::GetInt("BtnMusic", 0) != 1; }

bool MusicManager::IsPlaying() {
  AudioSource* src = AudioSourceReal();
  return src && src->isPlaying();
}

// ---- lifecycle

void MusicManager::Awake() {
  // Joining at the back makes this the addressed player from now on.
  S().players.emplace_back(this);
  // An assigned source wins, then one already on the object; only then is a new one added, with
  // play on awake off so it waits for Play.
  if (!audioSourceReal) audioSourceReal = GetComponent<AudioSource>();
  if (!audioSourceReal) {
    auto* src = gameObject()->AddComponent<AudioSource>();
    src->SetPlayOnAwake(false);
    audioSourceReal = src;
  }
  audioSourceReal->SetLoop(true);
  // The switch is followed for the player's whole life, also while its object is inactive.
  EventDispatcher::Instance()->RegisterListener(EventID::OnMusicChange, Callback::Of(this, &MusicManager::OnMusicChange));
}

void MusicManager::OnDestroy() {
  if (auto* bus = EventDispatcher::Existing())
    bus->RemoveListener(EventID::OnMusicChange, Callback::Of(this, &MusicManager::OnMusicChange));
  // Removes this player by identity as well as the dead ones, so Newest cannot return it during
  // its own destruction.
  std::erase_if(S().players, [this](const WeakRef<MusicManager>& p) { return p.Is(this) || !p; });
}

AudioSource* MusicManager::Source() const { return audioSourceReal.get(); }

void MusicManager::OnMusicChange(const EventParam& p) {
  if (instance() != this) return;  // only the addressed player answers the switch
  if (_stopping) return;            // a stop under way ends silent either way
  // An event without an int falls back to the stored setting. FadeIn checks that setting again, so
  // it must be stored before the event is raised: a 0 sent while 1 is still stored fades nothing
  // in.
  bool on = p.ValueOr<int>(PlayerPrefs::GetInt("BtnMusic", 0)) != 1;
  if (on) FadeIn(nullptr, maxVolume, 0.125f);
  else FadeOut(nullptr, 0.5f);
}

// Reaches every tween with the music id. A Stop fade that is killed here reports false to its
// caller during this call.
void MusicManager::KillTweens() { Tweens::Kill(kTweenId); }

// ---- loading

SequenceHandle MusicManager::Load(LoadDone actionOnDone, std::string fileId, std::string /*fileUrl*/, bool autoPlay,
                                  bool /*downloadToPlay*/) {
  // The sequence needs a player to run on, so without one the load fails at once.
  MusicManager* m = Player("Load");
  if (!m) {
    if (actionOnDone) actionOnDone(nullptr, FileStatus::Fail);
    return {};
  }
  return m->StartSequence(m->DOLoad(std::move(actionOnDone), std::move(fileId), autoPlay));
}

Sequence MusicManager::DOLoad(LoadDone actionOnDone, std::string fileId, bool autoPlay) {
  if (fileId.empty()) {
    // An empty id means the default clip, which is played whatever autoPlay says. Without a
    // default clip Init reports failure.
    AudioClipPtr clip = defaultClip;
    Init([actionOnDone, clip](bool ok) {
      if (actionOnDone) actionOnDone(ok ? clip : nullptr, ok ? FileStatus::Success : FileStatus::Fail);
    }, clip, true);
    co_return;
  }
  // The track is already current, so nothing is fetched. With autoPlay it restarts from 0, and
  // success is reported without waiting for playback.
  if (AudioClipPtr current = audioClip(); current && current->name() == fileId) {
    if (autoPlay) Play(nullptr, 0, true, 0.5f, 0);
    if (actionOnDone) actionOnDone(current, FileStatus::Success);
    co_return;
  }
  // Shared with the callback so the result survives the wait; it starts as Fail in case the
  // callback never runs.
  auto result = std::make_shared<std::pair<std::shared_ptr<AudioClip>, FileStatus>>(nullptr, FileStatus::Fail);
  FileExtend::Result<AudioClip> onLoaded = [result](std::shared_ptr<AudioClip> c, FileStatus s) { *result = {std::move(c), s}; };
  Sequence get = FileExtend::DOGetRes<AudioClip>(std::move(onLoaded), kTrackFolder + fileId);
  co_await std::move(get);
  // Named copies, not a structured binding: clang (the browser build's compiler) cannot capture those.
  std::shared_ptr<AudioClip> clip = result->first;
  const FileStatus status = result->second;
  if (status != FileStatus::Success || !clip) {
    Log::Warning("[MusicManager] Load: " + std::string(kTrackFolder) + fileId + " " + std::string(EnumName(status)));
    // Success without a clip is turned into Fail, while other statuses pass through unchanged.
    if (actionOnDone) actionOnDone(nullptr, status == FileStatus::Success ? FileStatus::Fail : status);
    co_return;
  }
  // The name is the track's identity: the test for the current track above and those in Init
  // compare it with the id.
  clip->SetName(fileId);
  // Only the home screen starts its track on arrival; elsewhere the caller decides when it plays.
  bool play = autoPlay && GameStateManager::CurrentState() == GameState::Idle;
  Init([actionOnDone, clip, status](bool ok) {
    if (actionOnDone) actionOnDone(ok ? clip : nullptr, status);
  }, clip, play);
}

SequenceHandle MusicManager::DoPlay(std::string fileName, bool autoPlay, Done onDone) {
  MusicManager* m = Player("DoPlay");
  if (!m) {
    Report(onDone, false);
    return {};
  }
  return m->StartSequence(m->DOPlay(std::move(fileName), autoPlay, std::move(onDone)));
}

// Takes a full resource name, where DOLoad adds the track folder itself, and follows autoPlay in
// any game state.
Sequence MusicManager::DOPlay(std::string fileName, bool autoPlay, Done onDone) {
  auto result = std::make_shared<std::pair<std::shared_ptr<AudioClip>, FileStatus>>(nullptr, FileStatus::Fail);
  FileExtend::Result<AudioClip> onLoaded = [result](std::shared_ptr<AudioClip> c, FileStatus s) { *result = {std::move(c), s}; };
  Sequence get = FileExtend::DOGetRes<AudioClip>(std::move(onLoaded), fileName);
  co_await std::move(get);
  // Named copies, not a structured binding: clang (the browser build's compiler) cannot capture those.
  std::shared_ptr<AudioClip> clip = result->first;
  const FileStatus status = result->second;
  if (status != FileStatus::Success || !clip) {
    Log::Warning("[MusicManager] DoPlay: " + fileName + " " + std::string(EnumName(status)));
    Report(onDone, false);
    co_return;
  }
  // Named like a track id, so Load and DoPlay of the same track agree that it is current.
  std::string name = fileName;
  // rfind from position 0 is a starts-with test. If the folder were "A/", "A/b" would become "b"
  // and "C/A/b" would stay whole.
  if (name.rfind(kTrackFolder, 0) == 0) name.erase(0, std::string(kTrackFolder).size());
  clip->SetName(name);
  Init(std::move(onDone), clip, autoPlay);
}

// Four cases: no current track starts the clip at once; a different name stops the old track
// first; the same name but silent plays again if autoPlay is set; otherwise the track is left as
// it is and success is reported.
void MusicManager::Init(Done actionOnDone, AudioClipPtr clip, bool autoPlay, float /*fadeTime*/) {
  MusicManager* m = Player("Init");
  AudioSource* src = m ? m->Source() : nullptr;
  if (!src || !clip) {
    if (m && !clip) Log::Warning("[MusicManager] Init: no clip");
    Report(actionOnDone, false);
    return;
  }
  auto start = [actionOnDone, clip, autoPlay] {
    // Looked up again because this may run after a fade, when another player can have taken over.
    AudioSource* s = AudioSourceReal();
    if (!s) {
      Report(actionOnDone, false);
      return;
    }
    SetCurrent(clip);
    // Uses the current clip and not the argument, since SetCurrent keeps the old object when the
    // names match.
    if (s->clip() != audioClip()) s->SetClip(audioClip());
    // With autoPlay the report comes from Play, once the track is running or has failed.
    if (autoPlay) Play(actionOnDone, 0, true, 0.5f, 0);
    else Report(actionOnDone, true);
  };
  AudioClipPtr current = audioClip();
  if (!current) {
    start();
  } else if (current->name() != clip->name()) {
    Stop([start, actionOnDone](bool stopped) {
      // False means a newer request cut the fade short, so this clip must not start over it.
      if (!stopped) {
        Report(actionOnDone, false);
        return;
      }
      // The old track's samples go with the last reference to it.
      if (AudioSource* s = AudioSourceReal()) s->SetClip(nullptr);
      // The source and the shared state both let go before the unload, as a clip they still held
      // would stay in use.
      S().audioClip = nullptr;
      Resources::UnloadUnusedAssets();
      start();
    }, false, 0.25f);
  } else if (autoPlay && !src->isPlaying()) {
    // A newer player has a source of its own, which may not hold the current clip yet.
    if (src->clip() != current) src->SetClip(current);
    Play(actionOnDone, 0, true, 0.5f, 0);
  } else {
    Report(actionOnDone, true);
  }
}

// ---- playback

void MusicManager::Play(Done actionOnDone, float time, bool loop, float fadeTime, float audioSourceRealDelay) {
  MusicManager* m = Player("Play");
  if (!m) {
    Report(actionOnDone, false);
    return;
  }
  // Ends a running fade or a delayed start before the new one is set up.
  m->KillTweens();
  WeakRef<MusicManager> self(m);
  auto steps = [self, actionOnDone, time, loop, fadeTime] {
    MusicManager* mm = self.get();
    AudioSource* src = mm ? mm->Source() : nullptr;
    if (!src) {
      Report(actionOnDone, false);
      return;
    }
    // An empty source takes the current track, so Play also works on a player that has just
    // appeared.
    if (!src->clip() && audioClip()) src->SetClip(audioClip());
    if (!src->clip()) {
      Log::Warning("[MusicManager] Play: no track");
      Report(actionOnDone, false);
      return;
    }
    src->SetTime(time);
    src->SetLoop(loop);
    // Starts silent; DOWait raises the volume once the sound is really running.
    src->SetVolume(0);
    // Undoes a pitch left by SetPitch or by a Stop that was cut short.
    src->SetPitch(1);
    src->Play();
    mm->StartWait(actionOnDone, time, fadeTime);
  };
  // The delayed start carries the music id, so a Stop or a fade during the delay cancels it.
  if (audioSourceRealDelay > 0) DelayedCall(audioSourceRealDelay, steps, true).SetId(kTweenId).SetTarget(m);
  else steps();
}

void MusicManager::WaitAudioPlay(Done actionOnDone, float time, float fadeTime) {
  if (MusicManager* m = Player("WaitAudioPlay")) m->StartWait(std::move(actionOnDone), time, fadeTime);
  else Report(actionOnDone, false);
}

void MusicManager::StartWait(Done actionOnDone, float time, float fadeTime) {
  // A new wait replaces the running one; the replaced caller's track is the one now starting.
  if (_wait.IsRunning()) StopSequence(_wait);
  // Kept beside the sequence so Stop can still report failure after ending it. DOWait clears it
  // before reporting, which keeps the callback to one run.
  _waitDone = std::move(actionOnDone);
  _wait = StartSequence(DOWait(_waitDone, time, fadeTime));
}

Sequence MusicManager::DOWait(Done actionOnDone, float time, float fadeTime) {
  // First phase: wait for the source to say it is playing, for at most kStartTimeOut on the game
  // clock.
  double limit = Time::time() + kStartTimeOut;
  for (;;) {
    AudioSource* src = Source();
    if (src && src->isPlaying()) break;
    if (!src || Time::time() > limit) {
      Log::Warning("Play Music failed!");
      _waitDone = nullptr;
      Report(actionOnDone, false);
      co_return;
    }
    co_await WaitFrame{};
  }
  // The second phase gets a full timeout of its own, so both together may take twice as long.
  limit = Time::time() + kStartTimeOut;
  for (;;) {
    AudioSource* src = Source();
    // Playing is not enough; the position must pass the start. From 10 with a latency of 0.2,
    // success comes after 10.2.
    if (src && src->time() > time + latency()) break;
    if (!src || Time::time() > limit) {
      Log::Warning("Play Music -> wait latency failed!");
      _waitDone = nullptr;
      Report(actionOnDone, false);
      co_return;
    }
    co_await WaitFrame{};
  }
  // Cleared before the report, because the callback may call Play and store a new one here.
  _waitDone = nullptr;
  Report(actionOnDone, true);
  // With the music switched off the track goes on at volume 0, ready to be faded in.
  if (IsOn() && Source()) FadeVolume(Source(), maxVolume, fadeTime);
}

void MusicManager::Pause() {
  // Without a player the else branch calls Player just for its warning.
  if (AudioSource* src = AudioSourceReal()) src->Pause();
  else Player("Pause");
}

void MusicManager::UnPause(float fadeTime) {
  MusicManager* m = Player("UnPause");
  AudioSource* src = m ? m->Source() : nullptr;
  if (!src) return;
  m->KillTweens();
  // Resuming must not bring back music the player switched off.
  if (fadeTime > 0 || !IsOn()) src->SetVolume(0);
  // When music is on, a fade climbs from 0 to maxVolume and no fade sets maxVolume at once. When
  // it is off, the track resumes at 0.
  if (IsOn()) {
    if (fadeTime > 0) FadeVolume(src, m->maxVolume, fadeTime);
    else src->SetVolume(m->maxVolume);
  }
  // Resumed last, so nothing is heard at the old volume.
  src->UnPause();
}

void MusicManager::Stop(Done actionOnDone, bool pitch, float fadeTime) {
  MusicManager* m = Player("Stop");
  if (!m) return;
  // An earlier Stop still fading reports false here, before this one sets _stopping.
  m->KillTweens();
  // A start-up wait would only time out on a stopped track: it ends now, unsuccessful.
  if (m->_wait.IsRunning()) {
    m->StopSequence(m->_wait);
    Done waitDone = std::move(m->_waitDone);
    // A moved-from function has an unspecified value, so it is emptied before the callback runs.
    m->_waitDone = nullptr;
    Report(waitDone, false);
  }
  AudioSource* src = m->Source();
  if (!src) {
    Report(actionOnDone, true);
    return;
  }
  // Nothing audible to fade: stop at once and report true.
  if (fadeTime <= 0 || src->volume() <= 0 || !src->isPlaying()) {
    // Also a paused track: otherwise a later resume would bring the stopped one back.
    src->Stop();
    src->SetPitch(1);
    Report(actionOnDone, true);
    return;
  }
  WeakRef<AudioSource> ref(src);
  WeakRef<MusicManager> self(m);
  // Copied now, as the player may be gone when the fade ends.
  float full = m->maxVolume;
  auto completed = std::make_shared<bool>(false);
  // While set, OnMusicChange ignores the switch; its FadeIn would otherwise kill this fade and
  // keep the track playing.
  m->_stopping = true;
  FadeVolume(src, 0.f, fadeTime)
      .OnUpdate([ref, pitch] {
        // The pitch follows the volume, so at volume 0.4 the track runs at pitch 0.4 and slows
        // down as it fades.
        if (pitch && ref) ref->SetPitch(ref->volume());
      })
      .OnComplete([ref, full, completed] {
        *completed = true;
        // Restores pitch and volume, so the source is not left silent for its next use.
        if (ref) {
          ref->SetPitch(1);
          ref->SetVolume(full);
          ref->Stop();
        }
      })
      .OnKill([self, completed, actionOnDone] {
        // OnKill is the one place that reports, after a finished fade as well as a cut one. The
        // flag is cleared first, so the callback sees the stop as over.
        if (MusicManager* mm = self.get()) mm->_stopping = false;
        // Cut short by a later request (a new track, a replay): that request owns the music now.
        Report(actionOnDone, *completed);
      });
}

// Changes the volume only and does not start playback. A fade replaced midway reports nothing.
void MusicManager::FadeIn(Done actionOnDone, float volume, float fadeTime) {
  MusicManager* m = Player("FadeIn");
  AudioSource* src = m ? m->Source() : nullptr;
  if (!src) {
    Report(actionOnDone, false);
    return;
  }
  m->KillTweens();
  // Running tweens are already killed by now, even though a switched-off player then refuses the
  // fade.
  if (!IsOn()) {
    Report(actionOnDone, false);
    return;
  }
  if (fadeTime <= 0) {
    src->SetVolume(volume);
    Report(actionOnDone, true);
    return;
  }
  FadeVolume(src, volume, fadeTime).OnComplete([actionOnDone] { Report(actionOnDone, true); });
}

// The track keeps running at volume 0, so FadeIn can bring it back further on; Stop is what ends
// it.
void MusicManager::FadeOut(Done actionOnDone, float fadeTime) {
  MusicManager* m = Player("FadeOut");
  AudioSource* src = m ? m->Source() : nullptr;
  if (!src) {
    Report(actionOnDone, false);
    return;
  }
  m->KillTweens();
  if (fadeTime <= 0) {
    src->SetVolume(0);
    Report(actionOnDone, true);
    return;
  }
  FadeVolume(src, 0.f, fadeTime).OnComplete([actionOnDone] { Report(actionOnDone, true); });
}

void MusicManager::SetPitch(float pitch, float timeAnim, Done actionOnDone, std::function<void(float)> onUpdate) {
  MusicManager* m = Player("SetPitch");
  AudioSource* src = m ? m->Source() : nullptr;
  if (!src) return;
  if (timeAnim <= 0) {
    src->SetPitch(pitch);
    return;
  }
  // The pitch tween shares the music id, so it ends a running volume fade, and a later Play or
  // fade ends it.
  m->KillTweens();
  WeakRef<AudioSource> ref(src);
  To<float>([ref] { return ref ? ref->pitch() : 1.f; },
            [ref](float p) {
              if (ref) ref->SetPitch(p);
            },
            pitch, timeAnim)
      .SetEase(Ease::Linear)
      .SetUpdate(true)
      .SetId(kTweenId)
      .SetTarget(src)
      .OnUpdate([ref, onUpdate] {
        // The callback receives the volume, not the pitch, and is skipped while music is off.
        if (onUpdate && ref && IsOn()) onUpdate(ref->volume());
      })
      .OnComplete([actionOnDone] { Report(actionOnDone, true); });
}

}  // namespace tt
