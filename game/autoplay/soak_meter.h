#pragma once
// The bot's progress line for long runs (taletap --autoplay N --report-every K, scripts/soak):
// every K levels one JSON line on stdout with the pace, the slowest level and the process's
// resident memory, so a soak can see a leak or a level that hangs while it runs.
//
//   {"report":100,"levels_per_s":41.2,"slowest_s":0.31,"slowest_game_s":9.4,"rss_kb":81234,"peak_rss_kb":83012,
//    "heap_kb":52011,"assets":47,"objects":2525}
#include <chrono>
#include <cstdint>
#include <string>

namespace tt {

class App;

// Resident and peak resident memory of this process in KiB (0 where /proc cannot tell).
int64_t ResidentKb();
int64_t PeakResidentKb();

class SoakMeter {
 public:
  // The first level's time runs from here: loading and the home screen are part of it.
  explicit SoakMeter(int every = 0) : _every(every), _windowStart(Clock::now()), _lastLevel(_windowStart) {}
  bool on() const { return _every > 0; }
  // A level's result is in. Every level's time counts (those the bot plays on its way into a
  // mode too); counted ones add to levels, and each `every` of them prints the line.
  void LevelDone(App& app, int levels, bool counted);
  // The line itself, for the levels since the last one.
  std::string Line(int levels, double wallSeconds) const;

 private:
  using Clock = std::chrono::steady_clock;
  int _every = 0;
  Clock::time_point _windowStart, _lastLevel;
  double _lastLevelGameSeconds = 0;
  double _slowest = 0;      // wall seconds from one level's end to the next's, in this window
  double _slowestGame = 0;  // the same in game seconds
  int _windowLevels = 0;
};

}  // namespace tt
