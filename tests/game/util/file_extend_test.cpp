/*
 * Checks saving and loading of game data, downloads with their cache, and the loaders for bytes,
 * JSON, resources, music and pictures. FileExtendTest starts the loader sequences on one component
 * and steps frames until their callbacks have filled in local variables; a LoopbackServer answers
 * the requests from its own threads. Files are checked on disk under the test's folder, with
 * downloads in a subfolder of it. Time-outs run on a manual clock, separate from the frames.
 * Messages are counted over the whole test, so later counts include earlier ones.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "engine/render/pixel_image.h"
#include "engine/core/stored_settings.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "game/data/game_data_codec.h"
#include "game/util/file_extend.h"
#include "tests/game/data/data_test_app.h"
#include "tests/support/wait_for_worker.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using test::DataTest;

// An HTTP server on a loopback port for the length of one test.
class LoopbackServer {
 public:
  LoopbackServer() {
    // Binding first yields a free port for Url before the thread starts. The constructor then
    // waits until the server is running, so a test cannot send a request too early.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // Set before stopping, because some handlers loop until they see it; otherwise the join below
    // could wait on them for ever.
    stopping = true;
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  httplib::Server server;
  // Atomic, like hits, because handlers use them on server threads while the test runs on its own.
  std::atomic<bool> stopping{false};
  std::atomic<int> hits{0};
  int port = 0;
  std::thread thread;
};

class FileExtendTest : public DataTest {
 protected:
  FileExtendTest() {
    host = GameObject::Create("Files");
    // The component whose StartSequence runs the loaders, a bit further with each frame of the
    // app.
    files = host->AddComponent<FileExtend>();
    // Loaders time stalls on this clock; only a test that steps it sees a time-out.
    WebRequest::SetStallClock(stallClock);
  }
  // Steps frames until the loaders have answered; fails the test loudly if they never do.
  void StepUntil(const std::function<bool()>& done) {
    // Each poll also steps a frame, since a worker's answer reaches the callback only while frames
    // run.
    test::WaitForWorker(done, [&] { app.Step(); }, "the loaders' answer");
  }
  // A file that cannot be opened reads as an empty string, so this alone does not tell a missing
  // file from an empty one.
  static std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Created by its initialiser, so it exists when the constructor body hands it to WebRequest.
  // Both share it, and a test moves it with Advance.
  std::shared_ptr<ManualClock> stallClock = std::make_shared<ManualClock>();
  GameObject* host;
  FileExtend* files;
};

TEST_F(FileExtendTest, SaveReplacesTheFileWholeAndLoadsItBack) {
  GameData big;
  // Fifty items make the first save clearly larger than the second, so bytes left over from the
  // first would show in the size and in the walls read back.
  for (int i = 0; i < 50; ++i) {
    SaveData s;
    s.id = "item_" + std::to_string(i);
    s.isUnlocked = true;
    big.walls.push_back(s);
  }
  ASSERT_TRUE(FileExtend::SaveData("GameData", big));
  EXPECT_EQ(LogCount("[SaveData] Done: GameData\n" + (dir / "GameData.gd").string()), 1);
  const auto bigSize = fs::file_size(dir / "GameData.gd");

  GameData small;
  small.user->coin = 42;
  ASSERT_TRUE(FileExtend::SaveData("GameData", small));
  EXPECT_LT(fs::file_size(dir / "GameData.gd"), bigSize);
  // The second save names the moment, as the file already existed.
  EXPECT_EQ(LogCount("[SaveData] Done: GameData \n"), 0);
  EXPECT_EQ(LogCount("[SaveData] Done: GameData "), 1);
  // No temporary file is left beside the save; the save it replaced is its backup.
  std::vector<std::string> entries;
  // The app keeps its settings in the same folder, so that file is left out of the comparison.
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != "settings.json") entries.push_back(e.path().filename().string());
  EXPECT_THAT(entries, ::testing::UnorderedElementsAre("GameData.gd", "GameData.gd.bak"));
  // The backup has the size of the first save, so it is the replaced file and not a copy of the
  // new one.
  EXPECT_EQ(fs::file_size(dir / "GameData.gd.bak"), bigSize);

  auto loaded = FileExtend::LoadData<GameData>("GameData");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->user->coin, 42);
  EXPECT_TRUE(loaded->walls.empty());
  EXPECT_EQ(LogCount("[LoadData] Done: GameData"), 1);
}

TEST_F(FileExtendTest, ASaveTheReaderWouldRefuseIsNotWrittenAndThePreviousOneStays) {
  GameData good;
  good.user->coin = 5;
  ASSERT_TRUE(FileExtend::SaveData("GameData", good));
  const std::string before = ReadAll(dir / "GameData.gd");
  // Items get distinct ids and are otherwise default, so only their number decides whether the
  // save fits.
  auto withItems = [](size_t n) {
    GameData g;
    g.walls.resize(n);
    for (size_t i = 0; i < n; ++i) g.walls[i].id = "w" + std::to_string(i);
    return g;
  };
  struct Case {
    const char* name;
    // A function and not a value, so each large save is built only when its turn comes and is
    // freed before the next.
    std::function<GameData()> make;
  };
  const Case cases[] = {
      {"a 70,000-character name", [] {
         GameData g;
         g.user->name = std::string(70000, 'n');
         return g;
       }},
      {"24,000 items", [&] { return withItems(24000); }},
      {"a million items", [&] { return withItems(1000000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted before the attempt, because the errors of earlier cases are still in the log.
    const int errors = LogCount("[SaveData] Exception: GameData", LogLevel::Error);
    EXPECT_FALSE(FileExtend::SaveData("GameData", c.make()));
    EXPECT_EQ(LogCount("[SaveData] Exception: GameData", LogLevel::Error), errors + 1);
    // Byte for byte the earlier save: a refusal must come before the file is touched.
    EXPECT_EQ(ReadAll(dir / "GameData.gd"), before);
  }
  // Just inside the limits a save is written and reads back.
  ASSERT_TRUE(FileExtend::SaveData("GameData", withItems(4000)));
  auto loaded = FileExtend::LoadData<GameData>("GameData");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->walls.size(), 4000u);
}

TEST_F(FileExtendTest, MissingForeignAndTruncatedFilesLoadAsNothing) {
  EXPECT_FALSE(FileExtend::LoadData<GameData>("GameData"));
  // A missing file is only a warning, while the unreadable ones below are errors.
  EXPECT_EQ(LogCount("[LoadData] Error GameData NOT found", LogLevel::Warning), 1);

  // The stream is a temporary, closed at the end of the statement, so the text is on disk before
  // the load.
  std::ofstream(dir / "GameData.gd") << "this is not a save";
  EXPECT_FALSE(FileExtend::LoadData<GameData>("GameData"));
  EXPECT_EQ(LogCount("[LoadData]: Exception: GameData offset ", LogLevel::Error), 1) << LogText();

  GameData g;
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_TRUE(GameDataCodec::Encode(g, bytes, error));
  // Half of a valid save: it begins correctly and then breaks off, so the reader has to notice the
  // end of the data and not just a wrong start.
  std::ofstream(dir / "GameData.gd", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size() / 2));
  EXPECT_FALSE(FileExtend::LoadData<GameData>("GameData"));
  // Two by now: one from the foreign file above and one from the truncated one.
  EXPECT_EQ(LogCount("[LoadData]: Exception: GameData", LogLevel::Error), 2);
}

TEST_F(FileExtendTest, DeleteRemovesTheSaveAndIgnoresAMissingFile) {
  GameData g;
  ASSERT_TRUE(FileExtend::SaveData("GameData", g));
  FileExtend::DeleteData("GameData");
  EXPECT_FALSE(fs::exists(dir / "GameData.gd"));
  // The file is already gone; deleting it again must log nothing.
  FileExtend::DeleteFile(dir / "GameData.gd");
  EXPECT_EQ(LogCount("[WWWWHeper]"), 0);
}

TEST_F(FileExtendTest, NamesFromOutsideStayInsideTheDownloadsFolder) {
  // Refused are an empty name, an absolute path, a trailing slash, and any . or .. standing as a
  // whole part of the path, even where the result might still lie inside.
  for (const char* bad : {"", "../escape.bin", "a/../../b", "/etc/passwd", "a/./b", "dir/", "../GameData.gd"}) {
    std::string why;
    EXPECT_FALSE(FileExtend::DownloadPath(bad, &why)) << bad;
    EXPECT_FALSE(why.empty());
  }
  EXPECT_EQ(*FileExtend::DownloadPath("cache/song.ogg"), dir / "downloads/cache/song.ogg");
  // Two dots within a name are harmless; only a part that is exactly .. climbs up.
  EXPECT_EQ(*FileExtend::DownloadPath("a..b"), dir / "downloads/a..b");
  // The name of the save is allowed, as it leads to a separate file below downloads.
  EXPECT_EQ(*FileExtend::DownloadPath("GameData.gd"), dir / "downloads/GameData.gd");
}

TEST_F(FileExtendTest, DownloadWritesTheFileAndThenServesItFromTheCache) {
  LoopbackServer srv;
  srv.server.Get("/pack.bin", [&](const httplib::Request&, httplib::Response& res) {
    ++srv.hits;
    res.set_content(std::string(100000, 'x'), "application/octet-stream");
  });
  std::vector<float> progress;
  FileExtend::AddProcessChanged([&](float p) { progress.push_back(p); });
  std::optional<std::pair<std::string, FileStatus>> got;
  // The callback gets the full path of the file and the status. The last argument is the time
  // limit in seconds, measured on the stall clock.
  files->StartSequence(FileExtend::DODownload([&](std::string p, FileStatus s) { got.emplace(p, s); }, "cache/pack.bin",
                                              srv.Url("/pack.bin"), 5));
  StepUntil([&] { return got.has_value(); });
  ASSERT_TRUE(got);
  EXPECT_EQ(got->second, FileStatus::Success);
  EXPECT_EQ(got->first, (dir / "downloads/cache/pack.bin").string());
  EXPECT_EQ(ReadAll(dir / "downloads/cache/pack.bin").size(), 100000u);
  // One entry means that no partial file is left beside the finished one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "downloads/cache"), fs::directory_iterator()), 1);
  EXPECT_EQ(LogCount("Successfully downloaded and saved to "), 1);

  got.reset();
  files->StartSequence(FileExtend::DODownload([&](std::string p, FileStatus s) { got.emplace(p, s); }, "cache/pack.bin",
                                              srv.Url("/pack.bin"), 5));
  ASSERT_TRUE(got);  // a cache hit answers at once
  EXPECT_EQ(got->second, FileStatus::Success);
  // Still one request, so the second answer came from the file on disk.
  EXPECT_EQ(srv.hits, 1);
}

TEST_F(FileExtendTest, DownloadFailuresLeaveNoFile) {
  LoopbackServer srv;
  srv.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  // Four different ways to fail: an error status, no address, a name that leaves the folder, and a
  // port where nothing listens. All answer Fail with an empty path.
  struct Case {
    std::string name, url;
    FileStatus status;
  };
  const Case cases[] = {
      {"a.bin", srv.Url("/missing"), FileStatus::Fail},
      {"b.bin", "", FileStatus::Fail},
      {"../outside.bin", srv.Url("/missing"), FileStatus::Fail},
      {"c.bin", "http://127.0.0.1:1/nothing-listens", FileStatus::Fail},
  };
  for (const Case& c : cases) {
    std::optional<std::pair<std::string, FileStatus>> got;
    files->StartSequence(FileExtend::DODownload([&](std::string p, FileStatus s) { got.emplace(p, s); }, c.name, c.url, 5));
    StepUntil([&] { return got.has_value(); });
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(got->second, c.status) << c.name;
    EXPECT_EQ(got->first, "") << c.name;
    EXPECT_FALSE(fs::exists(dir / "downloads" / c.name)) << c.name;
  }
  // The name with .. would land here if it were joined to the downloads folder without a check;
  // the line after looks one folder higher.
  EXPECT_FALSE(fs::exists(dir / "outside.bin"));
  EXPECT_FALSE(fs::exists(dir.parent_path() / "outside.bin"));
}

TEST_F(FileExtendTest, AStalledDownloadTimesOutButASlowOneDoesNot) {
  // Stalls are timed on a clock the test steps, so frames alone never time a download out and a
  // slow machine cannot make a trickle look like a stall.
  auto& clock = stallClock;
  float progress = 0;
  FileExtend::AddProcessChanged([&](float p) { progress = p; });
  LoopbackServer srv;
  // Sends a first chunk and then nothing until the test ends.
  srv.server.Get("/stall", [&](const httplib::Request&, httplib::Response& res) {
    // Promises 1000 bytes but delivers 10, so the client goes on waiting. Returning false at the
    // end gives up the response and frees the server thread.
    res.set_content_provider(1000, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
      if (offset == 0) return sink.write(std::string(10, 'a').data(), 10);
      while (!srv.stopping) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return false;
    });
  });
  // Sends one byte of 20 each time the test lets one through.
  std::atomic<int> letThrough{0};
  srv.server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    // The byte at offset n waits until letThrough is above n: at 0 nothing is sent, and at 1 just
    // the first byte.
    res.set_content_provider(20, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
      while (!srv.stopping && letThrough.load() <= int(offset)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return !srv.stopping && sink.write("b", 1);
    });
  });

  std::optional<std::pair<std::string, FileStatus>> stalled, slow;
  files->StartSequence(FileExtend::DODownload([&](std::string p, FileStatus s) { stalled.emplace(p, s); }, "stall.bin",
                                              srv.Url("/stall"), 0.5f));
  // Waits for the first chunk, so the clock is moved only once the download is under way and
  // silent.
  ASSERT_TRUE(test::WaitForWorker([&] { return progress > 0; }, [&] { app.Step(); }, "the first chunk of /stall"));
  app.RunFrames(120);  // two seconds of frames, none on the stall clock
  // 0.4 s of silence stays under the limit of 0.5; the further 0.2 makes 0.6 and goes past it. Two
  // frames after each move let the loader look at the clock.
  clock->Advance(0.4);
  app.RunFrames(2);
  EXPECT_FALSE(stalled);
  clock->Advance(0.2);
  app.RunFrames(2);
  ASSERT_TRUE(stalled);
  EXPECT_EQ(stalled->second, FileStatus::TimeOut);
  EXPECT_EQ(stalled->first, "");
  EXPECT_EQ(LogCount("[FileHelper] DODownloadFile -> TimeOut: "), 1);

  progress = 0;
  files->StartSequence(FileExtend::DODownload([&](std::string p, FileStatus s) { slow.emplace(p, s); }, "slow.bin",
                                              srv.Url("/slow"), 1.f));
  // Every gap of 0.9 s is below the limit of 1, but their sum of 18 s is far above it, so the test
  // passes only if each byte starts the wait afresh.
  for (int sent = 1; sent <= 20 && !slow; ++sent) {
    clock->Advance(0.9);  // nearly the limit between bytes, eighteen seconds in all
    app.RunFrames(2);
    ASSERT_FALSE(slow) << "ended after " << sent - 1 << " bytes";
    // Released after the clock has moved, so each byte arrives at the end of its gap.
    letThrough = sent;
    // The byte must have arrived before the clock moves again, or two gaps would add up to 1.8 s
    // and look like a stall. Progress is the share received, so byte 5 of 20 gives 0.25.
    ASSERT_TRUE(test::WaitForWorker([&] { return slow || progress >= sent / 20.f; }, [&] { app.Step(); },
                                    "byte " + std::to_string(sent) + " of /slow"));
  }
  ASSERT_TRUE(test::WaitForWorker([&] { return slow.has_value(); }, [&] { app.Step(); }, "the end of /slow"));
  EXPECT_EQ(slow->second, FileStatus::Success);
  EXPECT_EQ(ReadAll(dir / "downloads/slow.bin"), std::string(20, 'b'));
  EXPECT_FALSE(fs::exists(dir / "downloads/stall.bin"));
  // Only the slow file is there: the timed-out download left no partial file either.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "downloads"), fs::directory_iterator()), 1);
}

struct Remote {
  int version = 0;
  std::string name;
};
// The JSON library finds this by argument lookup, so it has to stay in the namespace of Remote. A
// missing key makes at() throw instead of leaving a default.
void from_json(const nlohmann::json& j, Remote& r) {
  j.at("version").get_to(r.version);
  j.at("name").get_to(r.name);
}

TEST_F(FileExtendTest, LoadersReadBytesAndJsonAndReportEmptyOrBadBodies) {
  LoopbackServer srv;
  srv.server.Get("/data", [](const httplib::Request&, httplib::Response& res) { res.set_content("payload", "text/plain"); });
  srv.server.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
  srv.server.Get("/config", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"version": 3, "name": "remote"})", "application/json");
  });
  srv.server.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.set_content("{nope", "application/json"); });

  std::optional<FileStatus> bytesStatus, emptyStatus;
  std::shared_ptr<std::vector<uint8_t>> bytes;
  // The empty name and the false ask for a load without the cache.
  files->StartSequence(FileExtend::DOLoadBytes([&](auto b, FileStatus s) { bytes = b; bytesStatus = s; }, srv.Url("/data"), "", false));
  files->StartSequence(FileExtend::DOLoadBytes([&](auto, FileStatus s) { emptyStatus = s; }, srv.Url("/empty"), "", false));
  std::optional<FileStatus> jsonStatus, brokenStatus;
  std::shared_ptr<Remote> remote;
  files->StartSequence(FileExtend::DODownloadJson<Remote>([&](auto r, FileStatus s) { remote = r; jsonStatus = s; }, srv.Url("/config")));
  files->StartSequence(FileExtend::DODownloadJson<Remote>([&](auto, FileStatus s) { brokenStatus = s; }, srv.Url("/broken")));
  // All four run side by side; each callback writes variables of its own, so the order of the
  // answers does not matter.
  StepUntil([&] { return bytesStatus && emptyStatus && jsonStatus && brokenStatus; });
  EXPECT_EQ(bytesStatus, FileStatus::Success);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "payload");
  // A successful response with an empty body counts as nothing found.
  EXPECT_EQ(emptyStatus, FileStatus::NotFound);
  EXPECT_EQ(jsonStatus, FileStatus::Success) << LogText();
  ASSERT_TRUE(remote);
  EXPECT_EQ(remote->version, 3);
  EXPECT_EQ(remote->name, "remote");
  // A body that arrives but cannot be parsed is told apart from a failed request.
  EXPECT_EQ(brokenStatus, FileStatus::Exception);
}

TEST_F(FileExtendTest, ACachedFileIsLoadedInsteadOfTheAddress) {
  fs::create_directories(dir / "downloads");
  std::ofstream(dir / "downloads/cached.bin") << "from cache";
  std::shared_ptr<std::vector<uint8_t>> got;
  std::optional<FileStatus> status;
  // Nothing listens at this address, so success can only come from the cached file.
  FileExtend::Get<std::vector<uint8_t>>([&](auto b, FileStatus s) { got = b; status = s; }, "cached.bin",
                                        "http://127.0.0.1:1/never-asked");
  StepUntil([&] { return status.has_value(); });
  ASSERT_EQ(status, FileStatus::Success);
  EXPECT_EQ(std::string(got->begin(), got->end()), "from cache");
}

TEST_F(FileExtendTest, PackedResourcesComeFromTheContentFolder) {
  std::optional<FileStatus> status, missing, unsupported, escaping;
  std::shared_ptr<TextAsset> text;
  files->StartSequence(FileExtend::DOGetRes<TextAsset>([&](auto t, FileStatus s) { text = t; status = s; }, "config/game_config"));
  files->StartSequence(FileExtend::DOGetRes<TextAsset>([&](auto, FileStatus s) { missing = s; }, "config/nothing_here"));
  // The resource exists, but int is not a type that can be loaded, so the answer is Fail and not
  // NotFound.
  files->StartSequence(FileExtend::DOGetRes<int>([&](auto, FileStatus s) { unsupported = s; }, "config/game_config"));
  // A name that leaves the content folder gets the same answer as a missing resource.
  files->StartSequence(FileExtend::DOGetRes<TextAsset>([&](auto, FileStatus s) { escaping = s; }, "../CMakeLists"));
  StepUntil([&] { return status && missing && escaping; });
  EXPECT_EQ(status, FileStatus::Success);
  ASSERT_TRUE(text);
  EXPECT_NE(text->text.find("\"gameConfig\""), std::string::npos);
  EXPECT_EQ(missing, FileStatus::NotFound);
  EXPECT_EQ(unsupported, FileStatus::Fail);
  EXPECT_EQ(escaping, FileStatus::NotFound);
}

// A silent mono 8 kHz WAV of the given length.
std::string SilentWav(double seconds) {
  const uint32_t samples = uint32_t(seconds * 8000);
  // WAV numbers are stored with the low byte first; each cast keeps the lowest eight bits of the
  // shifted value.
  auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
  auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
  // The first size covers all that follows it: 36 bytes of header plus two bytes a sample. 8000
  // samples a second make 16,000 bytes; 61 s gives 488,000 samples and 976,000 bytes of sound.
  std::string w = "RIFF" + u32(36 + samples * 2) + "WAVEfmt " + u32(16) + u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) +
                  u16(16) + "data" + u32(samples * 2);
  w.append(samples * 2, '\0');
  return w;
}

TEST_F(FileExtendTest, MusicShorterThanAMinuteIsRefusedAndDropsTheCache) {
  fs::create_directories(dir / "downloads");
  // One second below and one above the minute. The addresses used below have no listener, so both
  // clips have to come from these files.
  std::ofstream(dir / "downloads/short.wav", std::ios::binary) << SilentWav(59);
  std::ofstream(dir / "downloads/long.wav", std::ios::binary) << SilentWav(61);
  std::optional<FileStatus> shortStatus, longStatus, noUrl;
  std::shared_ptr<AudioClip> clip;
  files->StartSequence(FileExtend::DOLoadAudioClip([&](auto, FileStatus s) { shortStatus = s; }, "http://127.0.0.1:1/x", "short.wav", true));
  files->StartSequence(FileExtend::DOLoadAudioClip([&](auto c, FileStatus s) { clip = c; longStatus = s; }, "http://127.0.0.1:1/y", "long.wav", true));
  files->StartSequence(FileExtend::DOLoadAudioClip([&](auto, FileStatus s) { noUrl = s; }, "", "long.wav", true));
  StepUntil([&] { return shortStatus && longStatus; });
  EXPECT_EQ(shortStatus, FileStatus::Fail);
  // The refused file is removed, so a later load asks the address again and does not meet the same
  // short clip.
  EXPECT_FALSE(fs::exists(dir / "downloads/short.wav"));
  EXPECT_EQ(LogCount("[[FileHelper] DOLoadAudioClip -> samples "), 1);
  EXPECT_EQ(longStatus, FileStatus::Success);
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 61, 0.1);
  EXPECT_TRUE(fs::exists(dir / "downloads/long.wav"));
  // Without an address the load fails even though a usable file of that name is in the cache.
  EXPECT_EQ(noUrl, FileStatus::Fail);
}

TEST_F(FileExtendTest, APictureAddressBecomesASpriteWithItsPivotAtTheCorner) {
  PixelImage image;
  image.width = 6;
  image.height = 4;
  // Four bytes for each of the 24 pixels, 96 in all.
  image.rgba.assign(6 * 4 * 4, 200);
  ASSERT_TRUE(image.SavePng((dir / "shot.png").string()));
  std::ofstream(dir / "not.png") << "not a picture";
  std::shared_ptr<Sprite> sprite, broken;
  // A failed load also calls back, with a null sprite, so these flags tell a failure from an
  // answer still to come.
  bool gotSprite = false, gotBroken = false;
  files->StartSequence(FileExtend::DOLoadSprite([&](auto s) { sprite = s; gotSprite = true; }, "file://" + (dir / "shot.png").string(), true));
  files->StartSequence(FileExtend::DOLoadSprite([&](auto s) { broken = s; gotBroken = true; }, "file://" + (dir / "not.png").string(), true));
  // A local file is read only when the caller says it means one.
  std::shared_ptr<Sprite> unasked;
  bool gotUnasked = false;
  files->StartSequence(FileExtend::DOLoadSprite([&](auto s) { unasked = s; gotUnasked = true; }, "file://" + (dir / "shot.png").string()));
  StepUntil([&] { return gotSprite && gotBroken && gotUnasked; });
  EXPECT_FALSE(unasked);
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->rect().width, 6);
  EXPECT_EQ(sprite->rect().height, 4);
  EXPECT_EQ(sprite->pivot().x, 0);
  EXPECT_EQ(sprite->pivot().y, 0);
  EXPECT_FALSE(broken);
}

TEST_F(FileExtendTest, ANewDownloadAbortsTheOneBefore) {
  LoopbackServer srv;
  srv.server.Get("/hang", [&](const httplib::Request&, httplib::Response& res) {
    // Sends nothing at all and holds the request open until the server is being destroyed.
    res.set_content_provider(100, "application/octet-stream", [&](size_t, size_t, httplib::DataSink&) {
      while (!srv.stopping) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return false;
    });
  });
  srv.server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("fine", "text/plain"); });
  std::optional<FileStatus> first, second;
  files->StartSequence(FileExtend::DODownload([&](std::string, FileStatus s) { first = s; }, "first.bin", srv.Url("/hang"), 30));
  // A few frames let the first download get started before the second one takes over.
  app.RunFrames(3);
  files->StartSequence(FileExtend::DODownload([&](std::string, FileStatus s) { second = s; }, "second.bin", srv.Url("/ok"), 30));
  StepUntil([&] { return first && second; });
  // The aborted download still answers its callback, and with Fail: its 30 s limit is never
  // reached, as the stall clock stands still.
  EXPECT_EQ(first, FileStatus::Fail);
  EXPECT_EQ(second, FileStatus::Success);
  EXPECT_FALSE(fs::exists(dir / "downloads/first.bin"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "downloads"), fs::directory_iterator()), 1);
}

TEST_F(FileExtendTest, DownloadsCannotReachTheGamesOwnFilesOrFollowLinksOut) {
  LoopbackServer srv;
  srv.server.Get("/any", [](const httplib::Request&, httplib::Response& res) { res.set_content("downloaded", "text/plain"); });
  srv.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  GameData save;
  save.user->coin = 77;
  ASSERT_TRUE(FileExtend::SaveData("GameData", save));
  ASSERT_TRUE(FileExtend::SaveData("GameData", save));  // and its backup
  PlayerPrefs::SetInt("BtnMusic", 1);
  // Writes the settings out now, because the file is read just below for the comparison.
  PlayerPrefs::Save();
  const std::vector<std::string> own = {"GameData.gd", "GameData.gd.bak", "settings.json"};
  std::map<std::string, std::string> before;
  for (const auto& name : own) before[name] = ReadAll(dir / name);

  // These names belong to, or look like, files the game keeps one folder up. Each must be treated
  // as an ordinary download.
  for (const char* name : {"GameData.gd", "settings.json", "taletap.log", "GameData.gd.tmp", "GameData.gd.bak"}) {
    std::optional<FileStatus> got, music;
    files->StartSequence(FileExtend::DODownload([&](std::string, FileStatus s) { got = s; }, name, srv.Url("/any"), 5));
    StepUntil([&] { return got.has_value(); });
    // A failed music load drops its cache entry: under this name it once deleted the save.
    fs::remove(dir / "downloads" / name);
    files->StartSequence(FileExtend::DOLoadAudioClip([&](auto, FileStatus s) { music = s; }, srv.Url("/missing"), name, true));
    StepUntil([&] { return music.has_value(); });
    EXPECT_EQ(got, FileStatus::Success) << name;
    EXPECT_EQ(music, FileStatus::Fail) << name;
  }
  // Compared byte for byte after all the downloads and failed music loads.
  for (const auto& name : own) EXPECT_EQ(ReadAll(dir / name), before[name]) << name;
  ASSERT_TRUE(FileExtend::LoadData<GameData>("GameData"));

  // A link planted inside the downloads folder, or in its place, is not followed out of it.
  const fs::path outside = dir.parent_path() / ("taletap-outside-" + std::to_string(::getpid()));
  fs::create_directories(outside);
  std::ofstream(outside / "secret.bin") << "not for downloads";
  fs::create_directory_symlink(outside, dir / "downloads/out");
  fs::create_symlink(outside / "secret.bin", dir / "downloads/secret.bin");
  std::optional<FileStatus> through, cached;
  std::shared_ptr<std::vector<uint8_t>> bytes;
  files->StartSequence(FileExtend::DODownload([&](std::string, FileStatus s) { through = s; }, "out/new.bin", srv.Url("/any"), 5));
  files->StartSequence(FileExtend::DOLoadBytes([&](auto b, FileStatus s) { bytes = b; cached = s; }, srv.Url("/missing"), "secret.bin", true));
  StepUntil([&] { return through && cached; });
  EXPECT_EQ(through, FileStatus::Exception);  // no place to write it
  EXPECT_FALSE(fs::exists(outside / "new.bin"));
  EXPECT_EQ(cached, FileStatus::Fail);  // not read through the link: the address was asked, and failed
  EXPECT_EQ(ReadAll(outside / "secret.bin"), "not for downloads");

  // Removing the folder deletes the links in it but not what they point to, so the outside folder
  // is still there for the next step.
  fs::remove_all(dir / "downloads");
  fs::create_directory_symlink(outside, dir / "downloads");
  std::optional<FileStatus> replaced;
  files->StartSequence(FileExtend::DODownload([&](std::string, FileStatus s) { replaced = s; }, "x.bin", srv.Url("/any"), 5));
  StepUntil([&] { return replaced.has_value(); });
  EXPECT_EQ(replaced, FileStatus::Exception);
  EXPECT_FALSE(fs::exists(outside / "x.bin"));
  fs::remove_all(outside);
}

TEST_F(FileExtendTest, RedirectsAreFollowedWithinBoundsAndOnlyA200IsADownload) {
  LoopbackServer srv;
  srv.server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("the file", "text/plain"); });
  srv.server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok", 302); });
  // Relative to /relative/moved this means /ok, so the target has to be resolved against the
  // address that sent it.
  srv.server.Get("/relative/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("../ok", 301); });
  srv.server.Get(R"(/loop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    // Each answer leads to the next number, so no address ever comes twice and only a limit on the
    // count can end the chain.
    res.set_redirect("/loop/" + std::to_string(std::stoi(req.matches[1]) + 1), 307);
  });
  // A server must not be able to turn a download into the reading of a local file.
  srv.server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/hostname", 302); });
  // A redirect without a place to go, with an HTML body that must not be taken for the file.
  srv.server.Get("/dead-end", [](const httplib::Request&, httplib::Response& res) {
    res.status = 302;
    res.set_content("<html>moved</html>", "text/html");
  });
  // A status in the success range, yet there is no file in it, so it has to count as a failure.
  srv.server.Get("/no-content", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  struct Case {
    const char* path;
    FileStatus status;
  };
  const Case cases[] = {{"/moved", FileStatus::Success},   {"/relative/moved", FileStatus::Success}, {"/loop/0", FileStatus::Fail},
                        {"/to-file", FileStatus::Fail},    {"/dead-end", FileStatus::Fail},         {"/no-content", FileStatus::Fail}};
  int n = 0;
  for (const Case& c : cases) {
    // A fresh name for each case, so a file cached by one cannot answer for the next.
    const std::string name = "r" + std::to_string(n++) + ".bin";
    std::optional<FileStatus> got;
    files->StartSequence(FileExtend::DODownload([&](std::string, FileStatus s) { got = s; }, name, srv.Url(c.path), 5));
    StepUntil([&] { return got.has_value(); });
    EXPECT_EQ(got, c.status) << c.path << "\n" << LogText();
    if (c.status == FileStatus::Success) EXPECT_EQ(ReadAll(dir / "downloads" / name), "the file") << c.path;
    else EXPECT_FALSE(fs::exists(dir / "downloads" / name)) << c.path;  // never cached, so the next try asks again
  }
  // Only the endless chain reaches the limit; the other failures are refused for reasons of their
  // own.
  EXPECT_EQ(LogCount("more than 5 redirects"), 1);
}

TEST_F(FileExtendTest, OneAddressCheckForLoadersWhateverTheCase) {
  LoopbackServer srv;
  srv.server.Get("/data", [](const httplib::Request&, httplib::Response& res) { res.set_content("payload", "text/plain"); });
  std::optional<FileStatus> upper, local, other;
  std::shared_ptr<std::vector<uint8_t>> bytes;
  // The scheme of an address is not case-sensitive, so this must load like its lower-case form.
  const std::string upperUrl = "HTTP://127.0.0.1:" + std::to_string(srv.port) + "/data";
  files->StartSequence(FileExtend::DOLoadBytes([&](auto b, FileStatus s) { bytes = b; upper = s; }, upperUrl, "", false));
  files->StartSequence(FileExtend::DOLoadBytes([&](auto, FileStatus s) { local = s; }, "file:///etc/passwd", "", false));
  files->StartSequence(FileExtend::DOLoadBytes([&](auto, FileStatus s) { other = s; }, "ftp://127.0.0.1/data", "", false));
  StepUntil([&] { return upper && local && other; });
  EXPECT_EQ(upper, FileStatus::Success);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "payload");
  EXPECT_EQ(local, FileStatus::Fail);
  EXPECT_EQ(other, FileStatus::Fail);
  // The message belongs to the file address alone; the ftp one is refused as well, but without it.
  EXPECT_EQ(LogCount("local files are not downloaded"), 1) << LogText();
}

TEST_F(FileExtendTest, ADownloadedPicturePastTheSizeLimitIsRefused) {
  PixelImage wide;
  // One pixel past the limit, and a single row high so that the picture stays small in memory.
  wide.width = Texture::kMaxSide + 1;
  wide.height = 1;
  wide.rgba.assign(size_t(wide.width) * 4, 10);
  ASSERT_TRUE(wide.SavePng((dir / "wide.png").string()));
  const std::string png = ReadAll(dir / "wide.png");
  LoopbackServer srv;
  // The response and the PNG are both valid, so the size is the only reason left to refuse it.
  srv.server.Get("/wide.png", [&](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
  std::shared_ptr<Sprite> sprite;
  bool done = false;
  files->StartSequence(FileExtend::DOLoadSprite([&](auto s) { sprite = s; done = true; }, srv.Url("/wide.png")));
  StepUntil([&] { return done; });
  ASSERT_TRUE(done);
  EXPECT_FALSE(sprite);
  EXPECT_EQ(LogCount("past the limit"), 1) << LogText();
}

}  // namespace
}  // namespace tt
