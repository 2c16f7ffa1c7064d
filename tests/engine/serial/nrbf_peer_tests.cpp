// The codec against a real peer: Mono's BinaryFormatter over a .NET build of the save records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "engine/serial/nrbf_reader.h"
#include "engine/serial/nrbf_writer.h"
#include "tests/engine/serial/save_schema.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Values cross to the peer as files in _dir: it turns a JSON save into a stream, or dumps a stream
// as JSON on its stdout. The helpers record failures with EXPECT and return something usable,
// because ASSERT can't be used in a function that returns a value.
class NrbfPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both paths are macros set by the build; NOTFOUND is what CMake leaves for a program it could
    // not find. A skip here leaves _dir empty, which TearDown relies on.
    const std::string mono = TALETAP_MONO;
    _peer = TALETAP_NRBF_PEER;
    if (mono.empty() || mono.find("NOTFOUND") != std::string::npos || _peer.empty()) GTEST_SKIP() << "mono is not installed";
    // A peer that is configured but absent is a failure and not a skip.
    ASSERT_TRUE(fs::exists(_peer)) << _peer;
    _mono = mono;
    // One folder per test and process, so parallel runs of several build trees never meet.
    _dir = fs::path(::testing::TempDir()) /
           ("nrbf_peer_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::create_directories(_dir);
  }

  // Runs the peer; returns its stdout, failing the test on a non-zero exit.
  std::string Peer(const std::string& args) {
    // The names are fixed, so each call overwrites the output of the one before.
    const fs::path out = _dir / "peer.out";
    const fs::path err = _dir / "peer.err";
    // The program and output paths are quoted here, but args goes in as it is, so callers quote
    // the paths they pass.
    const std::string cmd = "'" + _mono + "' '" + _peer + "' " + args + " > '" + out.string() + "' 2> '" + err.string() + "'";
    const int rc = std::system(cmd.c_str());
    std::string text = Slurp(out);
    // stderr is read only into the failure message, where it explains the exit code.
    EXPECT_EQ(rc, 0) << cmd << "\n" << Slurp(err);
    return text;
  }

  fs::path File(const std::string& name) const { return _dir / name; }

  // A file that can't be opened reads as an empty string.
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static std::vector<uint8_t> Bytes(const fs::path& p) {
    std::string s = Slurp(p);
    return std::vector<uint8_t>(s.begin(), s.end());
  }
  static void Put(const fs::path& p, const void* data, size_t size) {
    std::ofstream out(p, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
  }

  // Leaves name.json and name.gd in the test's folder. A second call with the same name overwrites
  // both, so the bytes must be read before that. The options are not quoted and may hold several
  // words, such as "--capacity 300".
  fs::path MonoWrite(const json& save, const std::string& name, const std::string& options = "") {
    const fs::path in = File(name + ".json");
    const std::string text = save.dump();
    Put(in, text.data(), text.size());
    const fs::path out = File(name + ".gd");
    Peer("write '" + in.string() + "' '" + out.string() + "' " + options);
    return out;
  }

  std::vector<uint8_t> OurBytes(const json& save) {
    NrbfGraph g = savetest::GraphFromJson(save);
    auto bytes = WriteNrbf(g);
    EXPECT_TRUE(bytes.ok()) << bytes.error().ToString();
    // An empty vector stands for a failed write, which the EXPECT has already recorded.
    return bytes.ok() ? bytes.value() : std::vector<uint8_t>();
  }

  // If one vector is a prefix of the other, the position is the shorter size: {1,2,3} and {1,2}
  // give "sizes 3 and 2, first difference at 2".
  static std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at " + std::to_string(i);
  }

  void TearDown() override {
    std::error_code ignored;
    // The files of a failed test stay on disk for inspection.
    if (!_dir.empty() && !HasFailure()) fs::remove_all(_dir, ignored);
  }

  std::string _mono;
  std::string _peer;
  fs::path _dir;
};

// Values at the edges: extreme integers, every DateTime kind, escapes and text beyond ASCII.
json EdgeSave() {
  json save = savetest::FilledSave(5, 9);
  json& u = save["user"];
  u["level"] = INT32_MAX;
  u["selectedLevel"] = INT32_MIN;
  u["totalPlay"] = INT64_MAX;
  u["_limitedDateTime"] = INT64_MIN;
  u["limitedPassTimeCountDown"] = -1.0e300;
  // 0.1 has no exact binary form, so it comes through JSON text unchanged only if enough digits
  // are written.
  u["_scaleCoin"] = 0.1;
  // The last tick that .NET's DateTime can hold, with kind 2, which is Local.
  u["timeOnQuitSpinner"] = {{"ticks", 3155378975999999999}, {"kind", 2}};
  u["abTesting"] = "quote \" backslash \\ newline \n tab \t";
  // UTF-8 sequences of four, three and two bytes.
  u["source"] = "\xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9";
  u["name"] = std::string(300, 'n');  // a length prefix of two bytes
  u["isStoryUnlocked"] = json::array({true, true, true, true, true});
  save["walls"] = json::array();
  return save;
}

