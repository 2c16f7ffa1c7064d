// AudioSource on a GameObject in a running App, with the silent backend keeping the game's time.
#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/silent_backend.h"
#include "engine/core/game_object.h"
#include "tests/engine/audio/audio_test_util.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

using testing::SineClip;

// A tenth of that frame, about 1.7 ms, so a position that is one whole update early or late fails
// the check.
constexpr float kTol = 1.f / 600;  // well under a frame of 1/60 s

// Renders what a sound card would get each frame and keeps the loudest sample, so tests can hear.
class ListeningBackend final : public AudioBackend {
 public:
  std::string_view name() const override { return "test"; }
  bool silent() const override { return false; }
  // Overwrites peak on each update, so a reading covers only the latest frame. A test that changes
  // a level runs a few frames first, which leaves the transition out of the value it checks.
  void Update(double dt) override {
    int frames = static_cast<int>(std::lround(dt * AudioClip::kSampleRate));
    std::vector<float> buf(static_cast<size_t>(frames) * 2);
    _mixer.Render(buf.data(), frames);
    peak = testing::Peak(buf);
  }
  float peak = 0;
};

class AudioSourceTest : public test::AppTest {
 protected:
  AudioSourceTest() { app.AddModule<AudioSystem>(AudioOutput::Silent); }

  // The object stays inactive while the source is set up, so the closing activation finds the clip
  // and the flag already in place and is what triggers play on awake. With the default of false,
  // the test starts playback itself.
  AudioSource* MakeSource(AudioClipPtr clip, bool playOnAwake = false) {
    auto* go = GameObject::Create("Speaker");
    go->SetActive(false);
    auto* s = go->AddComponent<AudioSource>();
    s->SetPlayOnAwake(playOnAwake);
    s->SetClip(std::move(clip));
    go->SetActive(true);
    return s;
  }
  AudioMixer& mixer() { return app.GetModule<AudioSystem>()->mixer(); }
};

// The three advances add up to 1.05 s, just past the 1 s clip. The 0.25 s run at time scale 0 must
// still count, or the clip would be playing at the end. A clip that has run out reads time 0, not
// its length.
TEST_F(AudioSourceTest, PlaysForTheClipLengthOnTheUnscaledClock) {
  auto* s = MakeSource(SineClip(1.0));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  app.Advance(0.5);
  EXPECT_NEAR(s->time(), 0.5f, kTol);
  Time::SetTimeScale(0);  // an ad freezes the game; its sound goes on
  app.Advance(0.25);
  EXPECT_NEAR(s->time(), 0.75f, kTol);
  app.Advance(0.3);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.f);
}

// At pitch 2, 0.45 s of wall time covers 0.9 s of the clip, and any timing error doubles with it,
// hence the wider tolerance. The next 0.1 s takes it past the end. The looped source has then run
// 0.45 + 0.1 + 0.7 = 1.25 s, which wraps to 0.25.
TEST_F(AudioSourceTest, PitchShortensAndLoopWraps) {
  auto* fast = MakeSource(SineClip(1.0));
  fast->SetPitch(2);
  auto* looped = MakeSource(SineClip(1.0));
  looped->SetLoop(true);
  fast->Play();
  looped->Play();
  app.Advance(0.45);
  EXPECT_TRUE(fast->isPlaying());
  EXPECT_NEAR(fast->time(), 0.9f, 2 * kTol);
  app.Advance(0.1);
  EXPECT_FALSE(fast->isPlaying());
  app.Advance(0.7);
  EXPECT_TRUE(looped->isPlaying());
  EXPECT_NEAR(looped->time(), 0.25f, kTol);
  fast->SetPitch(-1);  // clamped: no reverse play
  EXPECT_EQ(fast->pitch(), 0.f);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndStopRewinds) {
  auto* s = MakeSource(SineClip(3.0));
  s->Play();
  app.Advance(1.0);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  app.Advance(1.0);
  EXPECT_NEAR(s->time(), 1.f, kTol);
  s->UnPause();
  app.Advance(0.5);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 1.5f, kTol);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->time(), 0.f);
}

// The listener's pause flag belongs to the game. If the application pause were routed through it,
// resuming could undo a pause the game had set itself, so the flag must still read false while the
// sound is held.
TEST_F(AudioSourceTest, ApplicationPauseHoldsEverySoundWithoutTouchingTheListener) {
  auto* s = MakeSource(SineClip(3.0));
  s->Play();
  app.Advance(0.5);
  app.SendPause(true);
  app.Advance(1.0);
  EXPECT_NEAR(s->time(), 0.5f, 2 * kTol);
  EXPECT_FALSE(AudioListener::pause());
  app.SendPause(false);
  app.Advance(0.5);
  EXPECT_NEAR(s->time(), 1.0f, 2 * kTol);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, TimeSetBeforePlayIsTheStartAndSeeksWhilePlaying) {
  auto* s = MakeSource(SineClip(4.0));
  s->SetTime(2.5f);
  EXPECT_EQ(s->time(), 2.5f);
  s->Play();
  app.Advance(0.5);
  EXPECT_NEAR(s->time(), 3.f, kTol);
  s->SetTime(1.f);
  app.Advance(0.5);
  EXPECT_NEAR(s->time(), 1.5f, kTol);
  s->SetTime(99.f);  // clamped to the clip
  EXPECT_LE(s->time(), 4.f);
  s->Stop();
  s->Play();  // a later Play starts from the top again
  EXPECT_EQ(s->time(), 0.f);
}

