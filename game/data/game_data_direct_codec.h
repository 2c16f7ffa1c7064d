#pragma once
// GameData straight to and from the save file's bytes, without the object graph in between: it
// writes the records in the one layout the graph writer gives them (the same bytes), and reads a
// file in that layout in one pass. Anything else that is still a valid save (extra members, strings
// shared elsewhere, another record order, a limit reached) it leaves to the graph codec, which has
// the last word on what a file holds and why it is refused.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/serial/nrbf_reader.h"
#include "game/data/game_data.h"

namespace tt {

struct GameDataDirectCodec {
  // False when the record needs the graph writer to say why it cannot be written (a reader's
  // limit, text that is not UTF-8); out holds nothing useful then.
  static bool Encode(const GameData& data, const NrbfLimits& limits, std::vector<uint8_t>& out);
  // Null when the file is not in the direct layout, or when anything in it needs the graph
  // reader's judgement (which then accepts it or says why not).
  static std::unique_ptr<GameData> Decode(std::span<const uint8_t> bytes, const NrbfLimits& limits);
};

}  // namespace tt
