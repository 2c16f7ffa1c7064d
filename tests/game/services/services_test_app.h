#pragma once
// A fresh game per test with the Firebase facade checked and ready, and a loopback HTTP server
// the test drives itself.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/sdk/analytics.h"
#include "engine/sdk/remote_config.h"
#include "game/services/firebase_manager.h"
#include "tests/game/data/data_test_app.h"

namespace tt::test {

class LoopbackServer {
 public:
  LoopbackServer() {
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

  httplib::Server server;
  int port = 0;
  std::thread thread;
};

// Waits on the wall clock for work on another thread; fails loudly when it never happens.
inline bool WaitFor(const std::function<bool()>& done, double seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class ServicesTest : public DataTest {
 protected:
  FirebaseManager* Make() {
    ActivationBatch batch(app);  // the fields are set before the facade wakes
    auto* f = GameObject::Create("FirebaseManager")->AddComponent<FirebaseManager>();
    f->initAtStart = false;
    f->catchCrashes = false;
    return f;
  }
  // Runs a sequence on the facade to its end. While a fetch is on the wire, frames wait for it, so
  // a fast server never loses the race against frames that take no real time.
  void Run(Sequence seq, bool waitForWorker = true) {
    auto h = FirebaseManager::instance()->StartSequence(std::move(seq));
    for (int i = 0; i < 2000 && h.IsRunning(); ++i) {
      if (waitForWorker) {
        ASSERT_TRUE(WaitFor([] { return !RemoteConfig::FetchInFlight(); })) << "the fetch never came back";
      }
      app.Step();
    }
    ASSERT_FALSE(h.IsRunning()) << "the sequence never finished";
  }
  void Check(RemoteDefaults defaults = {}) {
    if (!FirebaseManager::instance()) Make();
    Run(FirebaseManager::DoCheckStatus(std::move(defaults), 5));
  }
  std::vector<FirebaseStatus> Fetch(double hours = 12, bool waitForWorker = true) {
    std::vector<FirebaseStatus> got;
    Run(FirebaseManager::DoFetchRemoteData([&got](FirebaseStatus s) { got.push_back(s); }, hours, 2.5f), waitForWorker);
    return got;
  }
  std::vector<nlohmann::json> AnalyticsLines() {
    Analytics::Flush();
    std::vector<nlohmann::json> out;
    std::ifstream in(dir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
  }
};

}  // namespace tt::test
