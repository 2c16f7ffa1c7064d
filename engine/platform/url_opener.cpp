/*
 * Checks an address and hands it to the desktop's opener. Open validates first, then calls the
 * launcher, which is SpawnDetached unless the constructor was given another. Success means that
 * the program started, not that a page was shown.
 */
#include "engine/platform/url_opener.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/platform/address_check.h"

namespace tt {

UrlOpener::UrlOpener() : _launcher(&UrlOpener::SpawnDetached) {}

std::string UrlOpener::Validate(std::string_view url) { return CheckAddress(url, AddressUse::OpenLink); }

bool UrlOpener::Open(std::string_view url, std::string* error) {
  std::string why = Validate(url);
  if (!why.empty()) {
    // Only the start of the address: it may be long and is someone else's text.
    std::string shown(url.substr(0, 120));
    // Control characters become "?", so the address cannot break up the log line.
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    Log::Warning("[Platform] Refused to open URL \"" + shown + "\": " + why);
    if (error) *error = why;
    return false;
  }
  std::string err;
  if (!_launcher || !_launcher({"xdg-open", std::string(url)}, &err)) {
    Log::Warning("[Platform] Could not open URL: " + err);
    // An empty launcher leaves err empty, hence the substitute text.
    if (error) *error = err.empty() ? "no launcher" : err;
    return false;
  }
  return true;
}

bool UrlOpener::SpawnDetached(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty()) {
    if (error) *error = "nothing to run";
    return false;
  }
  std::vector<char*> args;
  // Built before the fork, since allocating memory afterwards is not async-signal-safe.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    if (error) *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  pid_t child = fork();
  if (child < 0) {
    if (error) *error = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (child == 0) {
    // Only async-signal-safe calls from here on.
    close(fds[0]);
    pid_t grandchild = fork();
    // The middle process exits at once: waitpid below returns quickly, and the program is no
    // longer the game's child.
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    setsid();
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
      // A descriptor of 0 to 2 is itself one of the standard streams and must stay open.
      if (devnull > 2) close(devnull);
    }
    execvp(args[0], args.data());
    // Reached only when exec failed; the error number goes to the game through the pipe.
    int e = errno;
    ssize_t ignored = write(fds[1], &e, sizeof e);
    (void)ignored;
    _exit(127);
  }
  // While this copy of the write end is open, the read below would never see the end of the pipe.
  close(fds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int execErrno = 0;
  ssize_t n;
  do {
    n = read(fds[0], &execErrno, sizeof execErrno);
  } while (n < 0 && errno == EINTR);
  close(fds[0]);
  // Tested before n, because a failed second fork also leaves the pipe empty, just like a
  // successful exec.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (error) *error = "fork failed";
    return false;
  }
  if (n == static_cast<ssize_t>(sizeof execErrno)) {
    if (error) *error = argv[0] + ": " + std::strerror(execErrno);
    return false;
  }
  return true;
}

}  // namespace tt
