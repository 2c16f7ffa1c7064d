// levelgen <out-dir> <library.json> <level.json>...: writes each level as <out-dir>/<key>.level.json
// (the room character as <key>.skeleton.json); outputs no source names any more are removed.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "tools/levelgen/levelgen.h"

namespace fs = std::filesystem;

namespace {
// Parses without exceptions: a syntax error comes back as a discarded value, so both failures
// leave here as a LevelError that names the path.
nlohmann::json Read(const fs::path& p) {
  std::ifstream in(p);
  if (!in) throw tt::levelgen::LevelError(p.string() + ": cannot be read");
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) throw tt::levelgen::LevelError(p.string() + ": not valid JSON");
  return j;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: levelgen <out-dir> <library.json> <level.json>...\n");
    return 2;
  }
  fs::path out = argv[1];
  try {
    nlohmann::json lib = Read(argv[2]);
    std::set<fs::path> made;
    for (int i = 3; i < argc; ++i) {
      auto level = tt::levelgen::BuildLevel(Read(argv[i]), lib, argv[i]);
      fs::path key = level.key;
      for (auto& part : key)
        if (part == ".." || key.is_absolute()) throw tt::levelgen::LevelError(std::string(argv[i]) + ": key must stay inside the output");
      // The suffix is appended as text because a key may hold folders: key "park/01" of type
      // "level" gives park/01.level.json under out.
      fs::path file = out / (level.key + "." + level.type + ".json");
      // Paths are normalised before the test, so "a/b" and "a/./b" clash, while one key with two
      // types gives two files.
      if (!made.insert(fs::weakly_canonical(file)).second)
        throw tt::levelgen::LevelError(std::string(argv[i]) + ": the key '" + level.key + "' is used twice");
      fs::create_directories(file.parent_path());
      std::ofstream(file) << level.doc.dump(1) << "\n";
    }
    // Reached only when all levels have been written, since a throw skips it. It looks at every
    // regular file in the tree, whatever its extension, so the output folder must hold nothing
    // made by hand.
    for (auto& e : fs::recursive_directory_iterator(out))
      if (e.is_regular_file() && !made.count(fs::weakly_canonical(e.path()))) fs::remove(e.path());
    std::printf("levelgen: %zu levels in %s\n", made.size(), out.string().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "levelgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
