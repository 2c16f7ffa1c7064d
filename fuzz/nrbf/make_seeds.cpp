// Writes a seed corpus for the NRBF fuzz target: saves of several shapes as the codec writes them.
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/serial/nrbf_writer.h"
#include "tests/engine/serial/save_schema.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: nrbf_make_seeds <dir>\n");
    return 2;
  }
  // The folder has to exist beforehand, as opening the output files does not create it.
  const std::string dir = argv[1];
  const std::pair<const char*, nlohmann::json> saves[] = {
      {"default", tt::savetest::DefaultSave()},
      {"one", tt::savetest::FilledSave(1, 2)},
      {"five", tt::savetest::FilledSave(5, 3)},
  };
  for (const auto& [name, save] : saves) {
    // Each save goes from JSON to an object graph and then to bytes, so the seeds have the layout
    // the writer produces.
    tt::NrbfGraph g = tt::savetest::GraphFromJson(save);
    auto bytes = tt::WriteNrbf(g);
    if (!bytes.ok()) {
      std::fprintf(stderr, "%s: %s\n", name, bytes.error().ToString().c_str());
      // Stops at the first save that fails; seeds written before it stay on disk.
      return 1;
    }
    std::ofstream out(dir + "/" + name + ".gd", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.value().data()), std::streamsize(bytes.value().size()));
  }
  return 0;
}