TEST_F(AudioSourceTest, OneShotsOverlapBesideTheMainClipAndStopWithIt) {
  auto* s = MakeSource(SineClip(5.0));
  auto pop = SineClip(0.3);
  s->PlayOneShot(pop);
  s->PlayOneShot(pop, 0.5f);
  EXPECT_FALSE(s->isPlaying());  // one-shots are not the source's clip
  EXPECT_EQ(mixer().voiceCount(), 2u);
  s->Play();
  EXPECT_EQ(mixer().voiceCount(), 3u);
  app.Advance(0.35);
  EXPECT_EQ(mixer().voiceCount(), 1u);  // the one-shots ended on their own
  s->PlayOneShot(pop);
  s->Stop();
  // Stopped voices leave the count only once the mixer has been updated, so a little time must
  // pass before it is read.
  app.Advance(0.05);
  EXPECT_EQ(mixer().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, EnablingPlaysOnAwakeAndDisablingStops) {
  auto* s = MakeSource(SineClip(2.0), /*playOnAwake=*/true);
  EXPECT_TRUE(s->isPlaying());
  app.Advance(0.5);
  s->gameObject()->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();  // refused on an inactive object
  EXPECT_FALSE(s->isPlaying());
  s->gameObject()->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  // Enabling again starts a new playback from the top; the 0.5 s reached before the object was
  // disabled is not resumed.
  EXPECT_EQ(s->time(), 0.f);
  GameObject::Destroy(s->gameObject());
  app.Step();
  EXPECT_EQ(mixer().voiceCount(), 0u);
}

TEST_F(AudioSourceTest, CopyTakesSettingsNotPlayback) {
  auto* s = MakeSource(SineClip(2.0));
  s->SetVolume(0.3f);
  s->SetLoop(true);
  s->SetPitch(1.5f);
  s->Play();
  auto* copy = GameObject::Instantiate(s->gameObject())->GetComponent<AudioSource>();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->clip(), s->clip());
  EXPECT_FLOAT_EQ(copy->volume(), 0.3f);
  EXPECT_TRUE(copy->loop());
  EXPECT_FLOAT_EQ(copy->pitch(), 1.5f);
  EXPECT_FALSE(copy->isPlaying());
  // Stopping the copy must not silence the original, which would happen if the two shared a voice
  // or channel.
  copy->Stop();
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, SourceOutlivingItsAudioSystemGoesQuietAndMovesOn) {
  auto* s = MakeSource(SineClip(2.0));
  {
    // The newest system is the current one, so this Play lands in the local mixer although the
    // source was made under the App's system. When the block ends, that mixer is destroyed with
    // the voice in it, and the source has to notice before its next call.
    AudioSystem local(AudioOutput::Silent);
    s->Play();
    EXPECT_EQ(local.mixer().voiceCount(), 1u);
  }
  EXPECT_FALSE(s->isPlaying());
  s->SetVolume(0.5f);  // touches nothing that is gone
  s->Play();           // back on the App's system
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(mixer().voiceCount(), 1u);
}

// Volume, mute and the listener volume as heard at the output.
TEST(AudioSourceLoudness, VolumeMuteAndListenerScaleWhatIsHeard) {
  App app{test::TestConfig("AudioSourceLoudness")};
  auto backend = std::make_unique<ListeningBackend>();
  // Ownership moves into the AudioSystem below, so this pointer is only good while app is alive.
  auto* ears = backend.get();
  app.AddModule<AudioSystem>(std::move(backend));
  auto* go = GameObject::Create("Speaker");
  auto* s = go->AddComponent<AudioSource>();
  s->SetClip(SineClip(10, 441, 0.8f));
  s->SetVolume(0.5f);
  s->Play();
  // Source volume scales the clip: 0.8 × 0.5 = 0.4. Halving the listener volume later halves that
  // to 0.2.
  app.RunFrames(3);
  EXPECT_NEAR(ears->peak, 0.4f, 0.01f);
  AudioListener::SetVolume(0.5f);
  app.RunFrames(3);
  EXPECT_NEAR(ears->peak, 0.2f, 0.01f);
  s->SetMute(true);
  app.RunFrames(3);
  EXPECT_EQ(ears->peak, 0.f);
  EXPECT_TRUE(s->isPlaying());
  s->SetMute(false);
  s->Stop();
  s->PlayOneShot(SineClip(1, 441, 0.8f), 0.5f);
  // Peak then holds the second frame alone, after the stopped clip's short fade, so only the
  // one-shot is measured.
  app.RunFrames(2);
  EXPECT_NEAR(ears->peak, 0.1f, 0.01f);  // 0.8 × one-shot 0.5 × source 0.5 × listener 0.5
}

}  // namespace
}  // namespace tt
