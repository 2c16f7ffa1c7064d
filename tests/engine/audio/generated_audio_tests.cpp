// The sounds the build synthesises: every name the game plays is there, decodes through the engine,
// has headroom, and every music loop joins its end to its start without a click.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/generated_audio.h"

namespace tt {
namespace {

// Maps each file name, extension included, to its length in seconds. Blank lines and # lines are
// skipped, and a file that can't be opened gives an empty map. A length that isn't a number makes
// std::stod throw.
std::map<std::string, double> Manifest() {
  std::map<std::string, double> files;
  std::ifstream in(GeneratedAudioFolder() / "manifest.tsv");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    auto tab = line.find('\t');
    files[line.substr(0, tab)] = std::stod(line.substr(tab + 1));
  }
  return files;
}

TEST(GeneratedAudio, EveryNameTheGamePlaysIsGenerated) {
  auto files = Manifest();
  ASSERT_FALSE(files.empty()) << "no manifest in " << GeneratedAudioFolder();
  const char* names[] = {
      "Sounds/sfx_intro", "Sounds/sfx_click", "Sounds/sfx_type", "Sounds/sfx_score_loop", "Sounds/sfx_score_stop",
      "Sounds/sfx_timer_0", "Sounds/sfx_timer_1", "Sounds/sfx_toast_notice", "Sounds/sfx_toast_error",
      "Sounds/sfx_toast_unlock", "Sounds/sfx_win", "Sounds/sfx_lose", "Sounds/sfx_true", "Sounds/sfx_false",
      "Sounds/sfx_pop", "Sounds/sfx_coin", "Sounds/sfx_spin", "Sounds/sfx_reward", "Sounds/sfx_option_appear",
      "Sounds/sfx_option_pick", "Sounds/sfx_magic", "Sounds/sfx_buy", "Sounds/sfx_equip", "Sounds/sfx_wheel_stop",
      "Sounds/sfx_gift_open", "Sounds/sfx_coins_fly", "Sounds/sfx_popup_open", "Sounds/sfx_popup_close",
      "Sounds/sfx_locked", "Ambience/amb_park", "Ambience/amb_night", "Ambience/amb_beach", "Ambience/amb_snow",
      "Ambience/amb_room", "Bgm/Bgm Gameplay 01",
      "Bgm/Bgm Gameplay 02", "Bgm/Bgm Gameplay 03", "tracks/home_01", "tracks/home_02"};
  // The game's names carry no extension but the manifest's do. The check runs one way: extra files
  // in the manifest pass.
  for (const char* n : names) EXPECT_TRUE(files.count(std::string(n) + ".wav")) << n;
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(files.count("Sounds/sfx_crowd_applause_0" + std::to_string(i) + ".wav"));
    EXPECT_TRUE(files.count("Sounds/sfx_crowd_oohs_0" + std::to_string(i) + ".wav"));
  }
}

TEST(GeneratedAudio, ClipsDecodeWithHeadroomAndLoopsJoinCleanly) {
  for (auto& [file, seconds] : Manifest()) {
    std::string error;
    auto clip = AudioClip::Load(GeneratedAudioFolder() / file, &error);
    ASSERT_TRUE(clip) << file << ": " << error;
    EXPECT_NEAR(clip->length(), seconds, 0.001) << file;
    const float* d = clip->data();
    // Data is interleaved stereo and samples() counts frames, so n counts floats, with the left
    // channel at even indices.
    const size_t n = clip->samples() * 2;
    float peak = 0, typicalStep = 0;
    for (size_t i = 0; i < n; ++i) peak = std::max(peak, std::fabs(d[i]));
    // The mean change between neighbouring left samples shows how fast this clip normally moves,
    // which sets the scale for judging its loop seam.
    for (size_t i = 2; i < n; i += 2) typicalStep += std::fabs(d[i] - d[i - 2]);
    typicalStep /= static_cast<float>(n / 2);
    EXPECT_LE(peak, 0.9f) << file << " has no headroom";
    EXPECT_GE(peak, 0.2f) << file << " is nearly silent";
    // True for whatever lies outside Sounds/, that is ambience, music and tracks. The folder
    // decides, not the name: Sounds/sfx_score_loop is held to the one-shot rules.
    const bool loop = file.rfind("Sounds/", 0) != 0;
    for (int c = 0; c < 2; ++c) {
      float first = d[c], last = d[n - 2 + c];
      if (loop) {
        EXPECT_GE(seconds, 15.0) << file;
        // The jump from last to first sample may be up to 20 typical steps, so a mean step of
        // 0.002 allows 0.04. The 0.01 floor keeps very smooth clips from failing on a tiny
        // difference.
        EXPECT_LT(std::fabs(first - last), std::max(0.01f, 20 * typicalStep)) << file << " clicks at its loop point";
      } else {
        // One-shots start and stop against silence, so either end away from zero would be heard as
        // a click.
        EXPECT_LT(std::fabs(first), 0.01f) << file << " does not start at zero";
        EXPECT_LT(std::fabs(last), 0.01f) << file << " does not end at zero";
      }
    }
  }
}

}  // namespace
}  // namespace tt