// Empty lists among full ones and empty strings apart from each other: every later use of the one
// shared object costs .NET an id number, which shifts all ids after it.
json GapSave() {
  json save = savetest::FilledSave(3, 6);
  // Emptied lists lie between lists that stay filled, so a wrong count of ids shows up in the
  // records after them.
  for (const char* list : {"windows", "ceillings", "chairs", "lamps"}) save[list] = json::array();
  json& u = save["user"];
  u["isGiftOpenedString"] = "";
  u["id"] = "";
  u["email"] = "";
  u["abTesting"] = "";
  u["source"] = "";
  return save;
}

// The names also become file names in the test's folder.
std::vector<std::pair<const char*, json>> Saves() {
  return {{"default", savetest::DefaultSave()},
          {"filled", savetest::FilledSave(20)},
          {"small", savetest::FilledSave(1, 4)},
          {"edges", EdgeSave()},
          {"gaps", GapSave()}};
}

TEST_F(NrbfPeer, MonoReadsEverySaveWeWrite) {
  for (const auto& [name, save] : Saves()) {
    const std::vector<uint8_t> bytes = OurBytes(save);
    const fs::path file = File(std::string(name) + ".ours.gd");
    Put(file, bytes.data(), bytes.size());
    // Parsing throws if the peer printed nothing, so a failed dump ends the test here.
    const json dumped = json::parse(Peer("dump '" + file.string() + "'"));
    EXPECT_EQ(savetest::Canonical(dumped), savetest::Canonical(save)) << name;
  }
}

TEST_F(NrbfPeer, WeReadEverySaveMonoWrites) {
  struct Case {
    const char* name;
    json save;
    const char* options;
  };
  // The expected save does not depend on the options: sharing strings or giving lists another
  // capacity changes the stream but must not change the values read from it.
  const Case cases[] = {
      {"default", savetest::DefaultSave(), ""},
      {"filled", savetest::FilledSave(20), ""},
      {"edges", EdgeSave(), ""},
      {"shared strings", savetest::FilledSave(20), "--share-strings"},
      {"spare capacity", savetest::FilledSave(3), "--capacity 300"},
      {"small capacity", savetest::FilledSave(5), "--capacity 6"},
  };
  for (const Case& c : cases) {
    // Each round reuses the name "mono", which works because the bytes are in memory before the
    // next round writes.
    const std::vector<uint8_t> bytes = Bytes(MonoWrite(c.save, "mono", c.options));
    auto graph = ReadNrbf(bytes);
    ASSERT_TRUE(graph.ok()) << c.name << ": " << graph.error().ToString();
    json back;
    std::string error;
    ASSERT_TRUE(savetest::JsonFromGraph(graph.value(), back, error)) << c.name << ": " << error;
    // `back` is compared as it is, so JsonFromGraph must already give the canonical form.
    EXPECT_EQ(back, savetest::Canonical(c.save)) << c.name;
  }

  // Interned strings come as references, and every empty list points at one array.
  const std::vector<uint8_t> plain = Bytes(MonoWrite(savetest::FilledSave(20), "plain"));
  const std::vector<uint8_t> shared = Bytes(MonoWrite(savetest::FilledSave(20), "shared", "--share-strings"));
  // A reference takes five bytes, the record type and an id, in place of the text it repeats.
  EXPECT_LT(shared.size(), plain.size());
  auto empty = ReadNrbf(Bytes(MonoWrite(savetest::DefaultSave(), "empty")));
  ASSERT_TRUE(empty.ok());
  const NrbfClass* game = empty.value().rootClass();
  // Node pointers are compared, so the lists below must share this very array; an equal but
  // separate one would fail.
  const NrbfNode* first = game->Find("walls")->AsClass()->Find("_items")->node();
  ASSERT_NE(first, nullptr);
  for (const char* list : {"windows", "floors", "ceillings", "carpets", "chairs", "tables", "lamps"}) {
    EXPECT_EQ(game->Find(list)->AsClass()->Find("_items")->node(), first) << list;
  }
}

TEST_F(NrbfPeer, OurBytesEqualMonosForTheSameValues) {
  for (const auto& [name, save] : Saves()) {
    const std::vector<uint8_t> mono = Bytes(MonoWrite(save, name));
    const std::vector<uint8_t> ours = OurBytes(save);
    // The message gives the first differing offset, which leads to the record at fault faster than
    // two long byte dumps.
    EXPECT_EQ(ours, mono) << name << ": " << FirstDifference(ours, mono);
  }
}

// A file Mono wrote with lists of any capacity reads and writes back to the same bytes: the record
// choices, null runs and ids follow from the graph alone.
TEST_F(NrbfPeer, RewritingAMonoFileGivesItsBytes) {
  // Capacity 300 leaves room for null runs longer than the 255 that a one-byte count can hold.
  for (const char* options : {"", "--capacity 300", "--capacity 6", "--capacity 1"}) {
    const std::vector<uint8_t> mono = Bytes(MonoWrite(savetest::FilledSave(5), "rewrite", options));
    auto graph = ReadNrbf(mono);
    ASSERT_TRUE(graph.ok()) << graph.error().ToString();
    auto again = WriteNrbf(graph.value());
    ASSERT_TRUE(again.ok()) << again.error().ToString();
    EXPECT_EQ(again.value(), mono) << options << ": " << FirstDifference(again.value(), mono);
  }
}

