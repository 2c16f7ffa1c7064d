/*
 * Stamps each accepted line with the time since the logger was built and passes it to stderr, the
 * open file, the bounded history and the listeners, in that order. One mutex covers the whole of
 * that, so lines from different threads don't interleave, and listeners run on the thread that
 * logged. The static Log functions find the running App's logger and fall back to plain stderr
 * without one.
 */
#include "engine/core/log.h"

#include <chrono>

#include "engine/core/app.h"

namespace tt {

namespace {
constexpr size_t kRecentLines = 500;

// The steady clock doesn't jump when the system time is changed, so line times never run
// backwards.
double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "";
}
}  // namespace

Logger::Logger() : _start(NowSeconds()) {}

Logger::~Logger() {
  if (_file) std::fclose(_file);
}

void Logger::OpenFile(const std::filesystem::path& path) {
  std::lock_guard lock(_mutex);
  if (_file) std::fclose(_file);
  // With an error code these calls report failure instead of throwing; a failed rename doesn't
  // stop the new file from being opened.
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, path.string() + ".old", ec);
  _file = std::fopen(path.c_str(), "w");
}

void Logger::Write(LogLevel level, std::string_view text) {
  // Lines below the minimum are dropped before the error count, the history and the listeners see
  // them.
  if (level < _minLevel) return;
  std::lock_guard lock(_mutex);
  LogLine line{level, NowSeconds() - _start, std::string(text)};
  if (level == LogLevel::Error) ++_errors;
  char stamp[32];
  // At 12.5 seconds an info line starts with "   12.500 info    ", which keeps the texts aligned.
  std::snprintf(stamp, sizeof stamp, "%9.3f %-7s ", line.time, LevelName(level));
  if (_echo) std::fprintf(stderr, "%s%s\n", stamp, line.text.c_str());
  if (_file) {
    std::fprintf(_file, "%s%s\n", stamp, line.text.c_str());
    // Flushed line by line, so the last lines before a crash have left the process.
    std::fflush(_file);
  }
  _recent.push_back(line);
  if (_recent.size() > kRecentLines) _recent.pop_front();
  // A listener may log in turn: the mutex is recursive for that.
  for (auto& [id, l] : _listeners) l(line);
}

int Logger::AddListener(Listener l) {
  std::lock_guard lock(_mutex);
  // Ids count up from 1, so 0 is free to mean no listener.
  _listeners.emplace_back(++_nextListener, std::move(l));
  return _nextListener;
}

void Logger::RemoveListener(int id) {
  std::lock_guard lock(_mutex);
  std::erase_if(_listeners, [id](auto& p) { return p.first == id; });
}

std::vector<LogLine> Logger::Recent() const {
  std::lock_guard lock(_mutex);
  return {_recent.begin(), _recent.end()};
}

void Log::Write(LogLevel level, std::string_view text) {
  if (App* app = App::TryCurrent()) {
    app->logger().Write(level, text);
  } else {
    // A string_view need not end in a zero byte, hence the explicit length.
    std::fprintf(stderr, "%s %.*s\n", LevelName(level), static_cast<int>(text.size()), text.data());
  }
}
void Log::Debug(std::string_view t) { Write(LogLevel::Debug, t); }
void Log::Info(std::string_view t) { Write(LogLevel::Info, t); }
void Log::Warning(std::string_view t) { Write(LogLevel::Warning, t); }
void Log::Error(std::string_view t) { Write(LogLevel::Error, t); }

}  // namespace tt
