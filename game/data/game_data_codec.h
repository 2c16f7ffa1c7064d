#pragma once
// GameData ⇄ the MS-NRBF bytes .NET's BinaryFormatter writes for the save model. Reading is
// strict: only the model's classes, with exactly their members and member types, are accepted;
// stream errors carry the byte offset from the reader.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/serial/nrbf_graph.h"
#include "engine/serial/nrbf_reader.h"
#include "game/data/game_data.h"
#include "game/util/file_extend.h"

namespace tt {

struct GameDataCodec {
  // What a save file may hold; the writer refuses a record past them, so every save reads back.
  static const NrbfLimits& Limits();
  static NrbfGraph ToGraph(const GameData& data);
  // Null with the reason when the graph is not a GameData of the model's shape.
  static std::unique_ptr<GameData> FromGraph(const NrbfGraph& graph, std::string& error);

  // Straight between the record and the bytes where the file allows it, through the graph
  // otherwise; both ways give the same bytes and the same record.
  static bool Encode(const GameData& data, std::vector<uint8_t>& out, std::string& error);
  static std::unique_ptr<GameData> Decode(std::span<const uint8_t> bytes, std::string& error);
  // Always through the graph: the reference the direct path is checked against.
  static bool EncodeViaGraph(const GameData& data, std::vector<uint8_t>& out, std::string& error);
  static std::unique_ptr<GameData> DecodeViaGraph(std::span<const uint8_t> bytes, std::string& error);
};

template <>
struct SaveCodec<GameData> {
  static bool Encode(const GameData& d, std::vector<uint8_t>& out, std::string& error) {
    return GameDataCodec::Encode(d, out, error);
  }
  static std::unique_ptr<GameData> Decode(std::span<const uint8_t> bytes, std::string& error) {
    return GameDataCodec::Decode(bytes, error);
  }
};

}  // namespace tt
