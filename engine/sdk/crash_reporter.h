#pragma once
// Crash reports. The crash log lines and non-fatal reports the game writes ("[Crash check] ...")
// are kept in a bounded ring and in crashes/crash_log.txt of the data folder, so a report tells
// what led up to it. Install() adds a fatal-signal handler that writes a report with a back-trace;
// the next start finds it, logs it and keeps it for the debug panel.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tt {

struct CrashLogEntry {
  double time = 0;      // real seconds since start-up
  bool nonFatal = false;
  std::string text;
};

// A fatal report of an earlier run.
struct CrashReport {
  std::filesystem::path file;
  std::string signal;               // "SIGSEGV", ...
  std::vector<std::string> frames;  // back-trace lines, innermost first, names demangled
  std::string text;                 // the whole report as written
};

class CrashReporter {
 public:
  static constexpr size_t kRingSize = 200;
  // Fatal reports kept in the crashes folder; older ones are removed.
  static constexpr size_t kKeptReports = 10;

  // A crash log line.
  static void Log(const std::string& text);
  // A non-fatal report; also written to the developer log as an error.
  static void RecordNonFatal(const std::string& text);
  // The ring, oldest first.
  static std::vector<CrashLogEntry> Recent();

  // Sets up the crash folder of the running App's data folder, picks up the reports an earlier
  // run left, and (when catchSignals) installs the fatal-signal handler for this process.
  static void Install(bool catchSignals = true);
  static void Uninstall();
  // The newest fatal report found at start-up, if any.
  static const std::optional<CrashReport>& PreviousCrash();
  static std::filesystem::path Folder();

  // Reads a report file; none when it is not one.
  static std::optional<CrashReport> ReadReport(const std::filesystem::path& file);
};

}  // namespace tt
