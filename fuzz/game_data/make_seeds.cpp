// Writes seed saves for game_data_fuzz: an empty record, a played one and one with items.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/app.h"
#include "game/data/game_data_codec.h"

// Exits with 2 on wrong usage, 1 when a record cannot be encoded and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: game_data_make_seeds DIR\n");
    return 2;
  }
  tt::AppConfig config;
  config.dataDir = std::filesystem::temp_directory_path() / "taletap-game-data-seeds";
  config.logToStderr = false;
  config.logToFile = false;
  tt::App app(config);
  // Must come before the first write, since an ofstream creates a file but not its folder.
  std::filesystem::create_directories(argv[1]);
  auto write = [&](const char* name, const tt::GameData& g) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tt::GameDataCodec::Encode(g, bytes, error)) {
      std::fprintf(stderr, "%s: %s\n", name, error.c_str());
      return false;
    }
    std::ofstream(std::filesystem::path(argv[1]) / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return true;
  };
  tt::GameData empty;
  tt::GameData played;
  played.user->coin = 1234;
  played.user->level = 12;
  played.user->name = "player";
  played.user->abTesting = "B";
  played.user->isGiftOpenedString = "True_False_False";
  tt::GameData items = played;
  for (int i = 0; i < 5; ++i) {
    tt::SaveData s;
    s.id = "wall_" + std::to_string(i);
    s.isUnlocked = true;
    // Just the first wall and the first lamp are selected.
    s.isSelected = i == 0;
    items.walls.push_back(s);
    // The same record is reused for the lamp, so it keeps the wall's flags. The wall was pushed
    // before unlockPay is set; the lamps cost 0, 10, 20, 30 and 40.
    s.id = "lamp_" + std::to_string(i);
    s.unlockPay = 10 * i;
    items.lamps.push_back(s);
  }
  // The chain stops at the first failure, so later seeds are then not written.
  return write("empty.gd", empty) && write("played.gd", played) && write("items.gd", items) ? 0 : 1;
}
