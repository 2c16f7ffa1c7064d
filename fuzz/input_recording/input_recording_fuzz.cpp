// libFuzzer target for recorded sessions (taletap --replay reads them from anywhere): any input
// must end in a recording or an error naming its line, never a crash, a hang or an unbounded
// allocation. A recording that reads is written and read again: the writer must accept what the
// reader produced, and the second text must repeat the first.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/input/input_recording.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  tt::InputRecording rec;
  std::string error;
  if (!rec.Parse(text, &error)) {
    if (error.empty() || !rec.events().empty() || rec.header() || !rec.frameDeltas().empty() || !rec.windowEvents().empty())
      std::abort();
    return 0;
  }
  const std::string first = rec.ToText();
  tt::InputRecording again;
  if (!again.Parse(first, &error)) std::abort();
  if (again.ToText() != first) std::abort();
  if (again.events().size() != rec.events().size() || again.frameDeltas() != rec.frameDeltas()) std::abort();
  return 0;
}
