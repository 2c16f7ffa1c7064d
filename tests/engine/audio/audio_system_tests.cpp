// Backend choice and the device backend under SDL's dummy driver, which this file sets before any
// test runs, so no test touches a real sound card however it is started.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/audio/silent_backend.h"
#include "tests/engine/audio/audio_test_util.h"
#include "tests/support/wait_for_worker.h"

namespace tt {
namespace {

const bool kDummyDriver = setenv("SDL_AUDIODRIVER", "dummy", 1) == 0;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(AudioSystem, DummyDriverFallsBackToSilentAndSaysSoOnce) {
  ASSERT_TRUE(kDummyDriver);
  ::testing::internal::CaptureStderr();
  {
    AudioSystem system;
    EXPECT_TRUE(system.silent());
    EXPECT_EQ(system.backend().name(), "silent");
    for (int i = 0; i < 10; ++i) system.Update(1.0 / 60);
  }
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(log, "[Audio] no audio device, using silent output"), 1u) << log;
}

TEST(AudioSystem, NewestSystemIsCurrentAndTheListenerFollowsIt) {
  EXPECT_EQ(AudioSystem::Current(), nullptr);
  EXPECT_EQ(AudioListener::volume(), 1.f);
  AudioListener::SetVolume(0.2f);  // no system: ignored
  EXPECT_EQ(AudioListener::volume(), 1.f);
  {
    AudioSystem outer(AudioOutput::Silent);
    AudioListener::SetVolume(0.4f);
    {
      AudioSystem inner(std::make_unique<SilentBackend>());
      EXPECT_EQ(AudioSystem::Current(), &inner);
      EXPECT_EQ(AudioListener::volume(), 1.f);
      AudioListener::SetPause(true);
      EXPECT_TRUE(inner.paused());
    }
    EXPECT_EQ(AudioSystem::Current(), &outer);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.4f);
    EXPECT_FALSE(AudioListener::pause());
    AudioListener::SetVolume(-3.f);
    EXPECT_EQ(outer.volume(), 0.f);
  }
  EXPECT_EQ(AudioSystem::Current(), nullptr);
}

// Under the dummy driver the device either opens, and then really pulls samples through our
// mixer, or refuses with a reason; both leave SDL ready to open it again.
TEST(SdlMixerBackend, DummyDriverOpensAndPlaysOrRefusesCleanly) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::string error;
    auto device = SdlMixerBackend::Open(&error);
    if (!device) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(device->name(), "dummy");
    EXPECT_TRUE(device->silent());
    AudioMixer& m = device->mixer();
    auto ch = m.CreateChannel();
    auto voice = m.Play(ch, testing::SineClip(30), 0, false);
    test::WaitForWorker([&] { return m.Position(voice).value_or(0) > 0; }, [] {}, "the device thread never rendered");
    device->Update(10.0);  // the device keeps its own time
    EXPECT_LT(m.Position(voice).value_or(0), 9.0);
  }
}

}  // namespace
}  // namespace tt
