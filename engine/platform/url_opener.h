#pragma once
// Opens web and mail addresses in the desktop's handler. Only what the game's address check lets
// through for links is opened (http, https, and mailto with at most subject, body and cc); anything
// else (file:, javascript:, custom schemes, malformed text) is refused and logged, since addresses
// can come from remote configuration and content. The handler is started as xdg-open
// with the address as one argument (fork/exec, never through a shell).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

class UrlOpener {
 public:
  // Starts a program; true when it started. Tests put a recorder here.
  using Launcher = std::function<bool(const std::vector<std::string>& argv, std::string* error)>;

  UrlOpener();
  explicit UrlOpener(Launcher launcher) : _launcher(std::move(launcher)) {}

  // Why an address may not be opened; empty when it may.
  static std::string Validate(std::string_view url);
  static bool IsAllowed(std::string_view url) { return Validate(url).empty(); }

  // False (and a log line) when refused or when the handler could not start.
  bool Open(std::string_view url, std::string* error = nullptr);

  // The real launcher: a detached child (double fork, so no zombie is left), stdio to /dev/null;
  // reports exec failure through a close-on-exec pipe.
  static bool SpawnDetached(const std::vector<std::string>& argv, std::string* error);

 private:
  Launcher _launcher;
};

}  // namespace tt
