// The layers hold in the sources as they are, and the check itself catches what it is for.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "include_layers.h"

namespace fs = std::filesystem;
using namespace tt::layering;

namespace {

// Indents each message on a line of its own for the failure text; an empty list gives an empty
// string.
std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += "  " + l + "\n";
  return s;
}

// A throw-away source tree: path -> text.
class Tree {
 public:
  explicit Tree(const std::map<std::string, std::string>& files) {
    // A folder of its own: other checkouts run this same test at the same time.
    std::string pattern = (fs::temp_directory_path() / "layering-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so it needs the string's own writable
    // buffer, and pattern holds the final path afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
    _root = pattern;
    for (const auto& [path, text] : files) {
      fs::create_directories((_root / path).parent_path());
      // The temporary stream closes at the end of the statement, so the text is on disk before
      // ReadIncludes opens the file.
      std::ofstream(_root / path) << text;
    }
  }
  ~Tree() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal there and does not throw out of the
    // destructor.
    fs::remove_all(_root, ignored);
  }
  const fs::path& root() const { return _root; }

 private:
  fs::path _root;
};

}  // namespace

TEST(Layering, TheProjectKeepsItsLayers) {
  const fs::path root = TALETAP_SOURCE_ROOT;
  auto includes = ReadIncludes(root);
  // Guards against a moved tree reading as clean.
  ASSERT_GT(includes.size(), 500u) << "found almost no includes under " << root;
  // Both checks read the same list and use EXPECT, so one run shows broken layers and cycles
  // together.
  auto bad = LayerViolations(includes);
  EXPECT_TRUE(bad.empty()) << "includes that break the layers:\n" << Joined(bad);
  auto cycles = EngineCycles(includes);
  EXPECT_TRUE(cycles.empty()) << "include cycles between engine folders:\n" << Joined(cycles);
}

TEST(Layering, NamesTheFileTheLineAndBothFloors) {
  Tree tree({
      {"game/data/coins.cpp", "#include <string>\n#include \"game/util/pool.h\"\n  #  include \"game/levels/level.h\"\n"},
      {"game/ui/button.cpp", "#include \"game/audio/sound.h\"\n"},  // sideways on one floor is fine
      {"game/levels/level.h", "// #include \"game/flow/x.h\" is only a comment\n"},
      {"game/util/pool.h", ""},
  });
  auto bad = LayerViolations(ReadIncludes(tree.root()));
  ASSERT_EQ(bad.size(), 1u) << Joined(bad);
  EXPECT_NE(bad[0].find("game/data/coins.cpp:3"), std::string::npos) << bad[0];
  EXPECT_NE(bad[0].find("game/data (floor 3)"), std::string::npos) << bad[0];
  EXPECT_NE(bad[0].find("game/levels (floor 6)"), std::string::npos) << bad[0];
}

TEST(Layering, RefusesEngineIntoGameAndUnplacedFolders) {
  // event.h is empty but has to exist: the relative include is turned root-relative only if it
  // resolves, and would otherwise be ignored.
  Tree tree({
      {"engine/core/app.cpp", "#include \"game/flow/start.h\"\n"},
      {"game/newthing/x.cpp", "#include \"game/util/pool.h\"\n"},
      {"game/util/pool.h", "#include \"../bus/event.h\"\n"},  // relative, still up a floor
      {"game/bus/event.h", ""},
  });
  auto bad = LayerViolations(ReadIncludes(tree.root()));
  // The order is fixed: engine is read before game, and newthing sorts before util. The unplaced
  // folder gives one message and no comparison of floors.
  ASSERT_EQ(bad.size(), 3u) << Joined(bad);
  EXPECT_NE(bad[0].find("engine/core/app.cpp:1"), std::string::npos) << bad[0];
  EXPECT_NE(bad[0].find("the engine must not include the game"), std::string::npos) << bad[0];
  EXPECT_NE(bad[1].find("game/newthing has no floor"), std::string::npos) << bad[1];
  EXPECT_NE(bad[2].find("game/util/pool.h:1"), std::string::npos) << bad[2];
  EXPECT_NE(bad[2].find("game/bus (floor 2)"), std::string::npos) << bad[2];
}

TEST(Layering, FindsEngineCyclesOnceEach) {
  // No file here includes itself in a ring: app.cpp leads to folder.h and on to log.h, which is
  // empty. The cycle exists between the folders core and platform, and that is what is checked.
  Tree tree({
      {"engine/core/app.cpp", "#include \"engine/platform/folder.h\"\n"},
      {"engine/platform/folder.h", "#include \"engine/core/log.h\"\n"},
      {"engine/core/log.h", ""},
      // a three-folder cycle beside a plain downward include
      {"engine/input/a.cpp", "#include \"engine/physics/b.h\"\n#include \"engine/core/log.h\"\n"},
      {"engine/physics/b.h", "#include \"engine/render/c.h\"\n"},
      {"engine/render/c.h", "#include \"engine/input/a.h\"\n"},
      {"engine/input/a.h", ""},
  });
  auto cycles = EngineCycles(ReadIncludes(tree.root()));
  // input also includes core, but core has no way back to input, so that edge adds no third cycle.
  ASSERT_EQ(cycles.size(), 2u) << Joined(cycles);
  // The whole text is compared, so a change to the message format has to be made here too. core
  // comes first because the walks start in alphabetical order.
  EXPECT_EQ(cycles[0],
            "engine include cycle: core -> platform (engine/core/app.cpp:1) -> core (engine/platform/folder.h:1)");
  EXPECT_EQ(cycles[1],
            "engine include cycle: input -> physics (engine/input/a.cpp:1) -> render (engine/physics/b.h:1) -> input "
            "(engine/render/c.h:1)");
}
