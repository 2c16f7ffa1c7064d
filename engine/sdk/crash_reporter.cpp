/*
 * Keeps a ring of recent log lines, writes a report when a fatal signal arrives, and picks that
 * report up on the next run. Install prepares the folder, moves old reports out of "pending",
 * uploads them if an endpoint is set, and then hooks the signals if asked. Log and RecordNonFatal
 * feed the ring, the log file and, once the handler is in place, the snapshot buffer. The handler
 * sees only the plain globals, so whatever it needs must be copied there beforehand; the rest
 * lives in CrashReporterStatics under its mutex.
 */
#include "engine/sdk/crash_reporter.h"

#include <cxxabi.h>
#if __has_include(<execinfo.h>)
#include <execinfo.h>
// Without execinfo.h the report keeps its "backtrace:" heading but has no frames under it.
#define TALETAP_HAS_BACKTRACE 1
#endif
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/sdk/client_id.h"
#include "engine/sdk/http_client.h"
#include "engine/sdk/service_settings.h"

namespace tt {

namespace {

// g_previous is indexed in step with this list, and SignalName needs a case for each entry.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};
constexpr size_t kSnapshotSize = 8192;

// What the signal handler reads. Plain buffers filled before a crash, so the handler needs neither
// locks nor the heap.
char g_pendingDir[4096] = {};
bool g_pendingDirOk = false;
char g_snapshot[kSnapshotSize] = {};
std::atomic<size_t> g_snapshotLen{0};
bool g_handlerInstalled = false;
struct sigaction g_previous[std::size(kFatalSignals)];
void* g_altStack = nullptr;

struct CrashReporterStatics {
  std::mutex mutex;
  std::deque<CrashLogEntry> ring;
  std::filesystem::path folder;
  bool folderOk = false;
  bool installed = false;  // the folder is set up and the previous run's reports picked up
  FILE* logFile = nullptr;
  size_t linesInFile = 0;
  std::optional<CrashReport> previous;
  std::vector<std::thread> uploads;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  ~CrashReporterStatics() {
    // Destroying a joinable std::thread ends the process, so shutdown waits here for uploads still
    // running.
    for (auto& t : uploads)
      if (t.joinable()) t.join();
    if (logFile) std::fclose(logFile);
  }
};

// Null without an App; callers then do nothing or return an empty result.
CrashReporterStatics* S() {
  App* app = App::TryCurrent();
  return app ? &app->Statics<CrashReporterStatics>() : nullptr;
}

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
  }
  return "SIGNAL";
}

// ---- the handler: async-signal-safe calls only (open, write, close, backtrace_symbols_fd)

void SafeWrite(int fd, const char* text, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, text, len);
    if (n <= 0) {
      // A signal that interrupts the write is retried. Any other error, or a write of zero bytes,
      // gives up so the handler cannot loop for ever.
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    text += n;
    len -= size_t(n);
  }
}

void SafeWrite(int fd, const char* text) { SafeWrite(fd, text, std::strlen(text)); }

