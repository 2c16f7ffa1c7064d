/*
 * Times the gaps between level results and reports them with memory and object counts as one JSON
 * line. LevelDone owns the running window: it updates the slowest times, and on a report level has
 * Line build the text before it clears them. Line changes nothing, but walks the scenes anew at
 * each call, so its cost grows with the objects alive.
 */
#include "game/autoplay/soak_meter.h"

#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_system.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace tt {

int64_t ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  int64_t size = 0, resident = 0;
  if (!(statm >> size >> resident)) return 0;
  // statm counts pages: 250 resident pages of 4096 bytes give 250 * 4 = 1000 KiB.
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int64_t PeakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The number follows the six-character label; atoll skips the blanks before it and stops at the
  // unit.
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6);
  return 0;
}

namespace {
int64_t CountObjects(GameObject* obj) {
  // Starts at 1 for the object itself, so a root with two childless children gives 3.
  int64_t n = 1;
  for (int i = 0; i < obj->childCount(); ++i) n += CountObjects(obj->GetChildObject(i));
  return n;
}
int64_t LiveObjects() {
  int64_t n = 0;
  for (Scene* s : App::Current().scenes().AllScenes())
    for (GameObject* root : s->GetRootGameObjects()) n += CountObjects(root);
  return n;
}
}  // namespace

void SoakMeter::LevelDone(App& app, int levels, bool counted) {
  if (!on()) return;
  const auto now = Clock::now();
  const double game = app.time().unscaledTime;
  _slowest = std::max(_slowest, std::chrono::duration<double>(now - _lastLevel).count());
  _slowestGame = std::max(_slowestGame, game - _lastLevelGameSeconds);
  _lastLevel = now;
  _lastLevelGameSeconds = game;
  // An uncounted level has moved the times above but not the total; a total still at 0 would pass
  // the modulo test below and print.
  if (!counted) return;
  ++_windowLevels;
  if (levels % _every != 0) return;
  std::printf("%s\n", Line(levels, std::chrono::duration<double>(now - _windowStart).count()).c_str());
  std::fflush(stdout);
  _windowStart = now;
  _windowLevels = 0;
  _slowest = _slowestGame = 0;
}

std::string SoakMeter::Line(int levels, double wallSeconds) const {
  nlohmann::ordered_json j;
  j["report"] = levels;
  // To a tenth: 100 levels in 2.43 s give 411.5, rounded to 412, so 41.2. The guard keeps a zero
  // time from dividing.
  j["levels_per_s"] = wallSeconds > 0 ? std::round(_windowLevels / wallSeconds * 10) / 10 : 0.0;
  j["slowest_s"] = std::round(_slowest * 1000) / 1000;
  j["slowest_game_s"] = std::round(_slowestGame * 100) / 100;
  j["rss_kb"] = ResidentKb();
  j["peak_rss_kb"] = PeakResidentKb();
  // In use on the heap: it climbs with a leak, while resident memory also wanders with the
  // allocator's free lists.
#if defined(__GLIBC__)
  j["heap_kb"] = int64_t(mallinfo2().uordblks / 1024);
#endif
  // What the game holds: a count that only climbs names the leak the memory shows.
  j["assets"] = AssetSystem::Current().inMemoryCount();
  j["objects"] = LiveObjects();
  return j.dump();
}

}  // namespace tt
