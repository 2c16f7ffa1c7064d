#pragma once
// A fresh App with the silent audio output (the same timing as a sound card, stepped 1/60 s a
// frame), the log kept, and small clips and packed folders made on the spot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/asset_catalog.h"
#include "engine/assets/asset_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "tests/engine/core/test_app.h"

namespace tt::test {

inline AudioClipPtr Tone(double seconds, std::string name = "tone") {
  size_t frames = static_cast<size_t>(std::lround(seconds * AudioClip::kSampleRate));
  std::vector<float> s(frames * 2);
  for (size_t i = 0; i < frames; ++i) s[2 * i] = s[2 * i + 1] = 0.4f * static_cast<float>(std::sin(0.06 * static_cast<double>(i)));
  return AudioClip::FromSamples(std::move(name), s.data(), frames);
}

// A 16-bit stereo WAV of a soft tone.
inline void WriteWav(const std::filesystem::path& file, double seconds) {
  const uint32_t frames = static_cast<uint32_t>(seconds * 44100);
  const uint32_t bytes = frames * 4;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  u32(36 + bytes);
  out << "WAVEfmt ";
  u32(16), u16(1), u16(2), u32(44100), u32(44100 * 4), u16(4), u16(16);
  out << "data";
  u32(bytes);
  for (uint32_t i = 0; i < frames; ++i) {
    auto v = static_cast<int16_t>(8000 * std::sin(0.06 * i));
    u16(static_cast<uint16_t>(v)), u16(static_cast<uint16_t>(v));
  }
}

class AudioTest : public AppTest {
 protected:
  AudioTest() {
    app.logger().AddListener([this](const LogLine& l) { log.push_back(l.text); });
  }

  int Logged(const std::string& text) const {
    return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  void Run(double seconds) { app.RunFrames(static_cast<int64_t>(std::lround(seconds * 60))); }

  // Packs the given keys ("Sounds/a") as short WAVs in a catalog of the test's own; a negative
  // length packs a file that is not sound at all.
  void PackSounds(const std::vector<std::pair<std::string, double>>& sounds) {
    std::string json = R"({"assets": [)";
    for (size_t i = 0; i < sounds.size(); ++i) {
      auto& [key, seconds] = sounds[i];
      const auto file = app.dataDir() / "packed" / (key + ".wav");
      if (seconds >= 0) {
        WriteWav(file, seconds);
      } else {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "not a sound";
      }
      if (i) json += ",";
      json += R"({"key": ")" + key + R"(", "type": "audio", "path": "packed/)" + key + R"(.wav"})";
    }
    json += "]}";
    std::string error;
    auto catalog = AssetCatalog::Parse(json, app.dataDir(), &error);
    ASSERT_TRUE(catalog) << error;
    AssetSystem::Current().SetCatalog(std::move(*catalog));
  }

  // Steps frames until done() holds, for work that finishes on a worker thread; fails loudly when
  // it never does.
  template <class F>
  void StepUntil(F done, const char* what) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      app.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(done()) << what << " never finished";
  }

  AudioSystem& audio = app.AddModule<AudioSystem>(AudioOutput::Silent);
};

}  // namespace tt::test
