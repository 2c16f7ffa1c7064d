// artgen: renders the committed art sources (content/art/*.json) into PNG pictures.
//   artgen <out-dir> <source.json>... [--stamp <file>]
// Every picture's key is its path under out-dir (".png" added); pictures no source names any more
// are removed, so the catalog never lists stale art.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/artgen/art_document.h"

namespace fs = std::filesystem;
using namespace tt::art;

namespace {
// Command-line driver that turns art sources into a folder of PNG files. main loads all sources
// into one library and refuses empty, absolute or dotted keys before anything is written, because
// a key is joined to the output folder. Up to four threads then share the library, each taking the
// next picture index, rendering it and saving it. Stale PNG files are deleted and the stamp
// written after all threads have joined without a failure, so a failed render deletes nothing.
bool SafeKey(const std::string& key) {
  fs::path p = key;
  if (key.empty() || p.is_absolute()) return false;
  for (auto& part : p)
    if (part == ".." || part == ".") return false;
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path out, stamp;
  std::vector<fs::path> sources;
  for (size_t i = 0; i < args.size(); ++i) {
    // The first argument that is not the stamp pair is the output folder; later ones are sources.
    if (args[i] == "--stamp" && i + 1 < args.size()) stamp = args[++i];
    else if (out.empty()) out = args[i];
    else sources.push_back(args[i]);
  }
  if (out.empty() || sources.empty()) {
    std::fprintf(stderr, "usage: artgen <out-dir> <source.json>... [--stamp <file>]\n");
    return 2;
  }
  ArtLibrary lib;
  try {
    for (auto& s : sources) lib.AddFile(s);
  } catch (const ArtError& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  for (auto& p : lib.pictures())
    if (!SafeKey(p.key)) {
      std::fprintf(stderr, "artgen: %s: key '%s' must be a relative path inside the output\n", p.file.c_str(), p.key.c_str());
      return 1;
    }

  // Pictures are independent; text rendering is serialised inside the library's font use.
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex errMutex;
  const auto& pics = lib.pictures();
  auto work = [&] {
    // The atomic increment gives each index to one thread. After a failure no new picture is
    // begun, though those under way finish.
    for (size_t i; (i = next++) < pics.size() && !failed;) {
      const Picture& p = pics[i];
      try {
        Canvas c = lib.Render(p);
        fs::path file = out / (p.key + ".png");
        fs::create_directories(file.parent_path());
        std::string error;
        // Throwing sends a failed save through the same handler as a failed render.
        if (!c.SavePng(file.string(), &error)) throw ArtError(file.string() + ": " + error);
      } catch (const std::exception& e) {
        // An exception leaving a thread function would end the process, so it stops here; the lock
        // keeps messages whole.
        std::lock_guard lock(errMutex);
        std::fprintf(stderr, "artgen: %s\n", e.what());
        failed = true;
      }
    }
  };
  // hardware_concurrency may return 0, which becomes 1; 16 becomes 4.
  unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < n; ++i) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  CloseFonts();
  if (failed) return 1;

  std::set<fs::path> made;
  // Both sides are made canonical, so different spellings of one path compare equal.
  for (auto& p : pics) made.insert(fs::weakly_canonical(out / (p.key + ".png")));
  for (auto& e : fs::recursive_directory_iterator(out))
    if (e.is_regular_file() && e.path().extension() == ".png" && !made.count(fs::weakly_canonical(e.path())))
      fs::remove(e.path());
  if (!stamp.empty()) std::ofstream(stamp) << pics.size() << " pictures\n";
  std::printf("artgen: %zu pictures in %s\n", pics.size(), out.string().c_str());
  return 0;
}
