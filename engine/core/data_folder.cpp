/*
 * Finds and prepares the data folder and replaces files in it without exposing a half-written one.
 * A write fills a uniquely named temporary beside the target, flushes it, optionally rotates the
 * old file into a backup, renames the temporary into place and then syncs the folder; that order
 * is what makes a crash harmless to the target. Failures come back as false or nullopt, with a
 * text built from errno where the caller passed an error string. The temporary names come from one
 * process-wide counter.
 */
#include "engine/core/data_folder.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include "engine/core/browser_storage.h"
#endif

namespace tt {

namespace {

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// "<name>.tmp-<pid>-<n>": two processes (or two writes in one) never share a temporary.
std::filesystem::path UniqueTemporary(const std::filesystem::path& target) {
  // The counter starts at 0 and is atomic, so threads get different numbers: in process 812 the
  // third name made for save.json is save.json.tmp-812-2.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path tmp = target;
  tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  return tmp;
}

// write may take fewer bytes than asked, so the loop goes on from where it stopped: 4 of 10 bytes
// taken leaves 6, starting at p + 4. An interrupted call is repeated; any other error leaves errno
// set for the caller's message.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void SyncFolder(const std::filesystem::path& file) {
#ifdef __EMSCRIPTEN__
  // In the browser the folder lives in memory until it is copied to the page's IndexedDB.
  BrowserStorage::RequestSync();
#endif
  // A bare file name has an empty parent path, so the current folder is opened instead. A failure
  // here is not reported, since the rename has already taken effect.
  int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

// Makes `backup` a whole copy of `current` in one rename: a second name for the same file where
// the filesystem has hard links, else a flushed copy. Nothing happens when current is absent.
bool RotateBackup(const std::filesystem::path& current, const std::filesystem::path& backup, std::string* error) {
  struct stat st{};
  // lstat examines the name itself, so a symbolic link is not followed and is passed over below as
  // not being a regular file.
  if (::lstat(current.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    if (error) *error = ErrnoText("stat " + current.string());
    return false;
  }
  if (!S_ISREG(st.st_mode)) return true;  // not a file of ours: nothing worth keeping
  const std::filesystem::path tmp = UniqueTemporary(backup);
  // link refuses a name that exists, so the second name is made under a temporary and the rename
  // below puts it over the old backup.
  if (::link(current.c_str(), tmp.c_str()) != 0) {
    int in = ::open(current.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) {
      if (error) *error = ErrnoText("open " + current.string());
      return false;
    }
    int out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool ok = out >= 0;
    char buf[65536];
    while (ok) {
      ssize_t n = ::read(in, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // Zero bytes read is the end of the file and counts as success; a negative count is a read
        // error.
        ok = n == 0;
        break;
      }
      ok = WriteAll(out, buf, size_t(n));
    }
    // The copy is flushed before it is renamed, so the old backup is not given up for data that
    // has yet to reach the disk.
    ok = ok && ::fsync(out) == 0;
    if (!ok && error) *error = ErrnoText("copy " + current.string() + " to " + tmp.string());
    ::close(in);
    if (out >= 0) ::close(out);
    if (!ok) {
      ::unlink(tmp.c_str());
      return false;
    }
  }
  if (::rename(tmp.c_str(), backup.c_str()) != 0) {
    if (error) *error = ErrnoText("rename to " + backup.string());
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::filesystem::path DefaultDataFolder() {
  // A variable set to an empty string counts as unset. With neither variable usable, the folder
  // goes under the system's temporary directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "taletap";
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".local/share/taletap";
  return std::filesystem::temp_directory_path() / "taletap";
}

bool EnsureFolder(const std::filesystem::path& folder) {
  std::error_code ec;
  // create_directories returns false for a folder that already exists, so its result is ignored
  // and the check below decides. A plain file of that name therefore gives false.
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec);
}

bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size, std::string* error,
                         const std::filesystem::path& keepPrevious) {
  auto fail = [error](const std::string& what) {
    if (error) *error = ErrnoText(what);
    return false;
  };
  const std::filesystem::path tmp = UniqueTemporary(path);
  // O_EXCL makes the open fail if the name is taken. The temporary sits in the target's own folder
  // because rename cannot cross filesystems.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return fail("open " + tmp.string());
  if (!WriteAll(fd, data, size)) {
    // close and unlink can change errno, so the code of the failed write is saved and put back for
    // fail to read.
    const int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = e;
    return fail("write " + tmp.string());
  }
  if (::fsync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = e;
    return fail("fsync " + tmp.string());
  }
  ::close(fd);
  // The backup is made before the new file takes the name, so the name never points at nothing.
  if (!keepPrevious.empty() && !RotateBackup(path, keepPrevious, error)) {
    ::unlink(tmp.c_str());
    // RotateBackup has already filled in the reason, and path still holds its old content.
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    errno = e;
    return fail("rename to " + path.string());
  }
  // The rename itself must reach the disk too, or a power cut could bring back the old name.
  SyncFolder(path);
  return true;
}

bool IsAtomicWriteTemporary(const std::filesystem::path& target, const std::string& name) {
  const std::string prefix = target.filename().string() + ".tmp-";
  // For save.json, save.json.tmp-812-2 is accepted, while save.json.tmp- with nothing after it is
  // not. The rest may hold only digits and dashes.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (!(name[i] == '-' || (name[i] >= '0' && name[i] <= '9'))) return false;
  return true;
}

std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path, std::string* error) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // The first try has no number; a second file put aside within the same second gets -1, and so on
  // up to -999.
  for (int n = 0; n < 1000; ++n) {
    std::filesystem::path aside = path;
    aside += std::string(".damaged-") + stamp + (n ? "-" + std::to_string(n) : "");
    // renameat2 with RENAME_NOREPLACE is not everywhere; a link-free check is enough with one writer.
    struct stat st{};
    if (::lstat(aside.c_str(), &st) == 0) continue;
    if (::rename(path.c_str(), aside.c_str()) != 0) {
      if (error) *error = ErrnoText("rename " + path.string());
      return std::nullopt;
    }
    SyncFolder(path);
    return aside;
  }
  if (error) *error = "no free name beside " + path.string();
  return std::nullopt;
}

bool FolderIsWritable(const std::filesystem::path& folder, std::string* error) {
  if (!EnsureFolder(folder)) {
    if (error) *error = ErrnoText("cannot create " + folder.string());
    return false;
  }
  // Creating a real file also catches what permission bits don't show, such as a read-only mount.
  const std::filesystem::path probe = UniqueTemporary(folder / ".write-check");
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = ErrnoText("cannot write in " + folder.string());
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

#ifndef __EMSCRIPTEN__
std::string DataFolderPersistenceProblem() { return {}; }
void OnDataFolderPersistenceProblem(std::function<void(const std::string&)>) {}
#endif

}  // namespace tt
