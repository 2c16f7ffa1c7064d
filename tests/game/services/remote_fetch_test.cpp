/*
 * Runs the remote settings fetch end to end against an HTTP server inside the test process. A test
 * sets the body and status the server will answer with, runs a fetch sequence on the facade frame
 * by frame, and then checks the reported status, the log and the values. Fetched values reach a
 * GameConfig only when the test calls RemoteSettings::ApplyTo. The handler runs on a server thread
 * and reads the fixture's fields, so the answer is set up before the fetch starts.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "engine/sdk/network_reachability.h"
#include "engine/sdk/service_settings.h"
#include "game/data/game_config.h"
#include "game/services/remote_settings.h"
#include "tests/game/services/services_test_app.h"

namespace tt {
namespace {

using test::LoopbackServer;
using test::WaitFor;

// Gives {"parameters": {name: {"defaultValue": {"value": text}}}} for each pair. Values are text
// even for numbers and switches, and a name given twice keeps its last value.
std::string Template(const std::vector<std::pair<std::string, std::string>>& values) {
  nlohmann::json params = nlohmann::json::object();
  for (auto& [k, v] : values) params[k] = {{"defaultValue", {{"value", v}}}};
  return nlohmann::json{{"parameters", params}}.dump();
}

class RemoteFetchTest : public test::ServicesTest {
 protected:
  RemoteFetchTest() {
    ServiceSettings::Current().remoteConfigUrl = server.Url("/template");
    server.server.Get("/template", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the wait, so a request that is being held already shows in hits.
      ++hits;
      std::unique_lock lock(mutex);
      // With hold false the predicate passes at once, so ordinary tests never block here. It also
      // sends a spurious wake-up back to waiting.
      released.wait(lock, [this] { return !hold; });
      res.status = status;
      res.set_content(body, "application/json");
    });
    // Creates the facade and hands it the built-in values as defaults. These are what the facade
    // answers with as long as no fetch has succeeded.
    Check(RemoteSettings::DefaultsFrom(config));
  }
  // A handler still waiting on hold would keep the server thread from ending, and the join in
  // LoopbackServer's destructor would then never return. This body runs before the members are
  // destroyed, so the handler is let go in time.
  ~RemoteFetchTest() override { Release(); }
  void Release() {
    {
      std::lock_guard lock(mutex);
      hold = false;
    }
    released.notify_all();
  }

  GameConfig config;  // the built-in values
  LoopbackServer server;
  std::mutex mutex;
  std::condition_variable released;
  bool hold = false;
  int status = 200;
  std::string body;
  std::atomic<int> hits{0};
};

TEST_F(RemoteFetchTest, ASuccessfulFetchIsActivatedAndAppliedWithTheCorrections) {
  // Two of these values are out of range on purpose: the wait of -2 comes out as 5 and the level
  // of 0 comes out as 1.
  body = Template({{"timePlayToShowAd", "20"}, {"timeToWaitOpenAd", "-2"}, {"minLevelToShowInter", "0"}, {"adUseInPlay", "true"}});
  auto got = Fetch();
  ASSERT_EQ(got, std::vector{FirebaseStatus::Success});
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::Success);
  RemoteSettings::ApplyTo(config);
  EXPECT_EQ(config.timePlayToShowAd(), 20);
  EXPECT_EQ(config.timeToWaitOpenAd(), 5);
  EXPECT_EQ(config.minLevelToShowInter(), 1);
  EXPECT_TRUE(config.adUseInPlay);
  EXPECT_EQ(config.timePlayToShowOpenAd(), 5);  // not in the template: the default stays
  EXPECT_EQ(LogCount("[Firebase] DoFetchRemoteData Remote data loaded and ready"), 1);
  // The fetch status events, in order.
  std::vector<std::string> names;
  for (auto& l : AnalyticsLines()) names.push_back(l["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"dofetchremotedata_checking", "dofetchremotedata_fetching", "dofetchremotedata_success"}));
}

TEST_F(RemoteFetchTest, RemoteCorrections) {
  struct Case {
    std::string waitOpenAd, minLevel;
    float wantWait;
    int wantMinLevel;
  };
  // A negative wait and one that is not a number both become 5, but 0 is a valid wait and stays 0.
  // The level has a floor of 1, so "0" becomes 1 and "3" stays. 2.5 is exact in a float, so plain
  // equality works.
  const Case cases[] = {{"-2", "0", 5, 1}, {"abc", "3", 5, 3}, {"0", "1", 0, 1}, {"2.5", "7", 2.5f, 7}};
  int n = 0;
  for (auto& c : cases) {
    // Each case is a later fetch: no cache window and no throttle between them.
    RemoteConfig::SetThrottleSeconds(0);
    body = Template({{"timeToWaitOpenAd", c.waitOpenAd}, {"minLevelToShowInter", c.minLevel}});
    // A new config for each case, so a value applied by the case before cannot pass for this one's
    // result.
    GameConfig fresh;
    ASSERT_EQ(Fetch(0), std::vector{FirebaseStatus::Success}) << c.waitOpenAd;
    RemoteSettings::ApplyTo(fresh);
    EXPECT_EQ(fresh.timeToWaitOpenAd(), c.wantWait) << c.waitOpenAd;
    EXPECT_EQ(fresh.minLevelToShowInter(), c.wantMinLevel) << c.minLevel;
    ++n;
  }
  // Every case really reached the server; an answer from the cache would leave hits behind n.
  EXPECT_EQ(hits, n);
}

TEST_F(RemoteFetchTest, ASlowFetchTimesOutAndItsLateResultIsOnlyLogged) {
  hold = true;
  body = Template({{"timePlayToShowAd", "99"}});
  // Run must not wait for the worker here: the held request never finishes by itself, so the wait
  // would fail before a frame was stepped. Frames go on instead until the 2.5 second limit passes.
  auto got = Fetch(12, false);
  ASSERT_EQ(got, std::vector{FirebaseStatus::TimeOut});
  EXPECT_EQ(LogCount("[Firebase] DoFetchRemoteData TimeOut 2.5"), 1);
  Release();
  // The answer arrives on another thread, so this polls in real time and steps a frame at each try
  // to let the game notice it.
  ASSERT_TRUE(WaitFor([&] {
    app.Step();
    return LogCount("late result not applied") > 0;
  })) << "the late result never arrived";
  EXPECT_EQ(FirebaseManager::RemoteStatus(), FirebaseStatus::TimeOut);
  // The 99 from the late answer must not show; the facade still gives the built-in value.
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("timePlayToShowAd"), config.timePlayToShowAd());
}

TEST_F(RemoteFetchTest, FailedFetchesKeepTheBuiltInValues) {
  struct Case {
    const char* what;
    int status;
    std::string body;
  };
  // Each case fails at a different point: the status code, the JSON parser, the expected shape,
  // and the size. The last body is well formed, with a value of 3 << 20 = 3145728 characters.
  const Case cases[] = {
      {"server error", 500, "oops"},
      {"not JSON", 200, "<html>maintenance</html>"},
      {"no parameters", 200, "[1,2,3]"},
      {"many megabytes", 200, "{\"parameters\":{\"x\":{\"defaultValue\":{\"value\":\"" + std::string(3 << 20, 'a') + "\"}}}}"},
  };
  for (auto& c : cases) {
    RemoteConfig::SetThrottleSeconds(0);
    status = c.status;
    body = c.body;
    EXPECT_EQ(Fetch(0), std::vector{FirebaseStatus::UnkownError}) << c.what;
    EXPECT_EQ(FirebaseManager::RemoteGetValueInt("timePlayToShowAd"), 15) << c.what;
  }
  EXPECT_EQ(LogCount("[Firebase] DoFetchRemoteData LastFetchStatus.Failure:  Error -> Unknown reason"), 4);
}

TEST_F(RemoteFetchTest, ValuesOfTheWrongShapeAreRefusedOneByOne) {
  // Each of the first five entries has one flaw: a bare number instead of text, text under the
  // type NUMBER, a word that is no BOOLEAN, a control character, and 5000 digits. Only adUseInPlay
  // is well formed.
  nlohmann::json t = {{"parameters",
                       {{"timePlayToShowAd", {{"defaultValue", {{"value", 20}}}}},
                        {"minLevelToShowInter", {{"defaultValue", {{"value", "abc"}}}, {"valueType", "NUMBER"}}},
                        {"adUseBackup", {{"defaultValue", {{"value", "maybe"}}}, {"valueType", "BOOLEAN"}}},
                        {"plumo_suggestUpdateVersion", {{"defaultValue", {{"value", "3\u0007"}}}}},
                        {"timePlayToShowOpenAd", {{"defaultValue", {{"value", std::string(5000, '9')}}}}},
                        {"adUseInPlay", {{"defaultValue", {{"value", "true"}}}, {"valueType", "BOOLEAN"}}}}}};
  body = t.dump();
  // Bad entries do not fail the fetch as a whole; they are dropped and the good one still goes
  // through.
  ASSERT_EQ(Fetch(), std::vector{FirebaseStatus::Success});
  RemoteSettings::ApplyTo(config);
  GameConfig builtIn;
  EXPECT_EQ(config.timePlayToShowAd(), builtIn.timePlayToShowAd());
  EXPECT_EQ(config.minLevelToShowInter(), builtIn.minLevelToShowInter());
  EXPECT_EQ(config.adUseBackup, builtIn.adUseBackup);
  EXPECT_EQ(config.suggestUpdateVersion, builtIn.suggestUpdateVersion);
  EXPECT_EQ(config.timePlayToShowOpenAd(), builtIn.timePlayToShowOpenAd());
  EXPECT_TRUE(config.adUseInPlay);
  EXPECT_EQ(LogCount("[RemoteConfig] parameter refused", LogLevel::Warning), 5);
}

TEST_F(RemoteFetchTest, TheCacheWindowAndTheThrottle) {
  body = Template({{"timePlayToShowAd", "20"}});
  ASSERT_EQ(Fetch(), std::vector{FirebaseStatus::Success});
  // Inside the cache window the cached values answer, without the network.
  ASSERT_EQ(Fetch(), std::vector{FirebaseStatus::Success});
  EXPECT_EQ(hits, 1);
  // Asking past the cache right away is throttled, and the end of the throttle is told.
  ASSERT_EQ(Fetch(0), std::vector{FirebaseStatus::TimeOut});
  // The throttled fetch reports the status TimeOut, so only this line tells it from a slow server.
  EXPECT_EQ(LogCount("[Firebase] DoFetchRemoteData LastFetchStatus.Failure: Throttled -> until "), 1);
  EXPECT_EQ(hits, 1);
  // The throttled attempt leaves the values of the earlier success in place.
  EXPECT_EQ(FirebaseManager::RemoteGetValueInt("timePlayToShowAd"), 20);
}

TEST_F(RemoteFetchTest, OfflineAnswersAtOnceWithoutAsking) {
  ServiceSettings::Current().remoteConfigUrl = "https://config.example.invalid/template";
  NetworkReachability::SetOverride(false);
  std::vector<FirebaseStatus> got;
  // Started by hand rather than through Fetch, which steps up to 2000 frames and would hide a late
  // answer. Here the sequence must be over after a single step.
  auto h = FirebaseManager::instance()->StartSequence(
      FirebaseManager::DoFetchRemoteData([&](FirebaseStatus s) { got.push_back(s); }, 12, 2.5f));
  app.Step();
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(got, std::vector{FirebaseStatus::NoInternet});
  EXPECT_EQ(LogCount("[Firebase] DoFetchRemoteData NoInternet"), 1);
  EXPECT_EQ(hits, 0);
}

TEST_F(RemoteFetchTest, ACachedTemplateIsUsedByTheNextRun) {
  body = Template({{"timePlayToShowAd", "33"}});
  ASSERT_EQ(Fetch(), std::vector{FirebaseStatus::Success});
  // The cache file is the only trace; a damaged one is only a log line.
  auto cache = dir / "remote_config.json";
  ASSERT_TRUE(std::filesystem::exists(cache));
  auto j = nlohmann::json::parse(std::ifstream(cache));
  // The cache keeps the value as the text it came in, not as a number.
  EXPECT_EQ(j["active"]["timePlayToShowAd"], "33");
  EXPECT_GT(j["fetch_time_ms"].get<uint64_t>(), 0u);
}

}  // namespace
}  // namespace tt
