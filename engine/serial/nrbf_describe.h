#pragma once
// Human-readable text of a graph for logs and the dump tool: one line per member or element,
// objects shown once and later referred to by their number.
#include <string>

#include "engine/serial/nrbf_graph.h"

namespace tt {

// Stops after maxLines lines so a huge or hostile graph cannot flood a log.
std::string NrbfDescribe(const NrbfGraph& graph, size_t maxLines = 10000);
std::string NrbfDescribeValue(const NrbfValue& value);

}  // namespace tt
