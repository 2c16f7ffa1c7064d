#pragma once
// The save model (GameData, UserData with its bases, SaveData, UnlockType) described as NRBF class
// schemas, with a strict mapping between the graph and the JSON the peer program prints. Tests and
// the benchmark use it to drive the codec with the real file layout.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/serial/nrbf_graph.h"

namespace tt::savetest {

// Every field of the model with its default value (a new GameData with eight empty lists).
nlohmann::json DefaultSave();
// A save with every field set to something other than its default and `itemsPerList` items in
// each of the eight lists; `seed` varies the values.
nlohmann::json FilledSave(int itemsPerList, int seed = 1);

// Builds the graph the .NET records would have: each string its own object, lists grown by adding.
NrbfGraph GraphFromJson(const nlohmann::json& save);
// Maps a graph read from a file back to JSON; false with a reason when it is not a GameData graph
// of the expected shape.
bool JsonFromGraph(const NrbfGraph& graph, nlohmann::json& out, std::string& error);

// Rounds float members to single precision so texts printed by either side compare equal.
nlohmann::json Canonical(nlohmann::json save);

}  // namespace tt::savetest
