#pragma once
// The command line of the taletap executable.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tt {

// Service addresses and keys from the command line (--remote-config, --service KEY=VALUE).
struct ServiceOptions {
  std::string remoteConfigFile;
  std::vector<std::pair<std::string, std::string>> settings;
  std::optional<int> fromNotification;  // --from-notification ID
};

struct Options {
  bool headless = false;
  bool help = false;
  bool version = false;
  std::optional<int64_t> frames;      // stop after this many frames
  std::filesystem::path dataDir;      // empty: the default data folder
  uint64_t seed = 0;
  bool seedGiven = false;
  std::optional<bool> fixedStep;      // default: fixed when headless, real time in a window
  double step = 1.0 / 60.0;
  std::filesystem::path screenshotDir;
  int screenshotEvery = 30;
  std::string lang;
  bool gallery = false;
  bool listAssets = false;
  std::string viewKey;
  ServiceOptions services;
  std::optional<int> autoplay;        // the bot plays this many levels
  std::string policy = "right";       // how the bot answers: right, wrong, random, ads
  std::string mode = "story";         // what the bot plays: story, drag, premium
  bool spend = false;                 // the bot spends its coins in the shop and on the wheel
  // The built-in ad network.
  std::optional<double> adsFill;      // share of ad loads that succeed, 0..1
  std::optional<double> adsLatency;   // seconds from an ad request to its answer
  std::optional<int> adsFail;         // the error code failed loads and every show report
  bool offline = false;               // the device reports no connection
  bool adsSkip = false;               // rewarded ads are closed as soon as they allow
  int reportEvery = 0;                // the bot prints its pace and memory every N levels
  std::filesystem::path recordFile;   // --record: the session's input is written here at the end
  std::filesystem::path replayFile;   // --replay: a recorded session is played back
};

// Bounds of the numeric flags.
inline constexpr int64_t kMaxFrames = 100'000'000;
inline constexpr double kMinFixedStep = 0.001;
inline constexpr double kMaxFixedStep = 1.0;
inline constexpr int kMaxAutoplayLevels = 100000;
inline constexpr double kMaxAdsLatency = 60;

struct ParseResult {
  Options options;
  std::string error;  // non-empty: the line is wrong; exit 2
};

ParseResult ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace tt
