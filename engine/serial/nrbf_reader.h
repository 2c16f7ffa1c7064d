#pragma once
// Reads an MS-NRBF stream (what .NET's BinaryFormatter writes) into a generic object graph.
// Everything is bounded: counts, lengths, nesting, references and total sizes are checked against
// the limits, and any truncated, foreign or hostile input ends in an NrbfError, never a crash.
#include <cstdint>
#include <span>

#include "engine/serial/nrbf_graph.h"
#include "engine/serial/nrbf_result.h"

namespace tt {

struct NrbfLimits {
  size_t maxObjects = 1u << 20;            // class, array and string records together
  size_t maxMembers = 4096;                // per class
  size_t maxArrayLength = 1u << 20;        // elements of one array
  size_t maxTotalValues = 1u << 20;        // member values and array elements of the whole graph
  size_t maxStringBytes = 1u << 24;        // one string
  size_t maxTotalStringBytes = 1u << 26;   // all strings, counting each copy of a shared one
  size_t maxDepth = 64;                    // nesting of inline (value type) records
  size_t maxRank = 32;
};

// Reads one whole stream: header, records, MessageEnd, and nothing after it.
NrbfResult<NrbfGraph> ReadNrbf(std::span<const uint8_t> bytes, const NrbfLimits& limits = {});

}  // namespace tt
