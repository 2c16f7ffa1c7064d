/*
 * Drives an EventJournal with its background worker switched off, so Pump runs on the test's own
 * thread and its effects can be asserted right after it. The upload test holds the clock in a
 * variable and posts to a loopback HTTP collector that first answers 503 and then 204, while the
 * queue file carries the events from one journal to the next. The other two tests look at the size
 * of the journal file and at a queue file with broken lines in it.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "engine/sdk/event_journal.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

using test::AppTest;

// The handler runs on the server's threads, so a test takes `mutex` before it touches failing,
// requests or received.
class Collector {
 public:
  Collector() {
    // Binding is split from listening so that the port is known before the thread starts.
    port = server.bind_to_any_port("127.0.0.1");
    server.Post("/collect", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      // Counted before the failure check, so refused posts count as well.
      ++requests;
      if (failing) {
        res.status = 503;
        return;
      }
      // A body is a JSON array; appending each n as it comes keeps both order and repeats visible.
      for (auto& e : nlohmann::json::parse(req.body)) received.push_back(e["n"].get<int>());
      res.status = 204;
    });
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Collector() {
    // stop() makes listen_after_bind return; without it the join would wait forever.
    server.stop();
    thread.join();
  }
  httplib::Server server;
  std::thread thread;
  int port = 0;
  std::mutex mutex;
  bool failing = true;
  int requests = 0;
  std::vector<int> received;
};

TEST_F(AppTest, BatchesSurviveAFailingCollectorAndAreSentOnce) {
  Collector collector;
  double now = 100;
  EventJournal::Options o;
  o.tag = "[Test] ";
  o.file = app.dataDir() / "events.jsonl";
  o.queueFile = app.dataDir() / "events_queue.jsonl";
  // The query carries a marker value that no log line may contain, which the end of the test
  // checks.
  o.endpoint = ServiceEndpoint{"http://127.0.0.1:" + std::to_string(collector.port) + "/collect?api_secret=S3CR3T", {}};
  std::vector<std::string> logLines;
  app.logger().AddListener([&](const LogLine& l) { logLines.push_back(l.text); });
  o.maxBatch = 4;
  o.maxQueued = 30;
  // Captured by reference, so assigning `now` moves the clock of both journals.
  o.now = [&] { return now; };
  o.startWorker = false;
  auto add = [](EventJournal& j, int n) {
    j.Add([n] { return EventJournal::Record{"{\"n\":" + std::to_string(n) + "}", nlohmann::json{{"n", n}}}; });
  };
  {
    EventJournal journal(o);
    for (int i = 0; i < 10; ++i) add(journal, i);
    journal.Pump();  // first try fails
    EXPECT_EQ(journal.queuedForUpload(), 10u);
    // The first back-off is 2 seconds, 100 + 2; the next failure at 102 waits 4, which gives 106.
    EXPECT_EQ(journal.nextAttemptAt(), 102);
    journal.Pump();  // inside the back-off: no request
    now = 102;
    journal.Pump();  // fails again, back-off doubles
    EXPECT_EQ(journal.nextAttemptAt(), 106);
    std::lock_guard lock(collector.mutex);
    // Three Pump calls made two requests, because the middle one fell inside the back-off.
    EXPECT_EQ(collector.requests, 2);
  }
  // A later run picks the queue up from disk; the collector is back.
  {
    std::lock_guard lock(collector.mutex);
    collector.failing = false;
  }
  EventJournal journal(o);
  EXPECT_EQ(journal.queuedForUpload(), 10u);
  for (int i = 10; i < 25; ++i) add(journal, i);
  // With batches of at most 4, the 25 events need at least seven posts, so pumping repeats until
  // the queue is empty.
  journal.Pump();
  while (journal.queuedForUpload() > 0) journal.Pump();
  std::lock_guard lock(collector.mutex);
  std::vector<int> want;
  for (int i = 0; i < 25; ++i) want.push_back(i);
  EXPECT_EQ(collector.received, want);
  std::set<int> unique(collector.received.begin(), collector.received.end());
  EXPECT_EQ(unique.size(), collector.received.size());
  EXPECT_FALSE(std::filesystem::exists(o.queueFile));
  ASSERT_FALSE(logLines.empty());  // the failures were told
  for (auto& l : logLines) EXPECT_EQ(l.find("S3CR3T"), std::string::npos) << l;
  // Every event is in the journal file, uploaded or not.
  std::ifstream in(o.file);
  int lines = 0;
  for (std::string l; std::getline(in, l);) ++lines;
  EXPECT_EQ(lines, 25);
}

TEST_F(AppTest, TheJournalFileStaysBounded) {
  EventJournal::Options o;
  o.file = app.dataDir() / "big.jsonl";
  o.maxFileBytes = 1000;
  o.startWorker = false;
  EventJournal journal(o);
  // With newlines the two rounds come to about 2890 and 2400 bytes. Together that is 5290, so a
  // file under 4000 shows that it was started anew.
  for (int i = 0; i < 300; ++i) journal.Add([i] { return EventJournal::Record{"{\"n\":" + std::to_string(i) + "}", std::nullopt}; });
  journal.Pump();
  for (int i = 0; i < 300; ++i) journal.Add([] { return EventJournal::Record{"{\"n\":1}", std::nullopt}; });
  journal.Pump();
  EXPECT_TRUE(std::filesystem::exists(app.dataDir() / "big.jsonl.old"));
  EXPECT_LT(std::filesystem::file_size(o.file), 4000u);
}

TEST_F(AppTest, ADamagedQueueFileLosesOnlyItsBadLines) {
  auto queue = app.dataDir() / "q.jsonl";
  // The second line is not JSON and the third has a text id and no event; the lines around them
  // must survive.
  std::ofstream(queue) << "{\"id\":1,\"event\":{\"n\":1}}\n\x01garbage\n{\"id\":\"x\"}\n{\"id\":2,\"event\":{\"n\":2}}\n";
  std::vector<std::string> lines;
  app.logger().AddListener([&](const LogLine& l) { lines.push_back(l.text); });
  EventJournal::Options o;
  o.tag = "[Test] ";
  o.file = app.dataDir() / "e.jsonl";
  o.queueFile = queue;
  o.endpoint = ServiceEndpoint{"http://127.0.0.1:9/none", {}};
  o.startWorker = false;
  EventJournal journal(o);
  EXPECT_EQ(journal.queuedForUpload(), 2u);
  // Both bad lines are told in one summary line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("damaged: 2 lines skipped"), std::string::npos);
}

}  // namespace
}  // namespace tt
