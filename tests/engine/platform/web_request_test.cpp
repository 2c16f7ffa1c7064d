/*
 * Runs WebRequest downloads against an httplib server on the loopback interface, with no outside
 * network. A fixture starts the server on its own thread and installs a hand-driven clock for
 * stall times. Each test registers its routes, starts requests, waits for them to finish and then
 * checks both the request's state and what its download sink was told.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/platform/web_request.h"
#include "tests/engine/core/test_app.h"
#include "tests/support/wait_for_worker.h"

namespace tt {
namespace {

// A download target that keeps what happened to it, for the test to read after the request.
struct SinkRecord {
  std::string bytes;
  int commits = 0;
  int discards = 0;
};
// The request takes ownership of its sink, so results go to a shared record that the test holds as
// well. The record has no lock: the tests read it only after waiting for the request to be done.
class RecordingSink : public DownloadSink {
 public:
  explicit RecordingSink(std::shared_ptr<SinkRecord> record) : _record(std::move(record)) {}
  bool Write(const void* data, size_t size) override {
    _record->bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  // The comma operator counts the commit and then yields true; the error string is left untouched.
  bool Commit(std::string*) override { return ++_record->commits, true; }
  void Discard() override { ++_record->discards; }

 private:
  std::shared_ptr<SinkRecord> _record;
};

class WebRequestTest : public test::AppTest {
 protected:
  WebRequestTest() {
    // Binding before the thread starts fixes the port, so Url() is valid as soon as the
    // constructor ends.
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    test::WaitForWorker([&] { return server.is_running(); }, [] {}, "the loopback server");
    WebRequest::SetStallClock(clock);
  }
  ~WebRequestTest() override {
    // Set before stop() and join(), because a content provider may still be looping on this flag
    // and would keep the server from winding down.
    stopping = true;
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
  void WaitDone(WebRequest& r) {
    test::WaitForWorker([&] { return r.isDone(); }, [] {}, "the request for " + r.url());
  }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  httplib::Server server;
  // Atomic because the test thread sets it while server threads poll it.
  std::atomic<bool> stopping{false};
  int port = 0;
  std::thread thread;
};

TEST_F(WebRequestTest, StallTimeRunsOnItsClockAndRestartsWithEveryChunk) {
  // Five bytes, each sent only when the test lets it through, then the server hangs.
  std::atomic<int> letThrough{0};
  server.Get("/trickle", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(10, "application/octet-stream", [&](size_t offset, size_t, httplib::DataSink& sink) {
      // The byte at an offset waits until letThrough exceeds it: a value of 3 releases offsets 0,
      // 1 and 2. Ten bytes are promised but offset 5 is held until teardown, so the response never
      // completes by itself.
      while (!stopping && (offset >= 5 || letThrough.load() <= int(offset)))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return !stopping && sink.write("x", 1);
    });
  });
  auto record = std::make_shared<SinkRecord>();
  auto request = WebRequest::Get(Url("/trickle"), std::make_unique<RecordingSink>(record));
  EXPECT_EQ(request->StalledFor(), 0);
  clock->Advance(2.5);
  EXPECT_EQ(request->StalledFor(), 2.5);  // nothing yet: stalled since the start
  for (int sent = 1; sent <= 5; ++sent) {
    letThrough = sent;
    // The clock may move only after the byte has been counted; otherwise its arrival could be
    // stamped with the later time and the 0.75 below would not show.
    ASSERT_TRUE(test::WaitForWorker([&] { return request->bytesReceived() == uint64_t(sent); }, [] {},
                                    "byte " + std::to_string(sent)));
    EXPECT_EQ(request->StalledFor(), 0) << "byte " << sent;
    clock->Advance(0.75);
    EXPECT_EQ(request->StalledFor(), 0.75);
  }
  clock->Advance(10);
  // No chunk has come since the fifth byte, so the 0.75 from the loop's last round still counts:
  // 0.75 + 10.
  EXPECT_EQ(request->StalledFor(), 10.75);
  EXPECT_FALSE(request->isDone());

  // Giving up stops the hanging transfer through its client and throws the partial file away.
  request->Abort();
  WaitDone(*request);
  EXPECT_TRUE(request->aborted());
  EXPECT_TRUE(request->isNetworkError());
  // This sink's Discard only counts, so the five bytes received stay readable here.
  EXPECT_EQ(record->bytes, "xxxxx");
  EXPECT_EQ(record->commits, 0);
  EXPECT_EQ(record->discards, 1);
}

TEST_F(WebRequestTest, OnlyAFinal200IsKeptAndLocalFilesOnlyWhenAsked) {
  server.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("fine", "text/plain"); });
  server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("error page", "text/plain");
  });
  // The redirect reply itself is not a 200; the case passes because the request follows it to /ok.
  server.Get("/moved", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
  const auto local = folder.path / "local.txt";
  { std::ofstream(local) << "on disk"; }

  struct Case {
    std::string url;
    bool allowLocalFile;
    bool kept;
    std::string body;
  };
  const Case cases[] = {
      {Url("/ok"), false, true, "fine"},
      {Url("/moved"), false, true, "fine"},
      {Url("/missing"), false, false, ""},
      {"file://" + local.string(), false, false, ""},
      {"file://" + local.string(), true, true, "on disk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    auto record = std::make_shared<SinkRecord>();
    auto toFile = WebRequest::Get(c.url, std::make_unique<RecordingSink>(record), c.allowLocalFile);
    // With a null sink the body is kept in memory and read through text(), so each case checks
    // both ways of receiving it.
    auto toMemory = WebRequest::Get(c.url, nullptr, c.allowLocalFile);
    WaitDone(*toFile);
    WaitDone(*toMemory);
    EXPECT_EQ(record->commits, c.kept ? 1 : 0);
    // Exactly one of commit and discard is expected per request, whichever way it ends.
    EXPECT_EQ(record->discards, c.kept ? 0 : 1);
    EXPECT_EQ(record->bytes, c.body);
    EXPECT_EQ(toMemory->isNetworkError() || toMemory->isHttpError(), !c.kept) << toMemory->error();
    EXPECT_EQ(toMemory->text(), c.body);
  }
}

}  // namespace
}  // namespace tt
