// levelgen: expands compact level sources into level objects and skeleton files.
//   levelgen --rigs content/rigs --out build/generated/levels [--art content/art] [--stamp file] source.json...
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/levelgen/generate_all.h"

namespace fs = std::filesystem;

// Parses the command line, hands everything to one GenerateAll call and turns the result into an
// exit code: 0 on success, 2 for a bad command line, 1 when generation fails, with the error on
// stderr.
int main(int argc, char** argv) {
  fs::path rigsDir, outDir, stamp, artDir;
  std::vector<fs::path> sources;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--rigs" || a == "--out" || a == "--stamp" || a == "--art") && i + 1 < argc) {
      (a == "--rigs" ? rigsDir : a == "--out" ? outDir : a == "--art" ? artDir : stamp) = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      // An unknown option, or a known one given last without its value, empties rigsDir so that
      // the check below prints the usage.
      rigsDir.clear();
      break;
    } else {
      sources.push_back(a);
    }
  }
  if (rigsDir.empty() || outDir.empty()) {
    std::fputs("usage: levelgen --rigs DIR --out DIR [--art DIR] [--stamp FILE] SOURCE.json...\n", stderr);
    return 2;
  }
  auto result = tt::GenerateAll(rigsDir, outDir, stamp, sources, artDir);
  if (!result.ok) {
    std::fprintf(stderr, "levelgen: %s\n", result.error.c_str());
    return 1;
  }
  return 0;
}
