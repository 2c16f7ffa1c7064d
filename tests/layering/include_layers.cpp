/*
 * Collects quoted includes with a line-by-line regex and judges the list in two independent ways.
 * ReadIncludes is the one step that touches the disk; LayerViolations and EngineCycles work on its
 * result by path text alone, cutting each path down to its top folder and the folder below. So an
 * include counts even when its target does not exist, as long as it is written from the root.
 */
#include "include_layers.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

namespace fs = std::filesystem;

namespace tt::layering {

namespace {

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}

// The loop runs while start <= size, so an empty path still gives one empty part and TopOf can
// always take the front. A trailing slash gives an empty last part.
std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// "game/levels/x.h" -> "levels"; files straight in game/ or engine/ have no folder ("").
std::string FolderOf(const std::string& path) {
  auto parts = Split(path);
  return parts.size() >= 3 ? parts[1] : std::string();
}

std::string TopOf(const std::string& path) { return Split(path).front(); }

}  // namespace

std::vector<Include> ReadIncludes(const fs::path& root) {
  // Anchored at the start of the line, so an include behind // is not taken, while blanks around
  // the # are allowed. Group 1 is the path between the quotes.
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> result;
  for (const char* top : {"engine", "game"}) {
    const fs::path base = root / top;
    // A missing tree is skipped without an error, so a wrong root gives an empty list; the caller
    // has to notice that.
    if (!fs::is_directory(base)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(base))
      if (entry.is_regular_file() && IsSource(entry.path())) files.push_back(entry.path());
    // Directory iteration has no fixed order. Sorting keeps the messages stable, and also which
    // include EngineCycles finds first for an edge.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string rel = fs::relative(file, root).generic_string();
      std::ifstream in(file);
      std::string text;
      int line = 0;
      while (std::getline(in, text)) {
        ++line;
        std::smatch m;
        if (!std::regex_search(text, m, kInclude)) continue;
        std::string target = m[1].str();
        const std::string top2 = TopOf(target);
        if (top2 != "engine" && top2 != "game") {
          // Written relative to the including file: make it root-relative when it resolves there.
          const fs::path local = file.parent_path() / target;
          // Both sides are made canonical so that ".." is folded and links in the root do not
          // spoil the result: "../bus/event.h" in game/util/pool.h becomes "game/bus/event.h". A
          // target that does not resolve stays as written, and the checks then pass over it.
          if (fs::exists(local)) target = fs::relative(fs::weakly_canonical(local), fs::weakly_canonical(root)).generic_string();
        }
        result.push_back({rel, line, target});
      }
    }
  }
  return result;
}

// A higher number is a higher floor, and folders with the same number may include one another. A
// new folder under game/ needs an entry here, or LayerViolations reports it.
const std::map<std::string, int>& GameFloors() {
  static const std::map<std::string, int> floors = {
      {"util", 1},    {"bus", 2},     {"data", 3},     {"assets", 3},  {"ui", 4},
      {"audio", 4},   {"services", 4}, {"ads", 5},     {"levels", 6},  {"screens", 7},
      {"meta", 7},    {"flow", 8},    {"devtools", 9}, {"autoplay", 9},
  };
  return floors;
}

std::vector<std::string> LayerViolations(const std::vector<Include>& includes) {
  const auto& floors = GameFloors();
  // Files straight in game/ (game_info) sit under every floor.
  auto floorOf = [&](const std::string& folder) -> int {
    if (folder.empty()) return 0;
    auto it = floors.find(folder);
    // -1 marks a folder missing from the table, kept apart from 0, the floor of files straight in
    // game/.
    return it == floors.end() ? -1 : it->second;
  };
  std::vector<std::string> out;
  std::set<std::string> unplaced;
  for (const Include& inc : includes) {
    const std::string where = inc.file + ":" + std::to_string(inc.line) + " includes \"" + inc.target + "\": ";
    const std::string fromTop = TopOf(inc.file), toTop = TopOf(inc.target);
    if (fromTop == "engine") {
      if (toTop == "game") out.push_back(where + "the engine must not include the game");
      continue;
    }
    if (toTop != "game") continue;
    const std::string from = FolderOf(inc.file), to = FolderOf(inc.target);
    const int a = floorOf(from), b = floorOf(to);
    // Looks at both ends of the include. The set lets each unplaced folder be reported once, at
    // the first include that touches it.
    for (const std::string* folder : {&from, &to})
      if (floorOf(*folder) < 0 && unplaced.insert(*folder).second)
        out.push_back("game/" + *folder + " has no floor: place it in the table of floors before using it (" + where + ")");
    // Without this, an unplaced folder's -1 would be compared as if it were a real floor below all
    // others.
    if (a < 0 || b < 0) continue;
    // Strictly greater, so ui to audio (4 to 4) passes and data to levels (3 to 6) is reported.
    // The target's folder is never empty here, since floor 0 cannot be above another.
    if (b > a)
      out.push_back(where + "game/" + (from.empty() ? std::string("(top)") : from) + " (floor " + std::to_string(a) +
                    ") reaches up to game/" + to + " (floor " + std::to_string(b) +
                    "); go through the bus, a state change or a hook instead");
  }
  return out;
}

std::vector<std::string> EngineCycles(const std::vector<Include>& includes) {
  // folder -> folder it includes -> the first include that does it
  std::map<std::string, std::map<std::string, const Include*>> edges;
  for (const Include& inc : includes) {
    if (TopOf(inc.file) != "engine" || TopOf(inc.target) != "engine") continue;
    const std::string from = FolderOf(inc.file), to = FolderOf(inc.target);
    if (from.empty() || to.empty() || from == to) continue;
    // emplace keeps the first include seen for a pair of folders. The pointer leads into the
    // caller's vector, which outlives this call.
    edges[from].emplace(to, &inc);
  }
  // Every elementary cycle is reported once, from its alphabetically first folder.
  std::vector<std::string> out;
  std::vector<std::string> path;
  std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& start, const std::string& at) {
    // Indexing may add an empty entry for a folder that includes nothing. That is harmless during
    // the loops, because inserting into a std::map leaves its iterators and references valid.
    for (const auto& [next, inc] : edges[at]) {
      if (next == start) {
        std::string msg = "engine include cycle: " + start;
        // path holds the folders before this one, so the current folder is added just long enough
        // to print the whole ring.
        path.push_back(at);
        for (size_t i = 0; i < path.size(); ++i) {
          const std::string& f = path[i];
          const std::string& t = i + 1 < path.size() ? path[i + 1] : start;
          const Include* e = edges[f][t];
          msg += " -> " + t + " (" + e->file + ":" + std::to_string(e->line) + ")";
        }
        path.pop_back();
        out.push_back(msg);
        continue;
      }
      // Folders that sort before the start are left to the walk that starts from them: core and
      // platform are found from core and skipped from platform. Refusing folders already on the
      // path keeps the walk finite.
      if (next < start || std::find(path.begin(), path.end(), next) != path.end() || next == at) continue;
      path.push_back(at);
      walk(start, next);
      path.pop_back();
    }
  };
  for (const auto& [folder, _] : edges) {
    path.clear();
    walk(folder, folder);
  }
  return out;
}

}  // namespace tt::layering