// Decimal or hex digits into buf, without the heap.
const char* FormatNumber(char* buf, size_t size, unsigned long long value, unsigned base) {
  // Digits are filled in from the end, so the result points inside buf, not at its start, and is
  // overwritten by the next call with the same buffer. 255 in base 16 stores 'f', then another 'f'
  // before it, and returns "ff". The do-while makes zero come out as "0".
  char* p = buf + size - 1;
  *p = 0;
  do {
    unsigned d = unsigned(value % base);
    *--p = char(d < 10 ? '0' + d : 'a' + d - 10);
    value /= base;
  } while (value && p > buf);
  return p;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  char number[32];
  // The 64 extra bytes hold the file name: 7 for "/crash-", up to 20 digits for each of two 64-bit
  // numbers, a dash, and 5 for ".txt" with its terminator, 53 at most.
  char path[sizeof g_pendingDir + 64];
  int fd = -1;
  if (g_pendingDirOk) {
    size_t len = std::strlen(g_pendingDir);
    std::memcpy(path, g_pendingDir, len);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const char* name = "/crash-";
    std::memcpy(path + len, name, 7);
    len += 7;
    const char* secs = FormatNumber(number, sizeof number, (unsigned long long)now.tv_sec, 10);
    size_t n = std::strlen(secs);
    // Copied out before the pid is formatted, because both use the number buffer.
    std::memcpy(path + len, secs, n);
    len += n;
    path[len++] = '-';
    const char* pid = FormatNumber(number, sizeof number, (unsigned long long)getpid(), 10);
    n = std::strlen(pid);
    std::memcpy(path + len, pid, n);
    len += n;
    // Five bytes, so the terminating zero is copied too; the pieces before it were copied without
    // one.
    std::memcpy(path + len, ".txt", 5);
    fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  }
  // With no usable folder or a failed open, the whole report goes to the terminal. The headings
  // written below are what ReadReport looks for, so change both together.
  int out = fd >= 0 ? fd : STDERR_FILENO;
  SafeWrite(out, "signal: ");
  SafeWrite(out, SignalName(sig));
  SafeWrite(out, "\naddress: 0x");
  SafeWrite(out, FormatNumber(number, sizeof number, (unsigned long long)(uintptr_t)(info ? info->si_addr : nullptr), 16));
  SafeWrite(out, "\nbacktrace:\n");
#ifdef TALETAP_HAS_BACKTRACE
  void* frames[64];
  int count = backtrace(frames, 64);
  // Writes straight to the descriptor; backtrace_symbols would allocate its result with malloc,
  // which a crashed heap may not survive.
  backtrace_symbols_fd(frames, count, out);
#endif
  SafeWrite(out, "log:\n");
  size_t snap = std::min(g_snapshotLen.load(std::memory_order_relaxed), kSnapshotSize);
  SafeWrite(out, g_snapshot, snap);
  if (fd >= 0) {
    ::close(fd);
    SafeWrite(STDERR_FILENO, "[CrashReporter] fatal signal, report written to ");
    SafeWrite(STDERR_FILENO, path);
    SafeWrite(STDERR_FILENO, "\n");
  }
  // Let the default action end the process (and leave a core where the system keeps them).
  signal(sig, SIG_DFL);
  // If the signal is still blocked while its handler runs, the raised one stays pending and takes
  // effect on return. Handlers saved in g_previous are not called from here.
  raise(sig);
}

// ---- the ring

// The last lines of the ring as one text block, for the handler to copy into a report.
void RefreshSnapshot(const std::deque<CrashLogEntry>& ring) {
  std::string text;
  // Walks from the newest entry back and puts each line in front, so the text stays in time order
  // and stops growing once it can fill the buffer.
  for (auto it = ring.rbegin(); it != ring.rend() && text.size() < kSnapshotSize; ++it)
    text.insert(0, (it->nonFatal ? "non-fatal: " : "") + it->text + "\n");
  // Cuts from the front to keep the newest text: 9000 bytes lose their first 808 to fit 8192,
  // which may split the oldest line.
  if (text.size() > kSnapshotSize) text.erase(0, text.size() - kSnapshotSize);
  g_snapshotLen.store(0, std::memory_order_relaxed);
  std::memcpy(g_snapshot, text.data(), text.size());
  g_snapshotLen.store(text.size(), std::memory_order_relaxed);
}

std::string EntryLine(const CrashLogEntry& e) {
  char stamp[32];
  // A non-fatal "x" at 12.5 seconds gives "   12.500 non-fatal x".
  std::snprintf(stamp, sizeof stamp, "%9.3f ", e.time);
  return stamp + std::string(e.nonFatal ? "non-fatal " : "log ") + e.text + "\n";
}

