// The music player on the silent output: fades on real time, the start-up wait, pause and resume,
// the slowing stop, the music switch, and tracks loaded by name.
#include <gtest/gtest.h>

#include <optional>

#include "audio_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/stored_settings.h"
#include "engine/core/time.h"
#include "game/audio/music_manager.h"
#include "game/bus/event_dispatcher.h"

namespace tt {
namespace {

// Calls MusicManager's static functions and reads the effect from the audio source behind them:
// volume, pitch, clip and playing position. A test makes a player, starts a generated tone and
// steps frames of 1/60 s, timing fades on the unscaled clock so that they can be measured with the
// game frozen. Full volume is 0.75 here. The start callback writes to an optional that is empty
// until a report comes, so no answer yet can be told from a reported failure.
class MusicTest : public test::AudioTest {
 protected:
  // The step gives the new component its first frame before a test relies on it.
  MusicManager* MakePlayer() {
    music = GameObject::Create("Music")->AddComponent<MusicManager>();
    app.Step();
    return music;
  }
  // Asked afresh on each call, because the source belongs to the player being addressed and that
  // can change during a test.
  AudioSource* src() const { return MusicManager::AudioSourceReal(); }

  // Starts a long tone and runs until it has faded in fully.
  void PlayTone() {
    MusicManager::Init([this](bool ok) { started = ok; }, test::Tone(30, "tone"), true);
    // One second covers both the start-up wait and the 0.5 s fade-in.
    Run(1);
    ASSERT_EQ(started, true);
    ASSERT_FLOAT_EQ(src()->volume(), 0.75f);
  }

  // Seconds of real time until volume reaches `target`, stepping frame by frame (limit 5 s).
  double SecondsUntilVolume(float target) {
    double start = Time::unscaledTime();
    // 300 frames of 1/60 s make the 5 s limit. If the target is never reached the result is about
    // 5, which fails the caller's comparison. Time is counted in whole frames, hence the callers'
    // tolerance of one and a half frames.
    for (int i = 0; i < 300 && std::fabs(src()->volume() - target) > 1e-4f; ++i) app.Step();
    return Time::unscaledTime() - start;
  }

  // The stored value is 0 for on and 1 for off. It is written before the event goes out, so a
  // listener that reads the setting already finds the new state.
  void Switch(int stored, EventID id = EventID::OnMusicChange) {
    PlayerPrefs::SetInt(id == EventID::OnMusicChange ? "BtnMusic" : "BtnSound", stored);
    EventDispatcher::Instance()->PostEvent(id, stored);
  }

