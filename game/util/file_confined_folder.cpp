/*
 * Reads, writes and removes files below a root folder, resolving each path part against a folder
 * descriptor that is already open. OpenParent does this walk for the operations and returns a
 * descriptor that its caller must close; the last part is then handled relative to it. Writing
 * takes several steps: Create opens a temporary, Write appends to it, and Commit syncs it and
 * renames it into place. A Pending destroyed without Commit removes its temporary.
 */
#include "game/util/file_confined_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tt {

namespace fs = std::filesystem;

namespace {

// Reads errno, so callers must keep or restore the failing call's value before coming here.
std::string Reason(const std::string& what) {
  return what + ": " + (errno == ELOOP || errno == ENOTDIR ? "a link or a file is in the way" : std::strerror(errno));
}

// Opens (and makes, when asked) one folder below dir without following a link in its place.
int OpenChildFolder(int dir, const std::string& part, bool create) {
  int fd = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT && create) {
    // EEXIST is accepted because another thread or process may have made the folder meanwhile; the
    // second open decides whether it really is one.
    if (::mkdirat(dir, part.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    fd = ::openat(dir, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  }
  return fd;
}

}  // namespace

bool ConfinedFolder::IsSafeName(const fs::path& name, std::string* why) {
  auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  const std::string text = name.string();
  if (text.empty()) return refuse("empty file name");
  // System calls stop at the first NUL, so the name opened would differ from the name checked.
  if (text.find('\0') != std::string::npos) return refuse("file name holds a NUL character");
  if (name.has_root_name() || name.has_root_directory()) return refuse("absolute path");
  for (const auto& part : name) {
    const std::string s = part.string();
    if (s == "..") return refuse("path leaves its folder");
    // A trailing slash also ends here, because "a/" yields an empty last part.
    if (s.empty() || s == ".") return refuse("empty or '.' path part");
  }
  return true;
}

int ConfinedFolder::OpenParent(const fs::path& name, bool create, std::string* why) const {
  if (!IsSafeName(name, why)) return -1;
  const fs::path base = _root.parent_path().empty() ? fs::path(".") : _root.parent_path();
  if (create) {
    std::error_code ec;
    fs::create_directories(base, ec);
  }
  int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    if (why) *why = Reason("cannot open " + base.string());
    return -1;
  }
  // The root's own name is the first part walked, so a link in its place is refused too. For root
  // "data/dl" and name "a/b.bin" the walk opens data, dl and a, and leaves b.bin to the caller.
  std::vector<std::string> parts{_root.filename().string()};
  for (const auto& part : name.parent_path()) parts.push_back(part.string());
  for (const std::string& part : parts) {
    const int next = OpenChildFolder(dir, part, create);
    // Closing the parent may change errno, so the result of the open is saved first.
    const int e = errno;
    ::close(dir);
    if (next < 0) {
      errno = e;
      if (why) *why = Reason("cannot open folder " + part);
      return -1;
    }
    dir = next;
  }
  return dir;
}

bool ConfinedFolder::Exists(const fs::path& name) const {
  const int dir = OpenParent(name, false, nullptr);
  if (dir < 0) return false;
  struct stat st{};
  // Without following links, a link reports its own type and fails the regular-file test.
  const bool found = ::fstatat(dir, name.filename().c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
  ::close(dir);
  return found;
}

bool ConfinedFolder::Read(const fs::path& name, uint64_t limit, std::vector<uint8_t>& out, std::string* why) const {
  const int dir = OpenParent(name, false, why);
  if (dir < 0) return false;
  // O_NONBLOCK keeps the open from waiting on a pipe without a writer; the type check below then
  // refuses it.
  const int fd = ::openat(dir, name.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  const int e = errno;
  ::close(dir);
  if (fd < 0) {
    errno = e;
    if (why) *why = Reason("cannot open " + name.string());
    return false;
  }
  struct stat st{};
  // Type and size come from the open descriptor, so they describe the very file that is read, even
  // if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > limit) {
    if (why) *why = S_ISREG(st.st_mode) ? name.string() + " is too large" : name.string() + " is not a file";
    ::close(fd);
    return false;
  }
  out.resize(size_t(st.st_size));
  size_t got = 0;
  while (got < out.size()) {
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  out.resize(got);
  return true;
}

bool ConfinedFolder::Remove(const fs::path& name) const {
  const int dir = OpenParent(name, false, nullptr);
  if (dir < 0) return true;  // nothing of ours is there
  const bool gone = ::unlinkat(dir, name.filename().c_str(), 0) == 0 || errno == ENOENT;
  ::close(dir);
  return gone;
}

std::unique_ptr<ConfinedFolder::Pending> ConfinedFolder::Create(const fs::path& name, std::string* why) const {
  const int dir = OpenParent(name, true, why);
  if (dir < 0) return nullptr;
  static std::atomic<unsigned> counter{0};
  std::unique_ptr<Pending> p(new Pending());
  p->_dir = dir;
  p->_name = name.filename().string();
  // Process id and counter keep simultaneous writers of one name on separate temporaries.
  p->_temp = "." + p->_name + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  p->_fd = ::openat(dir, p->_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (p->_fd < 0) {
    if (why) *why = Reason("cannot create " + p->_temp);
    return nullptr;
  }
  return p;
}

ConfinedFolder::Pending::~Pending() {
  Discard();
  if (_dir >= 0) ::close(_dir);
}

// A write may take only part of the data, so the loop advances until all is stored. After Commit
// or Discard there is no descriptor and the call returns false.
bool ConfinedFolder::Pending::Write(const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0 && _fd >= 0) {
    const ssize_t n = ::write(_fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return _fd >= 0;
}

bool ConfinedFolder::Pending::Commit(std::string* why) {
  if (_fd < 0) {
    if (why) *why = "nothing to commit";
    return false;
  }
  // Syncing comes before the rename, so the final name is not given to data that has yet to reach
  // the disk.
  const bool synced = ::fsync(_fd) == 0;
  ::close(_fd);
  _fd = -1;
  // The rename stays inside the folder opened without links: the name cannot point elsewhere.
  if (!synced || ::renameat(_dir, _temp.c_str(), _dir, _name.c_str()) != 0) {
    if (why) *why = Reason("cannot store " + _name);
    ::unlinkat(_dir, _temp.c_str(), 0);
    _temp.clear();
    return false;
  }
  // An empty _temp tells Discard and the destructor that nothing is left to unlink.
  _temp.clear();
  return true;
}

void ConfinedFolder::Pending::Discard() {
  if (_fd >= 0) {
    ::close(_fd);
    _fd = -1;
  }
  if (!_temp.empty() && _dir >= 0) ::unlinkat(_dir, _temp.c_str(), 0);
  _temp.clear();
}

}  // namespace tt
