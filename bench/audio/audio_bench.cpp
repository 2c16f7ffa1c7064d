// Cost of the mixer on the device thread: one 1024-frame buffer (23 ms of sound) must render in
// a small fraction of that, with the game's busiest mix (music, a crowd and a burst of one-shots).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio_mixer.h"

namespace tt {
namespace {

AudioClipPtr Tone(double seconds) {
  std::vector<float> s(static_cast<size_t>(seconds * AudioClip::kSampleRate) * 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * static_cast<float>(std::sin(i * 0.01));
  return AudioClip::FromSamples("tone", s.data(), s.size() / 2);
}

void BM_RenderBuffer(benchmark::State& state) {
  AudioMixer m;
  auto clip = Tone(30);
  const int voices = static_cast<int>(state.range(0));
  for (int i = 0; i < voices; ++i) {
    auto ch = m.CreateChannel();
    m.SetChannelPitch(ch, 0.75f + 0.05f * static_cast<float>(i % 10));  // resampling on every voice
    m.Play(ch, clip, 0.1 * i, true);
  }
  std::vector<float> buf(1024 * 2);
  for (auto _ : state) {
    m.Render(buf.data(), 1024);
    benchmark::DoNotOptimize(buf.data());
  }
  state.SetItemsProcessed(state.iterations() * 1024 * voices);
}
BENCHMARK(BM_RenderBuffer)->Arg(1)->Arg(8)->Arg(32)->Arg(128);

// The silent backend's per-frame cost: advancing positions without rendering.
void BM_AdvanceFrame(benchmark::State& state) {
  AudioMixer m;
  auto clip = Tone(30);
  for (int i = 0; i < 32; ++i) m.Play(m.CreateChannel(), clip, 0, true);
  for (auto _ : state) m.Render(nullptr, 735);
}
BENCHMARK(BM_AdvanceFrame);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