  MusicManager* music = nullptr;
  std::optional<bool> started;
};

TEST_F(MusicTest, FadesRunOnRealTimeSoAFrozenGameStillHearsThem) {
  MakePlayer();
  Time::SetTimeScale(0);
  const double gameTime = Time::time();
  MusicManager::Init([this](bool ok) { started = ok; }, test::Tone(30), true);
  EXPECT_TRUE(src()->isPlaying());
  EXPECT_FLOAT_EQ(src()->volume(), 0) << "a track starts silent";
  // The wait reports once playback has passed its start, then the volume comes up over 0.5 s.
  for (int i = 0; i < 10 && !started; ++i) app.Step();
  ASSERT_EQ(started, true);
  EXPECT_NEAR(SecondsUntilVolume(0.75f), 0.5, 1.5 / 60);
  EXPECT_EQ(Time::time(), gameTime) << "no game time passed";

  // A fade from 0.75 to 0 over 2 s stands at half, 0.375, after 1 s and needs one more second to
  // reach silence.
  MusicManager::FadeOut(nullptr, 2);
  Run(1);
  EXPECT_NEAR(src()->volume(), 0.375f, 0.02f);
  EXPECT_NEAR(SecondsUntilVolume(0), 1, 1.5 / 60);
  EXPECT_TRUE(src()->isPlaying()) << "a fade-out does not stop";
}

TEST_F(MusicTest, PauseHoldsThePlaceAndUnPauseFadesBackInOverItsTime) {
  MakePlayer();
  PlayTone();
  MusicManager::Pause();
  float at = src()->time();
  Run(0.5);
  EXPECT_FALSE(MusicManager::IsPlaying());
  EXPECT_FLOAT_EQ(src()->time(), at);
  // The volume drops to 0 at once and climbs over the given 1 s, not over the 0.5 s of a normal
  // start.
  MusicManager::UnPause(1);
  EXPECT_FLOAT_EQ(src()->volume(), 0);
  EXPECT_TRUE(MusicManager::IsPlaying());
  EXPECT_NEAR(SecondsUntilVolume(0.75f), 1, 1.5 / 60);
  EXPECT_GT(src()->time(), at);
}

TEST_F(MusicTest, TheSlowingStopBendsThePitchWithTheVolumeAndReportsOnce) {
  MakePlayer();
  PlayTone();
  Time::SetTimeScale(0);  // a level's end may come with the game frozen
  int reports = 0;
  // Adding ok counts only successful reports, so a repeated one would show as 2.
  MusicManager::Stop([&](bool ok) { reports += ok; }, true, 1.5f);
  double start = Time::unscaledTime();
  int frames = 0;
  // 200 frames are about 3.3 s, well past the 1.5 s the stop should take.
  while (reports == 0 && frames++ < 200) {
    app.Step();
    // The frame that reports has already stopped the source and restored its pitch and volume, so
    // the checks for a running fade no longer apply.
    if (reports) break;
    ASSERT_TRUE(src()->isPlaying());
    // The pitch takes the volume's own value, so it falls from about 0.75 and not from 1.
    EXPECT_NEAR(src()->pitch(), src()->volume(), 1e-5f);
    EXPECT_LT(src()->volume(), 0.75f);
  }
  EXPECT_EQ(reports, 1);
  EXPECT_NEAR(Time::unscaledTime() - start, 1.5, 1.5 / 60);
  EXPECT_FALSE(src()->isPlaying());
  EXPECT_FLOAT_EQ(src()->pitch(), 1);
  // Pitch and volume are back at their normal values once the source has stopped, so the next
  // track does not inherit the end of the fade.
  EXPECT_FLOAT_EQ(src()->volume(), 0.75f);
  Run(1);
  EXPECT_EQ(reports, 1);

  // Without pitch, the stop keeps the pitch; a silent or stopped track stops and reports at once.
  PlayTone();
  MusicManager::Stop(nullptr, false, 1);
  // Halfway through the 1 s stop the track is still fading; at 1.1 s it must have ended.
  Run(0.5);
  EXPECT_FLOAT_EQ(src()->pitch(), 1);
  EXPECT_LT(src()->volume(), 0.75f);
  Run(0.6);
  EXPECT_FALSE(src()->isPlaying());
  PlayTone();
  // With nothing left to fade, the callback must run inside Stop itself, as no frame is stepped
  // before the check.
  src()->SetVolume(0);
  bool now = false;
  MusicManager::Stop([&](bool) { now = true; }, true, 1.5f);
  EXPECT_TRUE(now);
  EXPECT_FALSE(src()->isPlaying());
}

TEST_F(MusicTest, PitchGlidesAndDelayedStartsRunOnRealTime) {
  MakePlayer();
  PlayTone();
  Time::SetTimeScale(0);
  std::vector<float> heard;
  bool done = false;
  MusicManager::SetPitch(0.5f, 1, [&](bool) { done = true; }, [&](float v) { heard.push_back(v); });
  // Gliding from 1 to 0.5 over 1 s passes 0.75 at the halfway point.
  Run(0.5);
  EXPECT_NEAR(src()->pitch(), 0.75f, 0.02f);
  Run(0.55);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(src()->pitch(), 0.5f);
  ASSERT_FALSE(heard.empty());
  EXPECT_FLOAT_EQ(heard.back(), 0.75f) << "each step hands on the volume";
  // A duration of 0 sets the pitch during the call, without waiting for a frame.
  MusicManager::SetPitch(1.25f, 0);
  EXPECT_FLOAT_EQ(src()->pitch(), 1.25f);

  // A delayed start waits its real seconds, then starts from the given place at volume 0.
  MusicManager::Stop(nullptr, false, 0);
  MusicManager::Play(nullptr, 2, true, 0.5f, 0.5f);
  // 0.4 s falls short of the 0.5 s delay; the next 0.2 s bring the total to 0.6 s and past it.
  Run(0.4);
  EXPECT_FALSE(MusicManager::IsPlaying());
  Run(0.2);
  EXPECT_TRUE(MusicManager::IsPlaying());
  // The pitch of 1.25 set earlier does not carry over to the new start.
  EXPECT_FLOAT_EQ(src()->pitch(), 1);
  EXPECT_GE(src()->time(), 2);
}

TEST_F(MusicTest, TheSwitchLeavesAStopAloneAndALaterTrackTakesOver) {
  MakePlayer();
  PlayTone();
  std::optional<bool> stopped;
  MusicManager::Stop([&](bool ok) { stopped = ok; }, true, 1.5f);
  Run(0.5);
  Switch(1);
  Switch(0);  // flicking the switch does not undo the stop
  // Together with the 0.5 s above this makes 1.6 s, just past the 1.5 s stop, so the two switch
  // events must not have lengthened or restarted it.
  Run(1.1);
  EXPECT_EQ(stopped, true);
  EXPECT_FALSE(MusicManager::IsPlaying());
  EXPECT_FLOAT_EQ(src()->pitch(), 1);

  // Two tracks asked for at once: the first one's switch is cut short, the later one plays.
  PlayTone();
  std::optional<bool> first, second;
  // The names must differ, since a track with the current name counts as no change.
  auto a = test::Tone(20, "a"), b = test::Tone(20, "b");
  MusicManager::Init([&](bool ok) { first = ok; }, a, true);
  // After 0.1 s the first switch is still in progress, so the second request interrupts it and the
  // first callback receives false.
  Run(0.1);
  MusicManager::Init([&](bool ok) { second = ok; }, b, true);
  Run(1.5);
  EXPECT_EQ(first, false);
  EXPECT_EQ(second, true);
  EXPECT_EQ(MusicManager::audioClip(), b);
  EXPECT_EQ(src()->clip(), b);
  EXPECT_TRUE(MusicManager::IsPlaying());
}

TEST_F(MusicTest, StopAlsoEndsAPausedTrackSoResumingBringsNothingBack) {
  MakePlayer();
  PlayTone();
  MusicManager::Pause();
  bool done = false;
  // A paused track has nothing to fade, so the 0.25 s is ignored and the report comes during the
  // call.
  MusicManager::Stop([&](bool) { done = true; }, false, 0.25f);
  EXPECT_TRUE(done);
  MusicManager::UnPause(1);
  Run(0.2);
  EXPECT_FALSE(MusicManager::IsPlaying());
}

TEST_F(MusicTest, TheMusicSwitchSilencesAndFadesBackWithoutStopping) {
  // Stored before the player exists, so that it starts with the music already off.
  PlayerPrefs::SetInt("BtnMusic", 1);
  MakePlayer();
  EXPECT_FALSE(MusicManager::IsOn());
  MusicManager::Init([this](bool ok) { started = ok; }, test::Tone(30), true);
  Run(1);
  // Success depends on playback moving, not on the volume, so a silenced track still reports true.
  EXPECT_EQ(started, true);
  EXPECT_TRUE(MusicManager::IsPlaying()) << "switched off, the track goes on unheard";
  EXPECT_FLOAT_EQ(src()->volume(), 0);
  MusicManager::UnPause(1);  // a resume does not override the switch
  Run(1.2);
  EXPECT_FLOAT_EQ(src()->volume(), 0);

  Switch(0);
  // Switching on fades in over 0.125 s, while switching off takes 0.5 s.
  EXPECT_NEAR(SecondsUntilVolume(0.75f), 0.125, 1.5 / 60);
  Switch(1);
  EXPECT_NEAR(SecondsUntilVolume(0), 0.5, 1.5 / 60);
  EXPECT_TRUE(MusicManager::IsPlaying());
  Switch(0, EventID::OnSoundChange);  // the sound switch is not the music's
  // 0.3 s is longer than the 0.125 s fade-in, so a wrong reaction to the other event would be
  // heard by now.
  Run(0.3);
  EXPECT_FLOAT_EQ(src()->volume(), 0);
}

TEST_F(MusicTest, ATrackThatNeverStartsIsReportedAfterFiveSeconds) {
  MakePlayer();
  src()->SetEnabled(false);  // a disabled source cannot play
  MusicManager::Init([this](bool ok) { started = ok; }, test::Tone(30), true);
  // Nothing may be reported at 4.9 s; the next 0.2 s reach 5.1 s and cross the limit.
  Run(4.9);
  EXPECT_FALSE(started.has_value());
  Run(0.2);
  EXPECT_EQ(started, false);
  EXPECT_EQ(Logged("Play Music failed!"), 1);
}

TEST_F(MusicTest, InitSwitchesTracksWithAShortFadeAndRaisesTheChange) {
  MakePlayer();
  std::vector<std::string> changes;
  // Added before the first track starts, so the list records that change too.
  MusicManager::AddClipChanged([&](const std::string& n) { changes.push_back(n); });
  PlayTone();
  auto next = test::Tone(20, "next");
  started.reset();
  MusicManager::Init([this](bool ok) { started = ok; }, next, true);
  EXPECT_EQ(MusicManager::audioClip()->name(), "tone") << "the old track fades first";
  Run(0.2);
  EXPECT_GT(src()->volume(), 0);
  Run(1);
  EXPECT_EQ(started, true);
  EXPECT_EQ(src()->clip(), next);
  EXPECT_EQ(changes, (std::vector<std::string>{"tone", "next"}));
  // The same name again is no change.
  MusicManager::Init(nullptr, test::Tone(5, "next"), true);
  // Clips are compared by pointer: next is the 20 s clip, not the 5 s one that shares its name.
  EXPECT_EQ(src()->clip(), next);
}

TEST_F(MusicTest, LoadFindsTracksByNameAndSurvivesAMissingOne) {
  PackSounds({{"tracks/calm", 2}});
  MakePlayer();
  std::optional<FileStatus> status;
  AudioClipPtr clip;
  // Load takes the bare name and looks under tracks/, as the logged path shows. A missing track
  // still calls back, with a null clip.
  MusicManager::Load([&](AudioClipPtr c, FileStatus s) { clip = c, status = s; }, "nope");
  StepUntil([&] { return status.has_value(); }, "loading a missing track");
  EXPECT_EQ(status, FileStatus::NotFound);
  EXPECT_FALSE(clip);
  EXPECT_EQ(Logged("[MusicManager] Load: tracks/nope NotFound"), 1);

  status.reset();
  MusicManager::Load([&](AudioClipPtr c, FileStatus s) { clip = c, status = s; }, "calm");
  StepUntil([&] { return status.has_value(); }, "loading a track");
  EXPECT_EQ(status, FileStatus::Success);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->name(), "calm");
  EXPECT_EQ(MusicManager::audioClip(), clip);
  EXPECT_FALSE(MusicManager::IsPlaying()) << "outside the home screen a loaded track waits";