// The file grows by appending; past twice the ring it is rewritten from the ring, so it stays bounded.
void WriteToFile(CrashReporterStatics& s, const CrashLogEntry& e) {
  if (!s.folderOk) return;
  auto file = s.folder / "crash_log.txt";
  // Add puts the entry in the ring before calling this, so the rewritten file already contains it
  // and the branch returns without appending.
  if (s.logFile && s.linesInFile >= 2 * CrashReporter::kRingSize) {
    std::fclose(s.logFile);
    s.logFile = nullptr;
    auto tmp = file;
    tmp += ".tmp";
    if (FILE* f = std::fopen(tmp.c_str(), "w")) {
      for (auto& r : s.ring) std::fputs(EntryLine(r).c_str(), f);
      std::fclose(f);
      std::error_code ec;
      // Renaming a finished temporary file over the old one means a crash during the rewrite
      // leaves the old log in place.
      std::filesystem::rename(tmp, file, ec);
    }
    s.logFile = std::fopen(file.c_str(), "a");
    s.linesInFile = s.ring.size();
    return;
  }
  if (!s.logFile) {
    // Mode "w" starts the log afresh, so the previous run's lines are dropped at the first entry
    // of this run.
    s.logFile = std::fopen(file.c_str(), "w");
    s.linesInFile = 0;
    if (!s.logFile) {
      // Turns file logging off after one error, so later entries do not repeat it; the ring goes
      // on working.
      s.folderOk = false;
      tt::Log::Error("[CrashReporter] cannot write " + file.string() + ": " + std::strerror(errno));
      return;
    }
  }
  std::fputs(EntryLine(e).c_str(), s.logFile);
  // Flushed after each line, since text left in the stdio buffer would be lost when a signal ends
  // the process.
  std::fflush(s.logFile);
  ++s.linesInFile;
}

void Add(bool nonFatal, const std::string& text) {
  CrashReporterStatics* s = S();
  if (!s) return;
  std::lock_guard lock(s->mutex);
  // Seconds on the steady clock since these statics were created, so changes to the system time do
  // not disturb the order.
  CrashLogEntry e{std::chrono::duration<double>(std::chrono::steady_clock::now() - s->start).count(), nonFatal, text};
  s->ring.push_back(e);
  while (s->ring.size() > CrashReporter::kRingSize) s->ring.pop_front();
  if (g_handlerInstalled) RefreshSnapshot(s->ring);
  WriteToFile(*s, e);
}

// "./taletap(_ZN2tt3FooEv+0x1c) [0x55d...]" -> "./taletap(tt::Foo()+0x1c) [0x55d...]"
std::string Demangle(const std::string& line) {
  auto open = line.find('(');
  auto plus = line.find('+', open == std::string::npos ? 0 : open);
  // A frame without a symbol, such as "(+0x1c)", has its plus right after the bracket and is
  // returned as it is.
  if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return line;
  std::string mangled = line.substr(open + 1, plus - open - 1);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status != 0 || !name) return line;
  std::string out = line.substr(0, open + 1) + name + line.substr(plus);
  // __cxa_demangle allocates the name with malloc, so it is released with free.
  std::free(name);
  return out;
}

void InstallHandler() {
  // A second pass would save OnFatalSignal itself in g_previous, and Uninstall could then no
  // longer restore the earlier handlers.
  if (g_handlerInstalled) return;
#ifdef __EMSCRIPTEN__
  // A trap in WebAssembly ends the page's program without a signal; there is nothing to catch.
  return;
#endif
#ifdef TALETAP_HAS_BACKTRACE
  // The first back-trace loads the unwinder; do it now, not inside the handler.
  void* warm[2];
  backtrace(warm, 2);
#endif
  // An overflowed stack still gets its report.
  constexpr size_t kAltStack = 64 * 1024;
  // Kept after Uninstall, because it stays registered as the alternate stack, and used again by a
  // later install.
  if (!g_altStack) g_altStack = std::malloc(kAltStack);
  if (g_altStack) {
    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = kAltStack;
    sigaltstack(&ss, nullptr);
  }
  struct sigaction sa {};
  sa.sa_sigaction = OnFatalSignal;
  // SA_ONSTACK selects the alternate stack. SA_RESETHAND restores the default action on entry, so
  // a second fault of the same kind inside the handler ends the process instead of recursing.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &sa, &g_previous[i]);
  g_handlerInstalled = true;
}

