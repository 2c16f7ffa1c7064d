#include "tools/levelgen/generate_all.h"

#include <fstream>
#include <set>
#include <sstream>

#include "tools/levelgen/json_locate.h"
#include "tools/levelgen/level_error.h"
#include "tools/levelgen/level_generator.h"
#include "tools/levelgen/rig_library.h"

namespace tt {

namespace fs = std::filesystem;

namespace {

// A file is rewritten only when its text changes, so the asset catalog and its users stay put;
// it is written beside and renamed into place, so a reader never sees half of it.
bool WriteIfChanged(const fs::path& path, const std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    if (ss.str() == text) return true;
  }
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) {
      out.close();
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) fs::remove(tmp, ec);
  return !ec;
}

std::string Located(const LevelGenError& e) {
  if (e.element().empty()) return e.what();
  std::ifstream in(e.file(), std::ios::binary);
  if (!in) return e.what();
  std::stringstream ss;
  ss << in.rdbuf();
  int line = JsonLine(ss.str(), e.element());
  if (line <= 0) return e.what();
  return e.file() + ":" + std::to_string(line) + ": " + e.element() + ": " + e.reason();
}

}  // namespace

GenerateAllResult GenerateAll(const fs::path& rigsDir, const fs::path& outDir, const fs::path& stamp,
                              const std::vector<fs::path>& sources, const fs::path& artDir) {
  GenerateAllResult result;
  try {
    RigLibrary rigs = RigLibrary::LoadFolder(rigsDir);
    LevelGenerator gen(rigs);
    if (!artDir.empty()) gen.SetPictures(ReadPictureKeys(artDir));
    // Every source is expanded before anything is written, so a bad one leaves the output as the
    // last good run made it instead of half of a new set.
    std::vector<std::string> keys;
    std::vector<GeneratedLevel> levels;
    for (auto& src : sources) {
      GeneratedLevel level = gen.Generate(ReadJsonFile(src), src.string());
      for (auto& k : keys)
        if (k == level.key) throw LevelGenError(src.string(), "key", "'" + k + "' is made by another source too");
      keys.push_back(level.key);
      levels.push_back(std::move(level));
    }
    std::set<fs::path> made;
    fs::create_directories(outDir);
    for (auto& level : levels)
      for (auto& f : level.files) {
        made.insert((outDir / f.path).lexically_normal());
        if (!WriteIfChanged(outDir / f.path, f.text)) {
          result.error = "cannot write " + (outDir / f.path).string();
          return result;
        }
      }
    // A level whose source is gone must leave the catalog too.
    std::vector<fs::path> stale;
    for (auto& e : fs::recursive_directory_iterator(outDir))
      if (e.is_regular_file() && e.path().extension() == ".json" && !made.count(e.path().lexically_normal())) stale.push_back(e.path());
    for (auto& p : stale) fs::remove(p);
    if (!stamp.empty()) {
      if (!WriteIfChanged(stamp, std::to_string(keys.size()) + " levels\n")) {
        result.error = "cannot write " + stamp.string();
        return result;
      }
      // The stamp's time must move even when its text does not, or the build would rerun us.
      fs::last_write_time(stamp, fs::file_time_type::clock::now());
    }
    result.levels = static_cast<int>(keys.size());
    result.ok = true;
  } catch (const LevelGenError& e) {
    result.error = Located(e);
  } catch (const std::exception& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace tt
