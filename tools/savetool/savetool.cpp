// savetool dump FILE        prints the save as JSON (every member, in file order)
// savetool make JSON FILE   writes a save from that JSON (atomically)
// Exit codes: 0 done, 2 bad arguments or bad input, 1 the output could not be written.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/data_folder.h"
#include "game/data/game_data_codec.h"
#include "game/data/game_data_json.h"

namespace {

int Usage() {
  std::cerr << "usage: savetool dump FILE | savetool make JSON FILE\n";
  return 2;
}

// An empty file counts as read and gives an empty string; rejecting it is left to the decoder or
// parser that follows.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return !in.bad();
}

int Dump(const std::string& path) {
  std::string bytes;
  if (!ReadFile(path, bytes)) {
    std::cerr << "savetool: cannot read " << path << "\n";
    return 2;
  }
  std::string error;
  // The span only views the string's memory, so bytes has to stay alive and unchanged during the
  // call.
  auto data = tt::GameDataCodec::Decode(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
  if (!data) {
    std::cerr << "savetool: " << path << " is not a save file: " << error << "\n";
    return 2;
  }
  // Errors go to the error stream, so standard output carries nothing but JSON and can be
  // redirected to a file that make reads back.
  std::cout << tt::GameDataJson::ToJson(*data).dump(2) << "\n";
  return 0;
}

// Parsing, conversion and encoding all finish in memory before outPath is touched, so bad input
// leaves an existing save as it was.
int Make(const std::string& jsonPath, const std::string& outPath) {
  std::string text;
  if (!ReadFile(jsonPath, text)) {
    std::cerr << "savetool: cannot read " << jsonPath << "\n";
    return 2;
  }
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    std::cerr << "savetool: " << jsonPath << " is not valid JSON: " << e.what() << "\n";
    return 2;
  }
  std::string error;
  auto data = tt::GameDataJson::FromJson(j, error);
  if (!data) {
    std::cerr << "savetool: " << jsonPath << ": " << error << "\n";
    return 2;
  }
  std::vector<uint8_t> bytes;
  if (!tt::GameDataCodec::Encode(*data, bytes, error)) {
    std::cerr << "savetool: cannot encode the save: " << error << "\n";
    return 2;
  }
  // The one failure that returns 1: by this point the input has been accepted, so a script can
  // tell a disk problem from bad data.
  if (!tt::WriteFileAtomically(outPath, bytes.data(), bytes.size(), &error)) {
    std::cerr << "savetool: cannot write " << outPath << ": " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The program name is left out of args, so the counts include the command word: "dump FILE" is
  // two.
  if (args.size() == 2 && args[0] == "dump") return Dump(args[1]);
  if (args.size() == 3 && args[0] == "make") return Make(args[1], args[2]);
  return Usage();
}