// Sends a found report to the configured endpoint, off the main thread; tried once.
void Upload(CrashReporterStatics& s, const CrashReport& report) {
  auto endpoint = ServiceSettings::Current().CrashUploadEndpoint();
  if (!endpoint) return;
  nlohmann::json body{{"client_id", ClientId::Get()}, {"signal", report.signal}, {"frames", report.frames}, {"report", report.text},
                      {"file", report.file.filename().string()}};
  auto told = [endpoint = *endpoint, name = report.file.filename().string()](const HttpResult& r) {
    if (r.ok())
      tt::Log::Info("[CrashReporter] report " + name + " sent to " + endpoint.Printable());
    else
      tt::Log::Warning("[CrashReporter] report " + name + " not sent (" + (r.status ? "status " + std::to_string(r.status) : r.error) + ")");
  };
#ifdef __EMSCRIPTEN__
  (void)s;
  HttpPostAsync(*endpoint, body.dump(), "application/json", told);
#else
  // The thread owns copies of the endpoint, body and callback, so it needs neither the statics nor
  // their mutex, which Install holds at this point.
  s.uploads.emplace_back([endpoint = *endpoint, text = body.dump(), told] { told(HttpPost(endpoint, text, "application/json")); });
#endif
}

// Runs with the mutex held by Install, so messages go to tt::Log; CrashReporter::Log would lock
// the same mutex again.
void PickUpReports(CrashReporterStatics& s) {
  std::error_code ec;
  auto pending = s.folder / "pending";
  if (!std::filesystem::is_directory(pending, ec)) return;
  std::vector<std::filesystem::path> files;
  for (auto& entry : std::filesystem::directory_iterator(pending, ec))
    if (entry.is_regular_file(ec) && entry.path().extension() == ".txt") files.push_back(entry.path());
  // Names begin with the time in seconds, so name order is time order while the digit counts
  // match. The last readable report, the newest, ends up in previous.
  std::sort(files.begin(), files.end());
  for (auto& file : files) {
    auto report = CrashReporter::ReadReport(file);
    auto kept = s.folder / file.filename();
    // Moved before the upload, so the next run does not find it in "pending" and send it again.
    std::filesystem::rename(file, kept, ec);
    if (ec) {
      tt::Log::Error("[CrashReporter] cannot move " + file.string() + ": " + ec.message());
      // A report that cannot be moved is deleted, or it would come up at each start.
      std::filesystem::remove(file, ec);
      continue;
    }
    if (!report) {
      tt::Log::Warning("[CrashReporter] unreadable crash report " + kept.string());
      continue;
    }
    report->file = kept;
    std::string text = "[CrashReporter] The previous run crashed with " + report->signal + " (" + kept.string() + ")";
    for (auto& f : report->frames) text += "\n  " + f;
    tt::Log::Error(text);
    Upload(s, *report);
    s.previous = std::move(report);
  }
  // Keep the newest reports only.
  std::vector<std::filesystem::path> reports;
  for (auto& entry : std::filesystem::directory_iterator(s.folder, ec))
    if (entry.path().filename().string().rfind("crash-", 0) == 0) reports.push_back(entry.path());
  std::sort(reports.begin(), reports.end());
  // Names sort oldest first, so the front goes until kKeptReports remain. Unreadable reports moved
  // here count too.
  while (reports.size() > CrashReporter::kKeptReports) {
    std::filesystem::remove(reports.front(), ec);
    reports.erase(reports.begin());
  }
}

}  // namespace

