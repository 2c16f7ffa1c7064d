#pragma once
// Writes an object graph as the bytes .NET's BinaryFormatter produces for it: objects breadth-first
// from the root, ids in the order objects are first met, libraries just before their first use,
// full member type information, metadata reused through ClassWithId, value types inline with
// negative ids, strings inline where met, null runs in arrays.
#include <cstdint>
#include <vector>

#include "engine/serial/nrbf_graph.h"
#include "engine/serial/nrbf_result.h"

namespace tt {

struct NrbfWriteOptions {
  // .NET has one empty string object (String.Empty), so every "" after the first is a reference.
  bool shareEmptyString = true;
  size_t maxDepth = 64;  // nesting of inline value types
  // Inline value types are copied into every place that holds them, so a graph sharing them can
  // grow without bound; writing stops past this size.
  size_t maxBytes = size_t(1) << 28;
};

// Fails (with the output offset reached) on a graph that cannot be written: no root, a value that
// does not fit its declared type, element counts that disagree with lengths, invalid UTF-8.
NrbfResult<std::vector<uint8_t>> WriteNrbf(const NrbfGraph& graph, const NrbfWriteOptions& options = {});
NrbfResult<std::vector<uint8_t>> WriteNrbf(const NrbfNode& root, const NrbfWriteOptions& options = {});

}  // namespace tt
