// levelgen: expands compact level sources into level objects and skeleton files.
//   levelgen --rigs content/rigs --out build/generated/levels [--stamp file] source.json...
// A file is rewritten only when its text changes, so the asset catalog and its users stay put.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/levelgen/level_error.h"
#include "tools/levelgen/level_generator.h"
#include "tools/levelgen/rig_library.h"

namespace fs = std::filesystem;

namespace {

bool WriteIfChanged(const fs::path& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    if (ss.str() == text) return true;
  }
  fs::create_directories(path.parent_path());
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

int Usage() {
  std::fputs("usage: levelgen --rigs DIR --out DIR [--stamp FILE] SOURCE.json...\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path rigsDir, outDir, stamp;
  std::vector<fs::path> sources;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--rigs" || a == "--out" || a == "--stamp") && i + 1 < argc) {
      (a == "--rigs" ? rigsDir : a == "--out" ? outDir : stamp) = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      sources.push_back(a);
    }
  }
  if (rigsDir.empty() || outDir.empty()) return Usage();
  try {
    tt::RigLibrary rigs = tt::RigLibrary::LoadFolder(rigsDir);
    tt::LevelGenerator gen(rigs);
    std::vector<std::string> keys;
    std::set<fs::path> made;
    for (auto& src : sources) {
      tt::GeneratedLevel level = gen.Generate(tt::ReadJsonFile(src), src.string());
      for (auto& k : keys)
        if (k == level.key) throw tt::LevelGenError(src.string(), "key", "'" + k + "' is made by another source too");
      keys.push_back(level.key);
      for (auto& f : level.files) {
        made.insert((outDir / f.path).lexically_normal());
        if (!WriteIfChanged(outDir / f.path, f.text)) {
          std::fprintf(stderr, "levelgen: cannot write %s\n", (outDir / f.path).string().c_str());
          return 1;
        }
      }
    }
    // A level whose source is gone must leave the catalog too.
    std::vector<fs::path> stale;
    for (auto& e : fs::recursive_directory_iterator(outDir))
      if (e.is_regular_file() && e.path().extension() == ".json" && !made.count(e.path().lexically_normal())) stale.push_back(e.path());
    for (auto& p : stale) fs::remove(p);
    if (!stamp.empty() && !WriteIfChanged(stamp, std::to_string(keys.size()) + " levels\n")) return 1;
    // The stamp's time must move even when its text does not, or the build would rerun us.
    if (!stamp.empty()) fs::last_write_time(stamp, fs::file_time_type::clock::now());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "levelgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
