// Timing and mixing of the voice layer, driven through the silent backend as a headless game does.
#include <gtest/gtest.h>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/silent_backend.h"
#include "tests/engine/audio/audio_test_util.h"

namespace tt {
namespace {

using testing::Peak;
using testing::SineClip;
using testing::ZeroCrossings;

constexpr double kFrame = 1.0 / AudioClip::kSampleRate;

// Steps the silent backend the way the game loop does: many frames of 1/60 s.
void RunFor(SilentBackend& b, double seconds, double dt = 1.0 / 60) {
  int steps = static_cast<int>(std::lround(seconds / dt));
  for (int i = 0; i < steps; ++i) b.Update(dt);
}

class SilentTiming : public ::testing::Test {
 protected:
  SilentBackend backend;
  AudioMixer& mixer = backend.mixer();
  AudioMixer::ChannelId ch = mixer.CreateChannel();
};

TEST_F(SilentTiming, PositionFollowsElapsedTimeWithoutDrift) {
  auto id = mixer.Play(ch, SineClip(10), 0, false);
  RunFor(backend, 3.0);  // 180 updates of a 1/60 s frame that is not a whole number of samples
  ASSERT_TRUE(mixer.Position(id));
  EXPECT_NEAR(*mixer.Position(id), 3.0, kFrame);
  backend.Update(0);  // a frozen frame moves nothing
  EXPECT_NEAR(*mixer.Position(id), 3.0, kFrame);
}

TEST_F(SilentTiming, StartsAtTheRequestedPosition) {
  auto id = mixer.Play(ch, SineClip(2), 1.5, false);
  RunFor(backend, 0.25);
  EXPECT_NEAR(*mixer.Position(id), 1.75, kFrame);
  RunFor(backend, 0.3);
  EXPECT_FALSE(mixer.IsPlaying(id));
}

struct DurationCase {
  float pitch;
  double expectedSeconds;  // wall time a 1 s clip lasts
};

class PitchDuration : public SilentTiming, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(PitchDuration, NonLoopingClipEndsAfterItsLengthOverPitch) {
  auto [pitch, expected] = GetParam();
  mixer.SetChannelPitch(ch, pitch);
  auto id = mixer.Play(ch, SineClip(1.0), 0, false);
  backend.Update(expected - 0.01);
  EXPECT_TRUE(mixer.IsPlaying(id));
  EXPECT_NEAR(*mixer.Position(id), (expected - 0.01) * pitch, (pitch + 1) * kFrame);  // whole frames only
  backend.Update(0.02);
  EXPECT_FALSE(mixer.IsPlaying(id));
  EXPECT_FALSE(mixer.Position(id));
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Pitches, PitchDuration,
                         ::testing::Values(DurationCase{1.f, 1.0}, DurationCase{2.f, 0.5}, DurationCase{0.5f, 2.0},
                                           DurationCase{3.f, 1.0 / 3}));

TEST_F(SilentTiming, LoopWrapsAndKeepsPlaying) {
  auto id = mixer.Play(ch, SineClip(1.0), 0, true);
  RunFor(backend, 2.25);
  ASSERT_TRUE(mixer.IsPlaying(id));
  EXPECT_NEAR(*mixer.Position(id), 0.25, 2 * kFrame);
  mixer.SetLoop(id, false);  // the current pass is the last one
  RunFor(backend, 0.7);
  EXPECT_TRUE(mixer.IsPlaying(id));
  RunFor(backend, 0.1);
  EXPECT_FALSE(mixer.IsPlaying(id));
}

TEST_F(SilentTiming, PauseHoldsPositionAndStopEndsAtOnce) {
  auto id = mixer.Play(ch, SineClip(5), 0, false);
  RunFor(backend, 1.0);
  mixer.SetChannelPaused(ch, true);
  RunFor(backend, 2.0);
  EXPECT_TRUE(mixer.IsPlaying(id));
  EXPECT_NEAR(*mixer.Position(id), 1.0, kFrame);
  mixer.SetChannelPaused(ch, false);
  RunFor(backend, 0.5);
  EXPECT_NEAR(*mixer.Position(id), 1.5, kFrame);

  mixer.SetPaused(true);  // the listener's pause freezes every channel
  RunFor(backend, 1.0);
  EXPECT_NEAR(*mixer.Position(id), 1.5, kFrame);
  mixer.SetPaused(false);

  mixer.Stop(id);
  EXPECT_FALSE(mixer.IsPlaying(id));
  backend.Update(1.0 / 60);
  EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST_F(SilentTiming, PitchZeroHoldsAndSeekMoves) {
  auto id = mixer.Play(ch, SineClip(2), 0, false);
  mixer.SetChannelPitch(ch, 0);
  RunFor(backend, 5);
  EXPECT_NEAR(*mixer.Position(id), 0.0, kFrame);
  mixer.Seek(id, 1.25);
  EXPECT_NEAR(*mixer.Position(id), 1.25, kFrame);
  mixer.Seek(id, 99);  // past the end clamps to the last frame instead of ending silently
  EXPECT_TRUE(mixer.IsPlaying(id));
}

TEST_F(SilentTiming, DestroyedChannelEndsItsVoicesAndTakesNoNewOnes) {
  auto a = mixer.Play(ch, SineClip(1), 0, true);
  auto b = mixer.Play(ch, SineClip(1), 0, false);
  mixer.DestroyChannel(ch);
  EXPECT_FALSE(mixer.IsPlaying(a));
  EXPECT_FALSE(mixer.IsPlaying(b));
  EXPECT_EQ(mixer.Play(ch, SineClip(1), 0, false), 0u);
  EXPECT_EQ(mixer.Play(mixer.CreateChannel(), nullptr, 0, false), 0u);
}

TEST_F(SilentTiming, VoiceLimitStealsTheOldestOneShotAndSparesTheMusic) {
  auto music = mixer.Play(ch, SineClip(1), 0, true);
  auto first = mixer.Play(ch, SineClip(1), 0, false);
  for (size_t i = 0; i < AudioMixer::kMaxVoices; ++i) mixer.Play(ch, SineClip(0.1), 0, false);
  EXPECT_EQ(mixer.voiceCount(), AudioMixer::kMaxVoices);
  EXPECT_TRUE(mixer.IsPlaying(music));
  EXPECT_FALSE(mixer.IsPlaying(first));
}

// The device path renders sample by sample; the silent path jumps. Both must agree on every
// position and on the frame a clip ends, or headless runs would not match what players hear.
TEST(MixerRender, RenderingAndAdvancingAgree) {
  AudioMixer heard, silent;
  auto clip = SineClip(0.37);
  AudioMixer::VoiceId ids[2][2];
  AudioMixer* mixers[2] = {&heard, &silent};
  for (int m = 0; m < 2; ++m) {
    auto c = mixers[m]->CreateChannel();
    mixers[m]->SetChannelPitch(c, 1.37f);
    ids[m][0] = mixers[m]->Play(c, clip, 0.1, true);
    ids[m][1] = mixers[m]->Play(c, clip, 0, false);
  }
  std::vector<float> buf(1024 * 2);
  for (int block = 0; block < 40; ++block) {
    int frames = 300 + (block * 37) % 700;
    heard.Render(buf.data(), frames);
    silent.Render(nullptr, frames);
    for (int v = 0; v < 2; ++v) {
      ASSERT_EQ(heard.IsPlaying(ids[0][v]), silent.IsPlaying(ids[1][v])) << "block " << block;
      if (heard.IsPlaying(ids[0][v])) {
        EXPECT_NEAR(*heard.Position(ids[0][v]), *silent.Position(ids[1][v]), 1e-6);
      }
    }
  }
  EXPECT_FALSE(heard.IsPlaying(ids[0][1]));
  EXPECT_TRUE(heard.IsPlaying(ids[0][0]));
}

TEST(MixerRender, PitchResamplesTheClip) {
  for (float pitch : {0.5f, 1.f, 2.f}) {
    AudioMixer m;
    auto c = m.CreateChannel();
    m.SetChannelPitch(c, pitch);
    m.Play(c, SineClip(4, 441), 0, false);
    std::vector<float> buf(AudioClip::kSampleRate * 2);  // one second
    m.Render(buf.data(), AudioClip::kSampleRate);
    EXPECT_NEAR(ZeroCrossings(buf) / 2.0, 441.0 * pitch, 2) << "pitch " << pitch;
  }
}

TEST(MixerRender, VolumeMuteAndMasterScaleTheOutput) {
  AudioMixer m;
  auto c = m.CreateChannel();
  m.Play(c, SineClip(2, 441, 0.5f), 0, true);
  std::vector<float> buf(4096 * 2);
  auto steadyPeak = [&] {
    m.Render(buf.data(), 4096);  // lets the volume ramp settle
    m.Render(buf.data(), 4096);
    return Peak(buf);
  };
  EXPECT_NEAR(steadyPeak(), 0.5f, 0.01f);
  m.SetChannelVolume(c, 0.5f);
  EXPECT_NEAR(steadyPeak(), 0.25f, 0.01f);
  m.SetMasterVolume(0.5f);
  EXPECT_NEAR(steadyPeak(), 0.125f, 0.01f);
  m.SetChannelVolume(c, 7.f);  // clamped to 1
  EXPECT_NEAR(steadyPeak(), 0.25f, 0.01f);
  m.SetChannelMute(c, true);
  EXPECT_EQ(steadyPeak(), 0.f);
  EXPECT_EQ(m.voiceCount(), 1u);  // muted, not stopped
}

TEST(MixerRender, OneShotsOverlapAndSumWithTheirScale) {
  AudioMixer m;
  auto c = m.CreateChannel();
  auto clip = SineClip(1, 441, 0.4f);
  auto a = m.Play(c, clip, 0, false, 1.f);
  auto b = m.Play(c, clip, 0, false, 0.5f);
  std::vector<float> buf(4096 * 2);
  m.Render(buf.data(), 4096);
  EXPECT_NEAR(Peak(buf), 0.6f, 0.01f);
  EXPECT_TRUE(m.IsPlaying(a) && m.IsPlaying(b));
  m.StopChannel(c);
  m.Render(buf.data(), 4096);
  // Only the short fade of the stopped voices is left, then silence.
  for (size_t i = AudioMixer::kRampFrames * 2; i < buf.size(); ++i) ASSERT_EQ(buf[i], 0.f);
  EXPECT_EQ(m.voiceCount(), 0u);
}

TEST(MixerRender, LoudMixIsClampedNotWrapped) {
  AudioMixer m;
  auto c = m.CreateChannel();
  for (int i = 0; i < 4; ++i) m.Play(c, SineClip(1, 441, 0.9f), 0, false);
  std::vector<float> buf(2048 * 2);
  m.Render(buf.data(), 2048);
  EXPECT_LE(Peak(buf), 1.f);
  EXPECT_GE(Peak(buf), 0.99f);
}

}  // namespace
}  // namespace tt