  // The current track again is not reloaded; with autoplay it starts from the top.
  status.reset();
  MusicManager::Load([&](AudioClipPtr c, FileStatus s) { clip = c, status = s; }, "calm");
  EXPECT_EQ(status, FileStatus::Success) << "answered at once, without a load";
  EXPECT_EQ(MusicManager::audioClip(), clip);
  Run(0.5);
  EXPECT_TRUE(MusicManager::IsPlaying());
  // After 0.5 s of playing the position is about 0.5, so the track began at 0.
  EXPECT_NEAR(src()->time(), 0.5, 0.05);
}

TEST_F(MusicTest, TheNewestPlayerIsAddressedUntilItGoes) {
  MusicManager* first = MakePlayer();
  // No frame is stepped before the check, so a new player is addressed as soon as it is added.
  auto* scene = GameObject::Create("SceneMusic")->AddComponent<MusicManager>();
  EXPECT_EQ(MusicManager::instance(), scene);
  PlayTone();
  GameObject::Destroy(scene->gameObject());
  app.Step();
  EXPECT_EQ(MusicManager::instance(), first);
  EXPECT_FALSE(MusicManager::IsPlaying()) << "the scene's source went with it";
  EXPECT_EQ(MusicManager::audioClip()->name(), "tone") << "the current track outlives players";
  started.reset();
  // The clip that outlived its player is started again, now on the first player's source.
  MusicManager::Init([this](bool ok) { started = ok; }, MusicManager::audioClip(), true);
  Run(0.2);
  EXPECT_EQ(started, true);
  EXPECT_TRUE(first->audioSourceReal->isPlaying());
}

TEST_F(MusicTest, WithoutAPlayerTheStaticsWarnAndDoNothing) {
  std::optional<FileStatus> status;
  MusicManager::Load([&](AudioClipPtr, FileStatus s) { status = s; }, "calm");
  // The callback still runs, and before Load returns, so a caller waiting for an answer gets one.
  EXPECT_EQ(status, FileStatus::Fail);
  MusicManager::Stop(nullptr, true, 1.5f);
  MusicManager::Pause();
  EXPECT_FALSE(MusicManager::IsPlaying());
  // With no player to ask, the maximum volume falls back to 1 instead of the usual 0.75.
  EXPECT_FLOAT_EQ(MusicManager::MaxVolume(), 1);
  EXPECT_GE(Logged("no music player"), 2);
}

}  // namespace
}  // namespace tt
