#pragma once
// Writes an object graph as the bytes .NET's BinaryFormatter produces for it: objects breadth-first
// from the root, ids in the order objects are first met, libraries just before their first use,
// full member type information, metadata reused through ClassWithId, value types inline with
// negative ids, strings inline where met, null runs in arrays.
//
// Ids come from one counter that also numbers libraries and value types, and .NET moves it on
// every lookup of an already numbered object unless that object was the one looked up last, so
// a repeated reference can leave a gap. A schema marked valueType is written inline wherever it
// is held (a struct or enum in a field of its own type); a value boxed in an object slot is an
// object of its own, so give it a schema that is not marked. Strings carry no identity and each
// is written as a new object, except "" which is one object in .NET.
#include <cstdint>
#include <vector>

#include "engine/serial/nrbf_graph.h"
#include "engine/serial/nrbf_reader.h"
#include "engine/serial/nrbf_result.h"

namespace tt {

struct NrbfWriteOptions {
  // .NET has one empty string object (String.Empty), so every "" after the first is a reference.
  bool shareEmptyString = true;
  size_t maxDepth = 64;  // nesting of inline value types
  // Inline value types are copied into every place that holds them, so a graph sharing them can
  // grow without bound; writing stops past this size.
  size_t maxBytes = size_t(1) << 28;
  // The limits the stream will be read back with: a graph the reader would refuse is refused
  // here, as it is written, counted as the reader counts (objects, values, string bytes, array
  // lengths, members, nesting). Null: only the writer's own bounds apply.
  const NrbfLimits* readerLimits = nullptr;
};

// Fails (with the output offset reached) on a graph that cannot be written: no root, a value that
// does not fit its declared type, element counts that disagree with lengths, invalid UTF-8.
NrbfResult<std::vector<uint8_t>> WriteNrbf(const NrbfGraph& graph, const NrbfWriteOptions& options = {});
NrbfResult<std::vector<uint8_t>> WriteNrbf(const NrbfNode& root, const NrbfWriteOptions& options = {});

}  // namespace tt
