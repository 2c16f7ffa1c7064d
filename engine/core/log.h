#pragma once
// The developer log. Lines carry the game's bracketed tags in their text ("[AdsManager] ...") and go
// to stderr, to a file in the data folder and to listeners (the debug panel). Safe from any thread.
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
  LogLevel level;
  double time;  // real seconds since start-up
  std::string text;
};

class Logger {
 public:
  using Listener = std::function<void(const LogLine&)>;

  Logger();
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Starts appending to this file (the previous run's log is kept as .old).
  void OpenFile(const std::filesystem::path& path);
  void SetEchoToStderr(bool on) { _echo = on; }
  void SetMinimumLevel(LogLevel level) { _minLevel = level; }

  void Write(LogLevel level, std::string_view text);
  int AddListener(Listener l);
  void RemoveListener(int id);
  // The latest lines, oldest first (a bounded history for the debug panel).
  std::vector<LogLine> Recent() const;
  size_t errorCount() const { return _errors; }

 private:
  mutable std::recursive_mutex _mutex;
  FILE* _file = nullptr;
  bool _echo = true;
  LogLevel _minLevel = LogLevel::Debug;
  std::deque<LogLine> _recent;
  std::vector<std::pair<int, Listener>> _listeners;
  int _nextListener = 0;
  size_t _errors = 0;
  double _start;
};

// Writes to the running App's logger, or to stderr when no App runs.
struct Log {
  static void Debug(std::string_view text);
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);
};

}  // namespace tt
