#pragma once
// The game clock. Game time follows the time scale (0 freezes it); unscaled and real time go on.
// Static accessors read the running App's clock.
#include <chrono>
#include <cstdint>
#include <memory>

namespace tt {

// Where the frame loop reads the time; tests inject a manual clock to step time exactly.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double Now() = 0;  // seconds, monotonic
};

class SteadyClock : public Clock {
 public:
  double Now() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
};

class ManualClock : public Clock {
 public:
  double Now() override { return _now; }
  void Advance(double seconds) { _now += seconds; }

 private:
  double _now = 0;
};

class TimeState {
 public:
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  double time = 0;
  double unscaledTime = 0;
  double realtimeSinceStartup = 0;
  double realDeltaTime = 0;  // this frame's real length, unclamped (what a recording keeps)
  int64_t frameCount = 0;
  // The real-time driver never reports a longer frame than this (a stall or a breakpoint).
  float maximumDeltaTime = 1.f / 3.f;
  // Frame rate the game asks for; the window driver sleeps to it when vertical sync is off.
  int targetFrameRate = 60;
  int vSyncCount = 1;

  // Advances by one frame of unscaled length dt, and real time by realDt.
  void Advance(double dt, double realDt);
};

struct Time {
  static float deltaTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static double time();
  static double unscaledTime();
  static double realtimeSinceStartup();
  static int64_t frameCount();
};

}  // namespace tt
