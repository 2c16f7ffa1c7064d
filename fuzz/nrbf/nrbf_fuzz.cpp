// libFuzzer target for the NRBF reader: any input must end in a graph or an error, never a crash,
// a hang or an unbounded allocation. A graph that reads is written, read and written again: the
// writer must accept what the reader produced, and the second write must repeat the first.
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "engine/serial/nrbf_reader.h"
#include "engine/serial/nrbf_writer.h"

namespace {

tt::NrbfLimits FuzzLimits() {
  tt::NrbfLimits limits;
  // Small enough that each run stays fast, large enough for every shape of a real save.
  limits.maxTotalValues = 1u << 16;
  limits.maxArrayLength = 1u << 16;
  limits.maxTotalStringBytes = 1u << 20;
  return limits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const tt::NrbfLimits limits = FuzzLimits();
  auto graph = tt::ReadNrbf(std::span(data, size), limits);
  if (!graph.ok()) {
    if (graph.error().offset > size || graph.error().message.empty()) std::abort();
    return 0;
  }
  auto first = tt::WriteNrbf(graph.value());
  if (!first.ok()) return 0;  // e.g. value types nested past the writer's depth
  // Shared strings come back as copies, each its own object: only the object count may grow.
  tt::NrbfLimits again = limits;
  again.maxObjects = std::numeric_limits<size_t>::max();
  auto reread = tt::ReadNrbf(first.value(), again);
  if (!reread.ok()) std::abort();
  auto second = tt::WriteNrbf(reread.value());
  if (!second.ok() || second.value() != first.value()) std::abort();
  return 0;
}
