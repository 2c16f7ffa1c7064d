/*
 * Checks that a save keeps its bytes and its meaning through two codecs, one that builds an object
 * graph and one that goes directly between record and bytes. FilledSave and VariedSaves supply the
 * records. Writers are compared byte by byte and readers by the JSON form of what they return. The
 * direct reader may decline a layout and return nothing; GameDataCodec must then still read the
 * file. The last tests run other programs on files in the test's folder and hold their results
 * against those made here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "engine/serial/nrbf_reader.h"
#include "engine/serial/nrbf_writer.h"
#include "game/data/game_data_codec.h"
#include "game/data/game_data_direct_codec.h"
#include "game/data/game_data_json.h"
#include "tests/game/data/data_test_app.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using test::DataTest;

// A save with every member away from its default, and a few items per list.
GameData FilledSave() {
  GameData g;
  UserData& u = *g.user;
  u.level = 12;
  u.selectedLevel = 3;
  u.isShopTutShowed = true;
  // The lengths matter: five entries here and in the next two, three in isGiftOpened. VariedSaves
  // picks its indices by the same numbers.
  u.isStoryUnlocked = {true, false, true, false, false};
  u.isPremiumOfferShowed = {false, true, false, false, true};
  u.premiumLevels = {1, 2, 3, 4, 5};
  u.currentStory = 2;
  u.lastTimeUpdate = "12/23/2026 5:37:28 AM";
  u.fistTimeOpen = "1/2/2025 11:00:00 PM";
  u._isRemovedAds = true;
  // 1.25 and, below, 12.5 are exact in binary, so no rounding can blur the comparison.
  u._scaleCoin = 1.25f;
  u._limitedDateTime = 638700000000000000;
  u.limitedPassTimeCountDown = 12.5;
  u.coin = 1234;
  u.totalCoinEarn = 5000;
  u.totalCoinSpend = 3766;
  u.totalPurchased = 1;
  u.versionInstall = 100;
  u.versionCurrent = 102;
  u.session = 9;
  u.totalPlay = 40;
  u.totalWin = 11;
  u.totalTimePlay = 3600;
  u.totalAdRewarded = 7;
  u.abTesting = "B";
  // Null text has to stay apart from empty text, which the name of the second wall covers further
  // down.
  u.source = std::nullopt;
  u.remainSpinTime = -1;
  u.timeOnQuitSpinner = DateTime{638700000000000000, DateTimeKind::Local};
  u.isGiftOpenedString = "True_False_False";
  u.isGiftOpened = {true, false, true};
  u.email = "player@example.com";
  // Takes more bytes in UTF-8 than it has characters, so a length counted in characters would give
  // a broken stream.
  u.name = "Ünïcode ✓";
  int n = 0;
  for (auto* list : g.lists()) {
    // Lists get 3, 4, 5 and 6 items in turn. With capacities that double from 4, three items leave
    // one slot spare, four leave none and five leave three.
    for (int i = 0; i < 3 + n % 4; ++i) {
      SaveData s;
      s.id = "item_" + std::to_string(n) + "_" + std::to_string(i);
      s.isUnlocked = i % 2 == 0;
      s.isSelected = i == 0;
      s.count = i;
      s.unlockPay = 10 * i;
      list->push_back(s);
    }
    ++n;
  }
  // Every list has at least three items, so index 1 exists.
  g.walls[1].unlockType = UnlockType::Ads;
  g.walls[1].name = "";
  return g;
}

// EXPECT rather than ASSERT, which cannot be used in a function that returns a value. After a
// failure the caller goes on with whatever bytes there are.
std::vector<uint8_t> Encode(const GameData& g) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(GameDataCodec::Encode(g, bytes, error)) << error;
  return bytes;
}

// Adds nothing to DataTest but a suite name, which also becomes part of the data folder's name.
class GameDataCodecTest : public DataTest {};

TEST_F(GameDataCodecTest, EveryMemberSurvivesARoundTrip) {
  const GameData g = FilledSave();
  const auto bytes = Encode(g);
  std::string error;
  auto back = GameDataCodec::Decode(bytes, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(GameDataJson::ToJson(*back), GameDataJson::ToJson(g));
  // And the re-encoded bytes are the same bytes.
  EXPECT_EQ(Encode(*back), bytes);
}

TEST_F(GameDataCodecTest, ARecordWithoutPlayerReadsAsSuch) {
  GameData g;
  // A save without a player is valid, and null must come back as null, not as a fresh player.
  g.user.reset();
  std::string error;
  auto back = GameDataCodec::Decode(Encode(g), error);
  ASSERT_TRUE(back) << error;
  EXPECT_FALSE(back->user);
}

TEST_F(GameDataCodecTest, ForeignOrMisshapenGraphsAreRefusedWithAReason) {
  // Another class at the root.
  {
    NrbfGraph g;
    auto s = std::make_shared<NrbfClassSchema>();
    s->name = "Settings";
    // Uses the game's own library name, so the class name is what the reader has to object to.
    s->library = std::string(kNrbfGameLibrary);
    s->members.push_back({"volume", NrbfType::Primitive(NrbfPrimitive::Int32)});
    g.SetRoot(g.NewClass(s));
    auto bytes = WriteNrbf(g);
    // The stream itself is well formed. The refusal has to come from the check on the root class,
    // not from the parser.
    ASSERT_TRUE(bytes);
    std::string error;
    EXPECT_FALSE(GameDataCodec::Decode(bytes.value(), error));
    EXPECT_THAT(error, ::testing::HasSubstr("expected a GameData object, found Settings"));
  }
  // A member of the player record with another type.
  {
    // Starts from a graph the codec built, so everything except the one altered member is as
    // expected.
    NrbfGraph g = GameDataCodec::ToGraph(GameData());
    NrbfClass* user = g.rootClass()->values[0].AsClass();
    ASSERT_TRUE(user);
    // Works on a copy, which leaves the schema of the existing player object as it was.
    auto changed = std::make_shared<NrbfClassSchema>(user->schema());
    changed->members[size_t(changed->FindMember("coin"))].type = NrbfType::Primitive(NrbfPrimitive::Int64);
    NrbfClass* replacement = g.NewClass(changed);
    // Values belong to members by position. All are copied first, then the coin slot gets a 64-bit
    // number to match its new declared type.
    replacement->values = user->values;
    replacement->values[size_t(changed->FindMember("coin"))] = int64_t(5);
    g.rootClass()->values[0] = NrbfValue(replacement);
    auto bytes = WriteNrbf(g);
    ASSERT_TRUE(bytes) << bytes.error().ToString();
    std::string error;
    EXPECT_FALSE(GameDataCodec::Decode(bytes.value(), error));
    EXPECT_THAT(error, ::testing::HasSubstr("member coin"));
  }
  // Truncation and trailing junk are stream errors with an offset.
  const auto good = Encode(FilledSave());
  // Cuts at nothing at all, inside the first bytes, midway and a single byte short of the end.
  for (size_t cut : {size_t(0), size_t(10), good.size() / 2, good.size() - 1}) {
    std::string error;
    EXPECT_FALSE(GameDataCodec::Decode(std::span<const uint8_t>(good.data(), cut), error)) << cut;
    EXPECT_THAT(error, ::testing::StartsWith("offset ")) << cut;
  }
  // Even one zero byte after a complete stream is enough for a refusal.
  auto longer = good;
  longer.push_back(0);
  std::string error;
  EXPECT_FALSE(GameDataCodec::Decode(longer, error));
}

// Saves of many shapes: list sizes around the capacity steps and past 256 unused slots, empty lists
// in and out of a row, null, empty and non-ASCII text, empty strings back to back and apart, odd
// numbers and dates, no player at all.
std::vector<GameData> VariedSaves() {
  // Three fixed records come first and forty drawn ones follow. A trace index of 0 to 2 thus means
  // a fixed record, and index 3 is round 0.
  std::vector<GameData> saves{GameData(), FilledSave()};
  GameData noUser = FilledSave();
  noUser.user.reset();
  saves.push_back(noUser);
  // The fixed seed repeats the same draws on every run, so a failing index can be reproduced. A
  // draw added or removed shifts every record after it.
  std::mt19937 rng(17);
  // Gives 0 to n - 1, so n must be above zero. The plain remainder avoids the standard
  // distributions, whose results differ between libraries.
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  const NullableString texts[] = {std::nullopt, std::string(), "a", "Ünïcode ✓ 漢字", std::string(300, 'x'), "True_False_True"};
  auto text = [&] { return texts[pick(6)]; };
  // The first nine sizes end at 16, the last three are 17, 257 and 513. With doubling capacities
  // 257 items sit in 512 slots, leaving 255 unused, and 513 sit in 1024, leaving 511. The two
  // zeros make empty lists more frequent, so some fall next to each other.
  const int sizes[] = {0, 0, 1, 3, 4, 5, 8, 9, 16, 17, 257, 513};
  for (int round = 0; round < 40; ++round) {
    GameData g;
    UserData& u = *g.user;
    u.level = int32_t(rng());
    u.coin = round % 3 == 0 ? std::numeric_limits<int32_t>::min() : int32_t(rng());
    // A 32-bit draw moved up by 31 stays below 2 to the 63rd, so the result is never negative.
    u._limitedDateTime = int64_t(rng()) << 31;
    // NaN, used in rounds 0, 5, 10 and so on, is unequal even to itself. Records that hold it have
    // to be compared by bytes or dumped text, as the tests below do.
    u._scaleCoin = round % 5 == 0 ? std::numeric_limits<float>::quiet_NaN() : float(pick(1000)) / 7.f;
    u.limitedPassTimeCountDown = round % 7 == 0 ? -std::numeric_limits<double>::infinity() : double(rng()) / 3.0;
    u.isStoryUnlocked[size_t(pick(5))] = true;
    u.premiumLevels[size_t(pick(5))] = int32_t(rng());
    u.isGiftOpened[size_t(pick(3))] = true;
    u.timeOnQuitSpinner = DateTime{int64_t(rng()) * 1000, DateTimeKind(pick(3))};
    u.lastTimeUpdate = text();
    u.fistTimeOpen = text();
    u.abTesting = text();
    u.source = text();
    u.isGiftOpenedString = text();
    u.id = text();
    u.email = text();
    u.name = text();
    for (auto* list : g.lists()) {
      // The first twenty rounds stay at 16 items or fewer per list; the later ones can reach 513.
      const int n = round < 20 ? sizes[size_t(pick(9))] : sizes[size_t(pick(12))];
      for (int i = 0; i < n; ++i) {
        SaveData s;
        s.name = text();
        s.id = text();
        s.idThumb = text();
        s.description = text();
        s.index = i;
        s.unlockType = UnlockType(int32_t(rng() % 4));
        s.unlockPrice = int32_t(rng());
        s.isUnlocked = pick(2);
        s.isSelected = pick(2);
        s.count = pick(100);
        s.countHit = -pick(100);
        s.unlockPay = int32_t(rng());
        list->push_back(s);
      }
    }
    saves.push_back(std::move(g));
  }
  return saves;
}

TEST_F(GameDataCodecTest, TheDirectPathWritesTheGraphsBytesAndReadsTheSameRecord) {
  int index = 0;
  for (const GameData& g : VariedSaves()) {
    SCOPED_TRACE(index++);
    std::vector<uint8_t> viaGraph, direct;
    std::string error;
    // The graph path sets the reference. Its bytes are what the direct writer must match and what
    // both readers are then given.
    ASSERT_TRUE(GameDataCodec::EncodeViaGraph(g, viaGraph, error)) << error;
    ASSERT_TRUE(GameDataDirectCodec::Encode(g, GameDataCodec::Limits(), direct));
    ASSERT_EQ(direct, viaGraph);
    auto fromGraph = GameDataCodec::DecodeViaGraph(viaGraph, error);
    ASSERT_TRUE(fromGraph) << error;
    auto fromBytes = GameDataDirectCodec::Decode(viaGraph, GameDataCodec::Limits());
    // A declined file would still be read correctly through the graph, so nothing but this check
    // would notice that the direct path had stopped working.
    ASSERT_TRUE(fromBytes) << "the direct reader declined the writer's own layout";
    EXPECT_EQ(GameDataJson::ToJson(*fromBytes).dump(), GameDataJson::ToJson(*fromGraph).dump());
    // Also held against the source record, since two readers could agree on the same wrong result.
    EXPECT_EQ(GameDataJson::ToJson(*fromBytes).dump(), GameDataJson::ToJson(g).dump());
  }
}

// Valid saves in other layouts than the writer's: the direct reader takes what it can read exactly
// (room to spare in a list) and leaves the rest to the graph, with the same result either way.
TEST_F(GameDataCodecTest, SavesInAnotherLayoutAreReadThroughTheGraph) {
  const GameData g = FilledSave();
  const std::string expected = GameDataJson::ToJson(g).dump();
  // The flag says whether the direct reader should take the file. GameDataCodec has to return the
  // expected record in both cases.
  auto check = [&](const char* what, NrbfGraph& graph, bool direct) {
    SCOPED_TRACE(what);
    NrbfWriteOptions options;
    options.readerLimits = &GameDataCodec::Limits();
    auto bytes = WriteNrbf(graph, options);
    ASSERT_TRUE(bytes) << bytes.error().ToString();
    auto fast = GameDataDirectCodec::Decode(bytes.value(), GameDataCodec::Limits());
    EXPECT_EQ(bool(fast), direct);
    if (fast) {
      EXPECT_EQ(GameDataJson::ToJson(*fast).dump(), expected);
    }
    std::string error;
    auto back = GameDataCodec::Decode(bytes.value(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(GameDataJson::ToJson(*back).dump(), expected);
  };
  {
    // The player record's members in another order.
    NrbfGraph graph = GameDataCodec::ToGraph(g);
    NrbfClass* user = graph.rootClass()->values[0].AsClass();
    auto reordered = std::make_shared<NrbfClassSchema>(user->schema());
    // Members and values pair up by position, so both are reversed. Turning round just one would
    // hand the values to the wrong members.
    std::reverse(reordered->members.begin(), reordered->members.end());
    NrbfClass* replacement = graph.NewClass(reordered);
    replacement->values.assign(user->values.rbegin(), user->values.rend());
    graph.rootClass()->values[0] = NrbfValue(replacement);
    check("reordered members", graph, false);
  }
  {
    // A list whose item array has room to spare beyond the usual doubling.
    NrbfGraph graph = GameDataCodec::ToGraph(g);
    NrbfClass* walls = graph.rootClass()->values[1].AsClass();
    NrbfArray* items = walls->values[0].AsArray();
    // Adds three empty slots behind the items and corrects the array's stated length to match. The
    // list's own item count is not touched, so the new slots are spare room and not items.
    items->elements.resize(items->elements.size() + 3);
    items->lengths[0] = int32_t(items->elements.size());
    check("extra capacity", graph, true);
  }
  {
    // No list at all where a list is expected reads as an empty one.
    GameData withoutLamps = g;
    // Emptied in the expected record as well, because the null list put into the graph below has
    // to read as an empty one. The shared check compares with the full record, so this case makes
    // its own.
    withoutLamps.lamps.clear();
    NrbfGraph graph = GameDataCodec::ToGraph(withoutLamps);
    graph.rootClass()->values[8] = NrbfValue();
    NrbfWriteOptions options;
    auto bytes = WriteNrbf(graph, options);
    ASSERT_TRUE(bytes);
    std::string error;
    auto back = GameDataCodec::Decode(bytes.value(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(back->lamps.empty());
    EXPECT_EQ(GameDataJson::ToJson(*back).dump(), GameDataJson::ToJson(withoutLamps).dump());
  }
}

// Runs a command line; its exit code.
int RunCommand(const std::string& cmd) {
  // std::system returns a wait status, not an exit code. A command ended by a signal gives -1,
  // which no real exit code can be.
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Saves the save fuzzer found that still read (odd shapes and layouts), and two Mono wrote in
// layouts of its own (equal strings shared, lists of another capacity). Both readers give the same
// record where the direct one takes a file, and both writers the same bytes for every record read.
TEST_F(GameDataCodecTest, FuzzerFoundSavesReadAndWriteTheSameBothWays) {
  const char* folder = std::getenv("TALETAP_SAVE_CORPUS");
  const char* source = std::getenv("TALETAP_SOURCE_DIR");
  ASSERT_TRUE(folder || source) << "the test runs with TALETAP_SOURCE_DIR set";
  // A folder named by TALETAP_SAVE_CORPUS takes precedence over the saves kept in the source tree.
  const fs::path saves = folder ? fs::path(folder) : fs::path(source) / "tests/game/data/saves";
  // Both counts must end above zero, so an empty folder, or one with files of a single kind, fails
  // instead of passing unnoticed.
  int direct = 0, viaGraph = 0;
  for (const auto& entry : fs::directory_iterator(saves)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = ReadAll(entry.path());
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    std::string error;
    auto fromGraph = GameDataCodec::DecodeViaGraph(bytes, error);
    // Every file in the folder has to be readable through the graph; that record is what the
    // direct reader and both writers are measured by.
    ASSERT_TRUE(fromGraph) << error;
    auto fast = GameDataDirectCodec::Decode(bytes, GameDataCodec::Limits());
    if (fast) {
      ++direct;
      EXPECT_EQ(GameDataJson::ToJson(*fast).dump(), GameDataJson::ToJson(*fromGraph).dump());
    } else {
      ++viaGraph;
    }
    // The route taken by each file is listed only for a folder given from outside.
    if (folder) std::printf("%s %s\n", fast ? "direct" : "graph", entry.path().filename().c_str());
    std::vector<uint8_t> a, b;
    if (!GameDataCodec::EncodeViaGraph(*fromGraph, a, error)) continue;  // past a limit once strings are unshared
    ASSERT_TRUE(GameDataDirectCodec::Encode(*fromGraph, GameDataCodec::Limits(), b));
    EXPECT_EQ(a, b);
  }
  // The fixture holds both kinds.
  EXPECT_GT(direct, 0);
  EXPECT_GT(viaGraph, 0);
}

TEST_F(GameDataCodecTest, BytesAreThoseOfMonosBinaryFormatter) {
  const std::string peer = TALETAP_NRBF_PEER, mono = TALETAP_MONO;
  // Either path may be empty or point to nothing, depending on the build, and the comparison is
  // then skipped rather than failed.
  if (peer.empty() || mono.empty() || !fs::exists(peer)) GTEST_SKIP() << "mono or the peer program is not built";
  for (const GameData& g : {GameData(), FilledSave()}) {
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // command below reads it.
    std::ofstream(dir / "save.json") << GameDataJson::ToJson(g).dump();
    ASSERT_EQ(RunCommand(mono + " " + peer + " write " + (dir / "save.json").string() + " " + (dir / "mono.gd").string()), 0);
    const std::string monoBytes = ReadAll(dir / "mono.gd");
    const auto ours = Encode(g);
    EXPECT_EQ(std::string(ours.begin(), ours.end()), monoBytes);
    // And what Mono reads back from our bytes is the same save.
    std::ofstream(dir / "ours.gd", std::ios::binary).write(reinterpret_cast<const char*>(ours.data()), std::streamsize(ours.size()));
    ASSERT_EQ(RunCommand(mono + " " + peer + " dump " + (dir / "ours.gd").string() + " > " + (dir / "dump.json").string()), 0);
    // Both sides are parsed again, so spacing and key order cannot make equal saves look
    // different.
    EXPECT_EQ(nlohmann::json::parse(ReadAll(dir / "dump.json")), nlohmann::json::parse(GameDataJson::ToJson(g).dump()));
  }
}

TEST_F(GameDataCodecTest, SaveToolDumpsAndMakesSaves) {
  const std::string tool = TALETAP_SAVETOOL;
  const GameData g = FilledSave();
  const auto bytes = Encode(g);
  std::ofstream(dir / "in.gd", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ASSERT_EQ(RunCommand(tool + " dump " + (dir / "in.gd").string() + " > " + (dir / "dump.json").string()), 0);
  const std::string dumped = ReadAll(dir / "dump.json");
  // Members in file order: the record's own fields, then its bases'.
  EXPECT_LT(dumped.find("\"level\""), dumped.find("\"versionInstall\""));
  EXPECT_LT(dumped.find("\"versionInstall\""), dumped.find("\"email\""));
  ASSERT_EQ(RunCommand(tool + " make " + (dir / "dump.json").string() + " " + (dir / "out.gd").string()), 0);
  // The same bytes after a dump and a make show that the JSON form loses nothing of the save.
  EXPECT_EQ(ReadAll(dir / "out.gd"), std::string(bytes.begin(), bytes.end()));

  // Bad input: a clear message and exit code 2.
  std::ofstream(dir / "bad.json") << R"({"user": null})";
  std::ofstream(dir / "typo.json") << "{nope";
  std::ofstream(dir / "junk.gd") << "junk";
  // Starts from a good dump, so the text in place of the coin number is all the tool can object
  // to.
  auto j = nlohmann::json::parse(dumped);
  j["user"]["coin"] = "many";
  std::ofstream(dir / "coin.json") << j.dump();
  // Each command overwrites this file, so a check sees only the message of the command just before
  // it.
  const std::string err = (dir / "err.txt").string();
  EXPECT_EQ(RunCommand(tool + " make " + (dir / "bad.json").string() + " " + (dir / "x.gd").string() + " 2> " + err), 2);
  EXPECT_THAT(ReadAll(err), ::testing::HasSubstr("walls is missing"));
  EXPECT_EQ(RunCommand(tool + " make " + (dir / "coin.json").string() + " " + (dir / "x.gd").string() + " 2> " + err), 2);
  EXPECT_THAT(ReadAll(err), ::testing::HasSubstr("user.coin must be a 32-bit integer"));
  EXPECT_EQ(RunCommand(tool + " make " + (dir / "typo.json").string() + " " + (dir / "x.gd").string() + " 2> " + err), 2);
  EXPECT_THAT(ReadAll(err), ::testing::HasSubstr("is not valid JSON"));
  EXPECT_EQ(RunCommand(tool + " dump " + (dir / "junk.gd").string() + " 2> " + err), 2);
  EXPECT_THAT(ReadAll(err), ::testing::HasSubstr("is not a save file: offset "));
  EXPECT_EQ(RunCommand(tool + " dump " + (dir / "absent.gd").string() + " 2> " + err), 2);
  EXPECT_EQ(RunCommand(tool + " frobnicate 2> " + err), 2);
  EXPECT_THAT(ReadAll(err), ::testing::HasSubstr("usage: savetool"));
  // All the failed make commands named this file as their output; none may leave one behind.
  EXPECT_FALSE(fs::exists(dir / "x.gd"));
}

}  // namespace
}  // namespace tt