// Every primitive, boxed values and structs, and each array record, as Mono writes them: the reader
// sees the values and the writer gives back the same bytes.
TEST_F(NrbfPeer, EveryTypeMonoWritesReadsAndWritesBack) {
  const fs::path file = File("sample.bin");
  // The peer makes up the sample's values itself, so the numbers expected below must match those
  // in its source.
  Peer("sample '" + file.string() + "'");
  const std::vector<uint8_t> mono = Bytes(file);
  auto graph = ReadNrbf(mono);
  ASSERT_TRUE(graph.ok()) << graph.error().ToString();
  const NrbfClass* t = graph.value().rootClass();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->className(), "SampleTypes");
  EXPECT_EQ(t->schema().library, kNrbfGameLibrary);
  EXPECT_EQ(t->Get<NrbfChar>("c")->value, u'\u20AC');
  // The decimal is kept as text, so its trailing zero survives and can be written back.
  EXPECT_EQ(t->Get<NrbfDecimal>("m")->text, "-12.50");
  // Ticks are 100 nanoseconds, so this is one hour.
  EXPECT_EQ(t->Get<NrbfTimeSpan>("ts")->ticks, 36000000000);
  EXPECT_EQ(*t->Get<NrbfDateTime>("dt"), (NrbfDateTime{630000000000000000, NrbfDateTimeKind::Utc}));
  EXPECT_EQ(t->Get<NrbfDateTime>("local")->kind, NrbfDateTimeKind::Local);
  // Above the largest int64, so reading it as signed would give a negative number.
  EXPECT_EQ(*t->Get<uint64_t>("u64"), 18000000000000000000ull);
  EXPECT_EQ(*t->Get<int32_t>("boxed"), 42);
  EXPECT_EQ(*t->Get<std::string>("s"), "h\xC3\xA9");

  const NrbfArray* objects = t->Find("objects")->AsArray();
  ASSERT_NE(objects, nullptr);
  ASSERT_EQ(objects->elements.size(), 8u);
  EXPECT_EQ(objects->elements[0], NrbfValue(int64_t(1)));
  EXPECT_EQ(objects->elements[1], NrbfValue("x"));
  EXPECT_TRUE(objects->elements[4].IsNull());
  EXPECT_EQ(objects->elements[5], NrbfValue(NrbfChar{u'q'}));
  EXPECT_EQ(NrbfEnumValue(objects->elements[6]), 3);
  EXPECT_EQ(objects->elements[7], NrbfValue(NrbfDecimal{"0.5"}));

  const NrbfArray* grid = t->Find("grid")->AsArray();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->arrayType, NrbfBinaryArrayType::Rectangular);
  EXPECT_EQ(grid->lengths, (std::vector<int32_t>{2, 3}));
  // The 2 by 3 grid lies in one flat vector, and index 5 is its last element.
  EXPECT_EQ(grid->elements[5], NrbfValue(int32_t(6)));
  const NrbfArray* jagged = t->Find("jagged")->AsArray();
  ASSERT_NE(jagged, nullptr);
  EXPECT_EQ(jagged->elementType, NrbfType::PrimitiveArray(NrbfPrimitive::Double));
  ASSERT_NE(jagged->elements[0].AsArray(), nullptr);
  EXPECT_EQ(jagged->elements[0].AsArray()->elements[0], NrbfValue(1.5));

  // A struct or enum held by its own type is inline; boxed in an object slot it is an object of its own.
  EXPECT_TRUE(t->Find("kind")->AsClass()->schema().valueType);
  EXPECT_EQ(NrbfEnumValue(*t->Find("kind")), 3);
  EXPECT_FALSE(t->Find("boxedKind")->AsClass()->schema().valueType);
  EXPECT_EQ(NrbfEnumValue(*t->Find("boxedKind")), 1);
  EXPECT_EQ(*t->Find("pt")->AsClass()->Get<int32_t>("x"), 5);
  EXPECT_FALSE(t->Find("boxedPt")->AsClass()->schema().valueType);
  EXPECT_EQ(*t->Find("pts")->AsArray()->elements[1].AsClass()->Get<int32_t>("x"), 7);
  // The object refers to itself, so the graph holds a cycle; comparing pointers avoids walking
  // round it.
  EXPECT_EQ(t->Find("self")->node(), t);

  auto again = WriteNrbf(graph.value());
  ASSERT_TRUE(again.ok()) << again.error().ToString();
  // Equal bytes also cover the members that were not looked at one by one above.
  EXPECT_EQ(again.value(), mono) << FirstDifference(again.value(), mono);
}

}  // namespace
}  // namespace tt
