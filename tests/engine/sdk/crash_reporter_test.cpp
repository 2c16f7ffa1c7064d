/*
 * Checks what is kept of a run's log lines and what the next run makes of a crash. The log is
 * tested in memory and on disk, then a forked child process crashes for real and the parent starts
 * an App on the same data folder to find, log and upload the report. That folder is all that links
 * the two processes. CrashReporter is used through static calls, so an App has to exist before
 * Install, and anything Install should see, such as the upload address or a log listener, is set
 * up before it. The last test blocks the folder and expects logging to carry on in memory.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/sdk/crash_reporter.h"
#include "engine/sdk/service_settings.h"
#include "tests/engine/core/test_app.h"
#include "tests/support/wait_for_worker.h"

namespace tt {
namespace {

using test::AppTest;

// A file that cannot be opened gives an empty string, so a missing log shows up as a failed search
// and not as an exception.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(AppTest, CrashLogIsABoundedRingKeptInTheDataFolder) {
  CrashReporter::Install(false);
  CrashReporter::Log("[Crash check] Scene to load: 2_Idle");
  CrashReporter::RecordNonFatal("[Crash check] Scene not found 9_Nowhere");
  auto recent = CrashReporter::Recent();
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_FALSE(recent[0].nonFatal);
  EXPECT_TRUE(recent[1].nonFatal);
  std::string file = ReadAll(app.dataDir() / "crashes/crash_log.txt");
  EXPECT_NE(file.find("log [Crash check] Scene to load: 2_Idle"), std::string::npos);
  EXPECT_NE(file.find("non-fatal [Crash check] Scene not found 9_Nowhere"), std::string::npos);

  for (size_t i = 0; i < 5 * CrashReporter::kRingSize; ++i) CrashReporter::Log("line " + std::to_string(i));
  recent = CrashReporter::Recent();
  ASSERT_EQ(recent.size(), CrashReporter::kRingSize);
  EXPECT_EQ(recent.back().text, "line " + std::to_string(5 * CrashReporter::kRingSize - 1));
  std::string after = ReadAll(app.dataDir() / "crashes/crash_log.txt");
  size_t lines = std::count(after.begin(), after.end(), '\n');
  // The file has a looser bound than memory, two rings instead of one. Five rings of lines were
  // written, so it must have been cut down, and the newest line has to survive the cut.
  EXPECT_LE(lines, 2 * CrashReporter::kRingSize);
  EXPECT_NE(after.find("line " + std::to_string(5 * CrashReporter::kRingSize - 1)), std::string::npos);
}

}  // namespace
}  // namespace tt

// Outside the anonymous namespace and never inlined, so the back-trace can name it.
// The undefined-behaviour checker would stop it before the fault; the fault is the point here.
[[gnu::noinline]] __attribute__((no_sanitize("undefined"))) void TaleTapCrashOnPurpose(volatile int* where) {
  *where = 42;
}

namespace tt {
namespace {

TEST(CrashReporterFatal, ACrashLeavesAReportThatTheNextStartLogs) {
  auto dir = test::TempFolder("fatal");
  // The crash needs a process of its own, since it would otherwise end the test run. Forking comes
  // before the server, its thread and the parent's App are created, so the child has none of them.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    {
      AppConfig c;
      c.dataDir = dir;
      c.logToStderr = false;
      App app(c);
      CrashReporter::Install();
      CrashReporter::Log("[Crash check] Scene to load: 3_Battle");
      TaleTapCrashOnPurpose(nullptr);
    }
    // Ends the child with a normal exit code if the crash fails to happen, so the parent's signal
    // check fails. It also keeps the child from returning into the test runner and running the
    // remaining tests a second time.
    _exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child did not crash";
  // The process must still die of the original signal after the report is written, so that whoever
  // started it sees the real cause.
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);

  AppConfig c;
  c.dataDir = dir;
  c.logToStderr = false;
  // The next start sends the report on when a crash endpoint is set.
  httplib::Server server;
  // Guards both the uploaded body, written on the server's thread, and the log lines, which the
  // upload worker adds to.
  std::mutex mutex;
  std::string uploaded;
  server.Post("/crash", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(mutex);
    uploaded = req.body;
    res.status = 200;
  });
  // The system picks a free port, and binding happens before the thread starts, so the port is
  // known for the address below.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread serverThread([&] { server.listen_after_bind(); });
  // Outlives the App: its upload worker logs into it until the App joins the worker.
  std::vector<std::string> lines;
  App next(c);
  ServiceSettings::Current().crashUploadUrl = "http://127.0.0.1:" + std::to_string(port) + "/crash";
  // Added before Install so that the message about the previous crash is the first line collected,
  // which the check on lines[0] relies on.
  next.logger().AddListener([&](const LogLine& l) {
    std::lock_guard lock(mutex);
    lines.push_back(l.text);
  });
  CrashReporter::Install(false);
  // The worker's own word on the upload is its last act, so the test ends only after it.
  auto told = [&](const std::string& what) {
    std::lock_guard lock(mutex);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(what) != std::string::npos; });
  };
  ASSERT_TRUE(test::WaitForWorker([&] { return told("[CrashReporter] report crash-"); }, [] {}, "the crash report upload"));
  server.stop();
  serverThread.join();
  // told() takes the mutex itself, so this check has to come before the lock below. Calling it
  // with the lock held would deadlock.
  EXPECT_TRUE(told(" sent to http://127.0.0.1:")) << "the upload failed";
  std::unique_lock lock(mutex);
  EXPECT_NE(uploaded.find("TaleTapCrashOnPurpose"), std::string::npos);
  const auto& report = CrashReporter::PreviousCrash();
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(report->signal, "SIGSEGV");
  bool named = false;
  // Any frame may carry the name, because the signal handling can put frames of its own above the
  // faulting function.
  for (auto& f : report->frames) named |= f.find("TaleTapCrashOnPurpose") != std::string::npos;
  EXPECT_TRUE(named) << report->text;
  EXPECT_NE(report->text.find("[Crash check] Scene to load: 3_Battle"), std::string::npos);
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("[CrashReporter] The previous run crashed with SIGSEGV"), std::string::npos);
  EXPECT_NE(lines[0].find("TaleTapCrashOnPurpose"), std::string::npos);
  // Logged once: the report moved out of the pending folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "crashes/pending"));
  lines.clear();
  // Install logs through the listener, which takes the same mutex on this thread. The lock must be
  // released for the call and taken again to read the lines.
  lock.unlock();
  CrashReporter::Install(false);
  lock.lock();
  for (auto& l : lines) EXPECT_EQ(l.find("previous run crashed"), std::string::npos);
  lock.unlock();
  std::filesystem::remove_all(dir);
}

TEST_F(AppTest, AnUnwritableCrashFolderIsALogLineAndNothingElse) {
  std::vector<std::string> lines;
  app.logger().AddListener([&](const LogLine& l) { lines.push_back(l.text); });
  // A file where the folder should be.
  std::ofstream(app.dataDir() / "crashes") << "not a folder";
  CrashReporter::Install(false);
  CrashReporter::Log("[Crash check] still recorded in memory");
  // Exactly one entry: the line logged by the test. The notice about the unwritable folder goes to
  // the app's logger and not into this record.
  EXPECT_EQ(CrashReporter::Recent().size(), 1u);
  bool told = false;
  for (auto& l : lines) told |= l.find("[CrashReporter] crash reports cannot be written") != std::string::npos;
  EXPECT_TRUE(told);
  // The file in the way keeps its content; it is neither replaced by a folder nor written to.
  EXPECT_EQ(ReadAll(app.dataDir() / "crashes"), "not a folder");
}

}  // namespace
}  // namespace tt
