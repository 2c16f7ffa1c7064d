// Prints a save file (or any NRBF stream) as text: nrbfdump GameData.gd
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/serial/nrbf_describe.h"
#include "engine/serial/nrbf_reader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nrbfdump <file>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "nrbfdump: cannot open %s\n", argv[1]);
    return 1;
  }
  // The extra parentheses stop this from being read as a function declaration, and the empty
  // braces stand for the end-of-stream iterator.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  auto graph = tt::ReadNrbf(bytes);
  if (!graph.ok()) {
    // The whole stream is parsed before anything is printed, so a failed read leaves standard
    // output empty.
    std::fprintf(stderr, "nrbfdump: %s: %s\n", argv[1], graph.error().ToString().c_str());
    return 1;
  }
  std::fputs(tt::NrbfDescribe(graph.value()).c_str(), stdout);
  return 0;
}
