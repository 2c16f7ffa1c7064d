#pragma once
// Records the input a session receives, frame by frame, and plays it back into another session:
// bug reports that replay themselves and bot runs that start from a human's moves. Files are JSON
// lines, one event each: {"f":12,"k":"touch","id":0,"ph":"began","x":540,"y":960}.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/input/input.h"

namespace tt {

struct RecordedInput {
  int64_t frame = 0;  // frames after the recording started
  RawInput event;
};

class InputRecording {
 public:
  static constexpr size_t kMaxEvents = 1'000'000;

  // Starts collecting every event the input module applies from its next frame on.
  void Start(InputSystem& input);
  void Stop();
  bool recording() const { return _input != nullptr; }

  const std::vector<RecordedInput>& events() const { return _events; }
  void Clear() { _events.clear(); }

  bool Save(const std::filesystem::path& path, std::string* error = nullptr) const;
  // Refuses malformed lines and files of more than kMaxEvents events (with the line in error).
  bool Load(const std::filesystem::path& path, std::string* error = nullptr);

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
};

}  // namespace tt