void CrashReporter::Log(const std::string& text) {
  Add(false, text);
  tt::Log::Info(text);
}

void CrashReporter::RecordNonFatal(const std::string& text) {
  Add(true, text);
  tt::Log::Error(text);
}

std::vector<CrashLogEntry> CrashReporter::Recent() {
  CrashReporterStatics* s = S();
  if (!s) return {};
  std::lock_guard lock(s->mutex);
  return {s->ring.begin(), s->ring.end()};
}

void CrashReporter::Install(bool catchSignals) {
  CrashReporterStatics* s = S();
  if (!s) return;
  std::lock_guard lock(s->mutex);
  // The executable and the analytics facade both start the reporter: the folder is probed and the
  // previous run's reports are picked up once; a later call only adds the signal handler if asked.
  if (s->installed) {
    if (catchSignals && !g_handlerInstalled) {
      // Add refreshes the snapshot only while the handler is installed, so lines logged earlier
      // have to be copied in after this call.
      InstallHandler();
      RefreshSnapshot(s->ring);
    }
    return;
  }
  s->installed = true;
  s->folder = App::Current().dataDir() / "crashes";
  std::error_code ec;
  std::filesystem::create_directories(s->folder / "pending", ec);
  // A folder that exists but refuses files is found here, not at the crash.
  auto probe = s->folder / "pending" / ".probe";
  bool writable = false;
  if (!ec) {
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
      writable = true;
    }
  }
  s->folderOk = writable;
  if (!writable) {
    tt::Log::Error("[CrashReporter] crash reports cannot be written to " + s->folder.string() +
                   "; a crash is reported on the terminal only");
  } else {
    PickUpReports(*s);
  }
  std::string pending = (s->folder / "pending").string();
  // The path must fit with its terminator; a longer one leaves the flag false and sends crash
  // reports to the terminal.
  g_pendingDirOk = writable && pending.size() < sizeof g_pendingDir;
  if (g_pendingDirOk) std::memcpy(g_pendingDir, pending.c_str(), pending.size() + 1);
  if (catchSignals) {
    InstallHandler();
    RefreshSnapshot(s->ring);
  }
}

void CrashReporter::Uninstall() {
  if (!g_handlerInstalled) return;
  // Puts back the actions saved by InstallHandler, entry by entry.
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &g_previous[i], nullptr);
  g_handlerInstalled = false;
  g_pendingDirOk = false;
}

const std::optional<CrashReport>& CrashReporter::PreviousCrash() {
  // Static, so the returned reference stays valid when there is no App.
  static const std::optional<CrashReport> none;
  CrashReporterStatics* s = S();
  return s ? s->previous : none;
}

std::filesystem::path CrashReporter::Folder() {
  CrashReporterStatics* s = S();
  return s ? s->folder : std::filesystem::path();
}

std::optional<CrashReport> CrashReporter::ReadReport(const std::filesystem::path& file) {
  std::error_code ec;
  // Reports are small; anything huge is not one of ours.
  if (std::filesystem::file_size(file, ec) > (1u << 20) || ec) return std::nullopt;
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  CrashReport report;
  report.file = file;
  report.text = buffer.str();
  std::istringstream lines(report.text);
  std::string line;
  // Only lines between "backtrace:" and "log:" become frames, which keeps the copied log text out
  // of them.
  bool inTrace = false;
  while (std::getline(lines, line)) {
    if (line.rfind("signal: ", 0) == 0) {
      report.signal = line.substr(8);
    } else if (line == "backtrace:") {
      inTrace = true;
    } else if (line == "log:") {
      inTrace = false;
    } else if (inTrace && !line.empty()) {
      report.frames.push_back(Demangle(line));
    }
  }
  // A file without a signal line, such as an empty one, counts as unreadable.
  if (report.signal.empty()) return std::nullopt;
  return report;
}

}  // namespace tt
