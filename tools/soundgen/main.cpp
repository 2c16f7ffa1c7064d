// soundgen: writes the game's sound effects and music loops as WAV files.
//
//   soundgen --out DIR --scores DIR [--only NAME] [--levels]
//
// Effects go to DIR/Sounds/<name>.wav (the folder the sound player indexes), the ambience loops
// to DIR/Ambience/, each score to the path its `name` line gives (DIR/Bgm/..., DIR/tracks/...). DIR/manifest.tsv, written last, lists
// every file with its length; the build uses it as the stamp of a complete run (.tsv, so the
// asset catalog does not take it for game content). --levels prints
// how loud each part of each score is against its mix, for balancing.
#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/soundgen/effects.h"
#include "tools/soundgen/score.h"
#include "tools/soundgen/wav_writer.h"

namespace fs = std::filesystem;
using namespace tt::soundgen;

namespace {

struct Job {
  std::string path;  // relative to the output folder, without .wav
  float peak = 0.8f;
  std::function<Buffer()> make;
  bool oneShot = true;
};

// Cuts the inaudible end of a one-shot (below -54 dB of its peak, under the noise of any phone
// speaker) and closes it with a short fade, so it ends at zero.
void Finish(Buffer& b) {
  const float floor = b.Peak() * 0.002f;
  size_t end = b.size();
  while (end > 0 && std::max(std::fabs(b.l[end - 1]), std::fabs(b.r[end - 1])) < floor) --end;
  b.Resize(std::max<size_t>(end, 64));
  b.FadeEdges(0.0005, 0.008);
}

int Usage() {
  std::fprintf(stderr, "usage: soundgen --out DIR --scores DIR [--only NAME] [--levels]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out, scores;
  std::string only;
  bool levels = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--levels") {
      levels = true;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    if (a == "--out") out = argv[++i];
    else if (a == "--scores") scores = argv[++i];
    else if (a == "--only") only = argv[++i];
    else return Usage();
  }
  if (out.empty() || scores.empty()) return Usage();

  std::vector<Job> jobs;
  for (const auto& e : Effects()) jobs.push_back({"Sounds/" + e.name, e.peak, e.make, true});
  for (const auto& e : Ambiences()) jobs.push_back({e.name, e.peak, e.make, false});
  std::vector<fs::path> scoreFiles;
  for (const auto& entry : fs::directory_iterator(scores))
    if (entry.path().extension() == ".score") scoreFiles.push_back(entry.path());
  std::sort(scoreFiles.begin(), scoreFiles.end());
  for (const auto& file : scoreFiles) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    try {
      Score score = ParseScore(text.str(), file.filename().string());
      // Seeded by the name alone, so a loop sounds the same on every machine and every build.
      uint64_t seed = 0;
      for (char c : score.name) seed = seed * 131 + static_cast<unsigned char>(c);
      // Music sits below the effects, leaving them room on top.
      jobs.push_back({score.name, 0.7f,
                      [score, seed, levels] {
                        std::vector<std::pair<std::string, float>> parts;
                        Buffer b = RenderScore(score, seed, 0.7f, levels ? &parts : nullptr);
                        for (auto& [name, share] : parts)
                          std::printf("%s: %-8s %5.1f dB\n", score.name.c_str(), name.c_str(), 20 * std::log10(share + 1e-9f));
                        return b;
                      },
                      false});
    } catch (const std::exception& e) {
      std::fprintf(stderr, "soundgen: %s\n", e.what());
      return 1;
    }
  }
  if (!only.empty()) {
    std::erase_if(jobs, [&](const Job& j) { return j.path != only && fs::path(j.path).filename() != only; });
    if (jobs.empty()) {
      std::fprintf(stderr, "soundgen: nothing is called %s\n", only.c_str());
      return 1;
    }
  }

  // Jobs are independent, so they run side by side; each is deterministic on its own.
  std::vector<std::string> manifest(jobs.size());
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex logMutex;
  auto worker = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      const Job& job = jobs[i];
      Buffer b = job.make();
      if (job.oneShot) Finish(b);
      b.Normalize(job.peak);
      fs::path file = out / (job.path + ".wav");
      std::error_code ec;
      fs::create_directories(file.parent_path(), ec);
      size_t clipped = 0;
      if (!WriteWav(file, b, &clipped)) {
        std::lock_guard lock(logMutex);
        std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
        failed = true;
        continue;
      }
      if (clipped) {
        std::lock_guard lock(logMutex);
        std::fprintf(stderr, "soundgen: %s clipped %zu samples\n", job.path.c_str(), clipped);
      }
      char line[512];
      std::snprintf(line, sizeof line, "%s.wav\t%.3f", job.path.c_str(), static_cast<double>(b.size()) / kRate);
      manifest[i] = line;
    }
  };
  unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  if (failed) return 1;
  if (only.empty()) {
    std::ofstream m(out / "manifest.tsv", std::ios::trunc);
    m << "# file\tseconds (written by soundgen)\n";
    for (auto& line : manifest) m << line << "\n";
    if (!m.flush()) {
      std::fprintf(stderr, "soundgen: cannot write the manifest\n");
      return 1;
    }
  }
  std::printf("soundgen: %zu sounds in %s\n", jobs.size(), out.string().c_str());
  return 0;
}
