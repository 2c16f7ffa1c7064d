#pragma once
// Records the input a session receives, frame by frame, and plays it back into another session:
// bug reports that replay themselves and bot runs that start from a human's moves. Files are JSON
// lines, one event each: {"f":12,"k":"touch","id":0,"ph":"began","x":540,"y":960}.
//
// A whole session (taletap --record) starts with a header line that carries what else the run
// depends on (seed, build, step, screen, the wall clock's start) and adds the length of every frame
// that ran on real time ({"f":3,"dt":0.0171}) and the window's changes ({"f":9,"k":"window",
// "ev":"focus_lost"}). Frames count from 0, the session's first frame.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/input/input.h"

namespace tt {

struct RecordedInput {
  int64_t frame = 0;  // frames after the recording started
  RawInput event;
};

// What the window did to the game, besides input.
struct RecordedWindowEvent {
  enum class Kind { FocusLost, FocusGained, Hidden, Shown, Background, Foreground, Resized };
  int64_t frame = 0;
  Kind kind = Kind::FocusLost;
  int width = 0;  // Resized: the new screen size in pixels
  int height = 0;
};

struct RecordingHeader {
  static constexpr int kVersion = 1;
  static constexpr int64_t kMaxFrames = 20'000'000;  // about 92 hours at 60 frames a second
  static constexpr int kMaxScreenSide = 16384;
  static constexpr size_t kMaxArgs = 32;
  static constexpr size_t kMaxText = 256;

  int version = kVersion;
  std::string build;            // the game's version that recorded it
  uint64_t seed = 0;
  double fixedStep = 0;         // seconds per frame; 0: the frames ran on real time (see deltas)
  int screenWidth = 0;
  int screenHeight = 0;
  int64_t startUnixMicros = 0;  // the wall clock at the first frame
  int tzOffsetMinutes = 0;      // local time's offset from UTC then
  std::vector<std::string> args;  // the command-line options that change how the game plays
  int64_t frames = 0;           // how many frames the session ran
};

class InputRecording {
 public:
  static constexpr size_t kMaxEvents = 1'000'000;
  static constexpr size_t kMaxLineBytes = 64 * 1024;
  static constexpr uint64_t kMaxFileBytes = 512ull << 20;
  static constexpr int kMaxFingers = 32;
  static constexpr float kMaxCoordinate = 1e6f;
  static constexpr double kMaxFrameSeconds = 3600;

  // Starts collecting every event the input module applies from its next frame on.
  void Start(InputSystem& input);
  void Stop();
  bool recording() const { return _input != nullptr; }

  const std::vector<RecordedInput>& events() const { return _events; }
  void Clear();

  // A whole session's parts; a plain event file has none of them.
  const std::optional<RecordingHeader>& header() const { return _header; }
  void SetHeader(RecordingHeader header) { _header = std::move(header); }
  // One real length per frame when the header's step is 0, in frame order.
  const std::vector<double>& frameDeltas() const { return _deltas; }
  void AddFrameDelta(double seconds) { _deltas.push_back(seconds); }
  const std::vector<RecordedWindowEvent>& windowEvents() const { return _window; }
  void AddWindowEvent(const RecordedWindowEvent& e) { _window.push_back(e); }

  // The file's text: the header, the frame lengths, the window's changes, then the input.
  std::string ToText() const;
  bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;
  // Refuses malformed lines, events out of frame order and files past the limits above (with the
  // line in error); a session file also needs its header first, a known version, no event at or
  // after its last frame and, on real time, exactly one length per frame. Nothing is kept on refusal.
  bool Load(const std::filesystem::path& path, std::string* error = nullptr);
  bool Parse(std::string_view text, std::string* error = nullptr);

  // Queues the events into input so each lands that many frames after the next one.
  void Replay(InputSystem& input) const;

  static std::string ToJsonLine(const RecordedInput& r);
  static bool FromJsonLine(const std::string& line, RecordedInput& out, std::string* error = nullptr);

  ~InputRecording() { Stop(); }

 private:
  InputSystem* _input = nullptr;
  SubscriptionId _sub = 0;
  int64_t _startFrame = 0;
  std::vector<RecordedInput> _events;
  std::optional<RecordingHeader> _header;
  std::vector<double> _deltas;
  std::vector<RecordedWindowEvent> _window;
};

}  // namespace tt
