#pragma once
// taletap --record FILE and --replay FILE: a whole session's input, frame lengths, window changes
// and wall clock, written at the end of a run and played back into a fresh game that then reaches
// the same save bytes and draws the same pictures at the same frames.
//
// Both sides run the workers in lockstep (AppConfig::lockstepWorkers) and read the calendar from
// a clock stepped by frames, starting where the recording's started, so neither the machine's
// speed nor the day it replays on changes what the game does.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/input/input_recording.h"

namespace tt {

struct Options;

// The options of a command line that change how the game plays (the test ad network, the
// language, a start from a notification), as they are kept in a recording.
std::vector<std::string> PlayAffectingArgs(const std::vector<std::string>& args);
// Takes those options from a recording into o; false (with why) when the recording holds any other.
bool ApplyRecordedArgs(const std::vector<std::string>& args, Options& o, std::string& why);

// Local time as it was where the session was recorded (its offset from UTC).
void PinTimeZone(int offsetMinutes);

// The wall clock of a recorded or replayed session: its start plus the real time its frames ran.
class SessionWallClock {
 public:
  void Install(App& app, int64_t startUnixMicros);
  void Update(App& app);

 private:
  int64_t _start = 0;
  std::shared_ptr<std::atomic<int64_t>> _now = std::make_shared<std::atomic<int64_t>>(0);
};

// Add before the engine's modules, so each frame's clock is set before anything reads it.
class SessionRecorder : public AppModule {
 public:
  SessionRecorder(App& app, std::filesystem::path file, std::vector<std::string> playArgs);
  void PollInput(App& app) override;
  void EndFrame(App& app) override;
  // Writes the file (call once the run is over); false with the reason.
  bool Finish(App& app, std::string* error);

 private:
  void Hook(App& app);

  std::filesystem::path _file;
  InputRecording _rec;
  RecordingHeader _header;
  SessionWallClock _clock;
  bool _hooked = false;
  int _screenW = 0, _screenH = 0;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Plays a loaded session back. Add before the engine's modules; call Begin once they are in, and
// BeforeFrame before every frame until it returns false (the session's end).
class SessionReplayer : public AppModule {
 public:
  SessionReplayer(App& app, InputRecording recording, bool window);
  void Begin(App& app);
  bool BeforeFrame(App& app);
  void PollInput(App& app) override;
  const RecordingHeader& header() const { return *_rec.header(); }

 private:
  InputRecording _rec;
  bool _window = false;
  SessionWallClock _clock;
  size_t _nextInput = 0;
  size_t _nextWindow = 0;
  size_t _nextResize = 0;
};

// --replay: loads and checks the file, takes its seed, step, options and time zone into o and
// picks the data folder (a new one unless given; never one that holds a save). False after
// printing why: the caller exits with 2.
bool PrepareReplay(Options& o, InputRecording& rec);
// Runs the session to its last frame and ends it as the recording did; 1 when it stopped early.
int RunReplay(App& app, SessionReplayer& replayer, bool window);

}  // namespace tt
