/*
 * Stores and recovers save files, finds packed resources, and loads pictures, audio, bytes and
 * text from addresses or the downloads folder. A save has a backup beside it; Recover tries the
 * save first, then the backup, and moves damaged files aside. The loaders are coroutines that poll
 * a request or a worker once per frame and hand the outcome to a callback. They share state held
 * by the running App: the progress event and the single request slot of DODownload, which a newer
 * download takes over by aborting the older one.
 */
#include "game/util/file_extend.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <unistd.h>

#include "engine/assets/asset_catalog.h"
#include "engine/assets/asset_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/app.h"
#include "engine/core/time.h"
#include "engine/core/data_folder.h"
#include "engine/core/file_bytes.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "game/util/date_time_converter.h"
#include "game/util/file_utils.h"

namespace fs = std::filesystem;

namespace tt {

namespace {

struct FileExtendStatics {
  FileExtend* instance = nullptr;
  std::string network = "Unknow";
  Event<float> onProcessChanged;
  // Also serves as a mark of ownership: a DODownload coroutine clears it only while it still holds
  // that coroutine's own request.
  std::shared_ptr<WebRequest> request;  // the one download of DODownload
};

FileExtendStatics& Statics() { return App::Current().Statics<FileExtendStatics>(); }

// Save files are small; anything past this is not one of ours.
constexpr uintmax_t kMaxSaveFile = 64ull << 20;
constexpr uintmax_t kMaxResourceFile = 256ull << 20;

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The order is the search order. The empty extension lets a text name that already carries one be
// found as it stands, after the other spellings have missed.
std::vector<std::string> ExtensionsFor(int kind) {
  switch (kind) {
    case 0: return {".json", ".txt", ".bytes", ".csv", ".xml", ""};
    case 1: return {".wav", ".ogg"};
    default: return {".png", ".jpg", ".jpeg", ".bmp"};
  }
}

}  // namespace

// ---- FileExtend: instance and small queries

void FileExtend::Awake() {
  auto& s = Statics();
  if (!s.instance) s.instance = this;
}

void FileExtend::OnDestroy() {
  auto& s = Statics();
  // Only the registered instance clears the slot, so destroying a second one leaves the first in
  // place.
  if (s.instance == this) s.instance = nullptr;
}

FileExtend* FileExtend::instance() { return Statics().instance; }
const std::string& FileExtend::network() { return Statics().network; }

// Looks through the system's network interfaces for ones that are up, stores the answer for
// network() and returns it. If the folder cannot be listed, the loop has no entries and the answer
// stays "Unknow".
std::string FileExtend::NetworkType() {
  std::string kind = "Unknow";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/sys/class/net", ec)) {
    const std::string name = entry.path().filename().string();
    if (name == "lo") continue;
    std::ifstream state(entry.path() / "operstate");
    std::string s;
    state >> s;
    if (s != "up") continue;
    // Names starting with "ww" count as mobile. Every other active interface except loopback, a
    // wired one included, counts as "Wifi" and wins over mobile in whichever order they are
    // listed.
    if (StartsWith(name, "ww")) {
      if (kind == "Unknow") kind = "Mobile";
    } else {
      kind = "Wifi";
    }
  }
  Statics().network = kind;
  return kind;
}

SubscriptionId FileExtend::AddProcessChanged(ProcessChangedDelegate d) { return Statics().onProcessChanged.Subscribe(std::move(d)); }
void FileExtend::RemoveProcessChanged(SubscriptionId id) { Statics().onProcessChanged.Unsubscribe(id); }
void FileExtend::RaiseProgress(float progress) { Statics().onProcessChanged.Raise(progress); }

fs::path FileExtend::FileNameToPath(const std::string& fileName) { return App::Current().dataDir() / fileName; }

ConfinedFolder FileExtend::Downloads() { return ConfinedFolder(App::Current().dataDir() / kDownloadsFolder); }

std::optional<fs::path> FileExtend::DownloadPath(std::string_view fileName, std::string* why) {
  const fs::path name{std::string(fileName)};
  // The NUL test comes first and skips IsSafeName, which is why the reason is filled in separately
  // below.
  if (fileName.find('\0') != std::string_view::npos || !ConfinedFolder::IsSafeName(name, why)) {
    if (why && fileName.find('\0') != std::string_view::npos) *why = "file name holds a NUL character";
    return std::nullopt;
  }
  return Downloads().root() / name;
}

// Tries the environment variable first, then looks upward from the executable, and last uses the
// compiled-in root or a relative "content". An environment value without a content folder is
// passed over.
fs::path FileExtend::ContentDir() {
  std::error_code ec;
  if (const char* src = std::getenv("TALETAP_SOURCE_DIR"); src && *src) {
    fs::path p = fs::path(src) / "content";
    if (fs::is_directory(p, ec)) return p;
  }
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path dir = exe.parent_path();
    // The source tree's content/ (build folders may hold generated ones without catalogs).
    for (int i = 0; i < 6 && !dir.empty(); ++i, dir = dir.parent_path()) {
      if (fs::is_directory(dir / "content" / "catalogs", ec)) return dir / "content";
      // The parent of the filesystem root is the root itself, so without this stop the same folder
      // would be tested again.
      if (dir == dir.root_path()) break;
    }
  }
#ifdef TALETAP_CONTENT_ROOT
  return fs::path(TALETAP_CONTENT_ROOT);
#else
  return fs::path("content");
#endif
}

// Returns the relative name, not the full path, because the operations of ConfinedFolder take
// names below their root. A refusal is logged with the name of the calling loader.
std::optional<fs::path> FileExtend::CachePath(const std::string& fileName, const char* who) {
  std::string why;
  if (!DownloadPath(fileName, &why)) {
    Log::Error(std::string("[FileHelper] ") + who + ": refused file name '" + fileName + "': " + why);
    return std::nullopt;
  }
  return fs::path(fileName);
}

bool FileExtend::ReadCached(const fs::path& name, std::vector<uint8_t>& bytes) {
  std::string why;
  if (Downloads().Read(name, WebRequest::kMaxMemoryBody, bytes, &why)) return true;
  Log::Error("[FileHelper] cannot read the cached " + name.string() + ": " + why);
  return false;
}

// ---- save files

fs::path FileExtend::SavePath(const std::string& fileName) { return FileNameToPath(fileName + ".gd"); }
fs::path FileExtend::BackupPath(const std::string& fileName) { return FileNameToPath(fileName + ".gd.bak"); }

bool FileExtend::WriteSave(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  const fs::path path = SavePath(fileName);
  std::error_code ec;
  // Must be asked before the write, since afterwards the file is there in both cases. It only
  // chooses the log text.
  const bool existed = fs::exists(path, ec);
  std::string error;
  // When the folder cannot be made, the write is skipped and error stays empty; the log line below
  // uses that to tell the two failures apart.
  if (!EnsureFolder(path.parent_path()) || !WriteFileAtomically(path, bytes.data(), bytes.size(), &error, BackupPath(fileName))) {
    Log::Error("[SaveData] Exception: " + fileName + " " + (error.empty() ? "cannot create the data folder" : error));
    return false;
  }
  if (existed) Log::Info("[SaveData] Done: " + fileName + " " + DateTime::Now().ToString() + "\n" + path.string());
  else Log::Info("[SaveData] Done: " + fileName + "\n" + path.string());
  return true;
}

// Sorts the result by what may be done with the file next. Damaged means the content is useless
// and Recover may move it aside; Unreadable means the content may be good but could not be
// reached, so it has to stay where it is. Every failure except Missing also fills problem and
// writes a log line.
FileExtend::SaveRead FileExtend::ReadSaveFile(const std::string& fileName, const fs::path& path, const SaveDecoder& decode,
                                              std::string& problem) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      // A missing backup is normal, so only a missing save is worth a warning.
      if (path == SavePath(fileName)) Log::Warning("[LoadData] Error " + fileName + " NOT found");
      return SaveRead::Missing;
    }
    problem = path.filename().string() + ": " + std::strerror(errno);
    LogLoadFailure(fileName, problem);
    return errno == EACCES || errno == EPERM ? SaveRead::Unreadable : SaveRead::Damaged;
  }
  std::vector<uint8_t> bytes;
  if (S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
    problem = path.filename().string() + " is not a file";
    LogLoadFailure(fileName, problem);
    return SaveRead::Damaged;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Copied at once, because building the message and logging may change errno before the last
    // line tests it.
    const int e = errno;
    problem = path.filename().string() + ": " + std::strerror(e);
    LogLoadFailure(fileName, problem);
    return e == EACCES || e == EPERM ? SaveRead::Unreadable : SaveRead::Damaged;
  }
  // Refused before the buffer is sized, so an oversized file never costs its size in memory.
  if (uintmax_t(st.st_size) > kMaxSaveFile) {
    ::close(fd);
    problem = path.filename().string() + " is too large (" + std::to_string(st.st_size) + " bytes)";
    LogLoadFailure(fileName, problem);
    return SaveRead::Damaged;
  }
  bytes.resize(size_t(st.st_size));
  size_t got = 0;
  bool ioError = false;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ioError = true;
    // Zero bytes before the expected end means the file shrank after its size was taken; the
    // buffer is cut to what arrived and the decoder judges the rest.
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (ioError) {
    // The disk failed us, not the file's content: leave it where it is.
    problem = path.filename().string() + ": " + std::strerror(errno);
    LogLoadFailure(fileName, problem);
    return SaveRead::Unreadable;
  }
  bytes.resize(got);
  std::string error;
  // From here the error text alone decides. A decoder that refuses without a reason gets "not a
  // save", and one that leaves text in error counts as failed even if it returned true.
  if (bytes.empty()) error = "the file is empty";
  else if (!decode(std::span<const uint8_t>(bytes), error) && error.empty()) error = "not a save";
  if (!error.empty()) {
    problem = path.filename().string() + ": " + error;
    LogLoadFailure(fileName, path == SavePath(fileName) ? error : problem);
    return SaveRead::Damaged;
  }
  LogLoadDone(path == SavePath(fileName) ? fileName : path.filename().string());
  return SaveRead::Loaded;
}

// Clears leftovers of interrupted writes, reads the save, and turns to the backup unless the save
// loaded. The decoder can therefore run twice, so a failed first run must leave nothing behind
// that would mix with the second.
void FileExtend::Recover(const std::string& fileName, const SaveDecoder& decode, SaveRecovery& recovery) {
  const fs::path save = SavePath(fileName), backup = BackupPath(fileName);
  std::error_code ec;
  for (const fs::path& target : {save, backup}) {
    // This cleanup is best effort: an error ends the sweep for this target, and recovery goes on.
    for (auto it = fs::directory_iterator(target.parent_path(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
      if (IsAtomicWriteTemporary(target, it->path().filename().string())) fs::remove(it->path(), ec);
    }
    ec.clear();
  }
  auto keepAside = [&](const fs::path& path) {
    std::string why;
    if (auto aside = KeepAside(path, &why)) {
      Log::Warning("[LoadData] " + path.filename().string() + " could not be read and was kept as " + aside->string());
      recovery.keptAside.push_back(*aside);
      return true;
    }
    Log::Error("[LoadData] " + path.filename().string() + " could not be moved aside: " + why);
    return false;
  };

  std::string problem;
  recovery.save = ReadSaveFile(fileName, save, decode, problem);
  if (recovery.save == SaveRead::Loaded) return;
  if (recovery.save == SaveRead::Damaged && !keepAside(save)) recovery.save = SaveRead::Unreadable;  // never save over it
  // Empty when the save was merely missing, since that case sets no problem text.
  recovery.problem = problem;

  std::string backupProblem;
  // The backup is tried for a missing, damaged or unreadable save alike. recovery.save keeps
  // describing the save itself, and fromBackup tells that the data came from elsewhere.
  switch (ReadSaveFile(fileName, backup, decode, backupProblem)) {
    case SaveRead::Loaded:
      recovery.fromBackup = true;
      Log::Warning("[LoadData] " + fileName + " was loaded from its backup " + backup.filename().string());
      break;
    case SaveRead::Damaged:
      // The result is not needed here: if the move fails, the backup stays in place and its
      // problem is still reported below.
      keepAside(backup);
      [[fallthrough]];
    case SaveRead::Unreadable:
      // The separator is added only when the save has a problem of its own, so a missing save with
      // a bad backup reports the backup's text alone.
      recovery.problem += (recovery.problem.empty() ? "" : "; ") + backupProblem;
      break;
    case SaveRead::Missing: break;
  }
}

void FileExtend::LogLoadFailure(const std::string& fileName, const std::string& message) {
  Log::Error("[LoadData]: Exception: " + fileName + " " + message);
}

void FileExtend::LogLoadDone(const std::string& fileName) { Log::Info("[LoadData] Done: " + fileName); }

// Both files have to go, because a remaining backup would bring the deleted data back at the next
// Recover.
void FileExtend::DeleteData(const std::string& fileName) {
  DeleteFile(SavePath(fileName));
  DeleteFile(BackupPath(fileName));
}

void FileExtend::DeleteFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return;
  if (!fs::remove(path, ec) || ec) Log::Error("[WWWWHeper] + Delete: " + (ec ? ec.message() : std::string("not removed")));
}

// ---- packed resources

Sequence FileExtend::DOGetResource(std::function<void(std::optional<Found>)> found, std::string fileName, ResKind kind) {
  // The parameters are taken by value because the coroutine outlives the call that starts it. The
  // found callback must be set, as it is called without a test.
  const fs::path name{fileName};
  if (!ConfinedFolder::IsSafeName(name)) {  // content names stay inside content/
    Log::Error("[FileHelper] DOGetRes: refused resource name '" + fileName + "'");
    found(std::nullopt);
    co_return;
  }
  const fs::path root = ContentDir();
  // The asset catalog knows the generated content too (music, pictures); content/ is the fallback.
  std::vector<fs::path> candidates;
  // A catalog entry goes to the front of the list, but only if its type fits the request; an audio
  // entry is not used for a text of the same name.
  if (const AssetEntry* e = AssetSystem::Current().catalog().Find(fileName)) {
    const bool fits = kind == ResKind::Text ? (e->type == AssetType::Json || e->type == AssetType::Text)
                      : kind == ResKind::Audio ? e->type == AssetType::Audio
                                               : e->type == AssetType::Texture;
    if (fits) candidates.push_back(e->file);
  }
  for (const std::string& ext : ExtensionsFor(int(kind))) {
    fs::path candidate = root / name;
    // Appends to the name instead of replacing an extension, so "v1.2" becomes "v1.2.json" and not
    // "v1.json".
    candidate += ext;
    candidates.push_back(candidate);
  }
  // Holds its own copy of the paths, since it may run on another thread. It returns the first
  // candidate that can be read; one that exists but fails to read is passed over for the next.
  auto read = [candidates] {
    std::optional<Found> result;
    std::error_code ec;
    for (const fs::path& candidate : candidates) {
      if (!fs::is_regular_file(candidate, ec)) continue;
      Found f;
      f.file = candidate;
      std::string error;
      if (!ReadWholeFile(candidate, kMaxResourceFile, f.bytes, error)) continue;
      result = std::move(f);
      break;
    }
    return result;
  };
#ifdef __EMSCRIPTEN__
  // No threads in the browser: the packed content is in memory there, so the read is quick.
  co_await WaitFrame{};
  found(read());
#else
  // The read runs off the main thread, as the engine's asynchronous resource lookup would.
  auto lookup = std::make_shared<std::future<std::optional<Found>>>(std::async(std::launch::async, read));
  // Lockstep frames take the answer in this frame, so a recorded session finds it where it was.
  if (App::Current().config().lockstepWorkers) lookup->wait();
  while (lookup->wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await WaitFrame{};
  // The future is ready here, so get does not block; it also rethrows an exception the worker
  // ended with.
  found(lookup->get());
#endif
}

// The type of out selects the overload, so one found file can become text, bytes, a clip or a
// texture. Text assets are named by the stem: "levels/one.json" becomes "one".
void FileExtend::Make(const Found& f, std::shared_ptr<TextAsset>& out) {
  out = std::make_shared<TextAsset>(f.file.stem().string(), std::string(f.bytes.begin(), f.bytes.end()));
}

void FileExtend::Make(const Found& f, std::shared_ptr<std::vector<uint8_t>>& out) { out = std::make_shared<std::vector<uint8_t>>(f.bytes); }

// A file that cannot be decoded leaves out null and logs the reason, so callers have to test the
// pointer.
void FileExtend::Make(const Found& f, std::shared_ptr<AudioClip>& out) {
  std::string error;
  out = AudioClip::LoadFromMemory(f.file.stem().string(), f.bytes.data(), f.bytes.size(), &error);
  if (!out) Log::Error("[FileHelper] DOGetRes: " + f.file.string() + ": " + error);
}

void FileExtend::Make(const Found& f, std::shared_ptr<Texture>& out) {
  std::string error;
  out = Texture::FromMemory(f.bytes.data(), f.bytes.size(), &error);
  if (!out) Log::Error("[FileHelper] DOGetRes: " + f.file.string() + ": " + error);
}

// ---- pictures from an address

Sequence FileExtend::DOLoadTexture(Result<Texture> result, std::string url, bool allowLocalFile) {
  auto request = WebRequest::Get(url, nullptr, allowLocalFile);
  while (!request->isDone()) {
    // Tested on each frame before the coroutine suspends. Reaching the limit aborts the request,
    // reports TimeOut and ends, so the callback runs once.
    if (request->StalledFor() >= kLoadStallSeconds) {
      Log::Warning("[FileHelper] DOLoadTexture: " + url + " TimeOut");
      request->Abort();
      if (result) result(nullptr, FileStatus::TimeOut);
      co_return;
    }
    // The event carries only a number and is shared by several loaders, so with two loads running
    // a listener cannot tell which one moved.
    RaiseProgress(request->progress());
    co_await WaitFrame{};
  }
  if (request->isNetworkError() || request->isHttpError()) {
    Log::Error("[FileHelper] DOLoadTexture: " + request->error() + " " + url);
    if (result) result(nullptr, FileStatus::Fail);
    co_return;
  }
  std::string error;
  auto texture = Texture::FromMemory(request->text().data(), request->text().size(), &error);
  // A request can succeed and still deliver something that is no picture; this is reported as
  // Fail, the same as a failed request.
  if (!texture) {
    Log::Error("[FileHelper] DOLoadTexture: " + error + " " + url);
    if (result) result(nullptr, FileStatus::Fail);
    co_return;
  }
  Log::Info("[FileHelper] DOLoadTexture:  " + url);
  if (result) result(std::move(texture), FileStatus::Success);
}

Sequence FileExtend::DOLoadSprite(std::function<void(std::shared_ptr<Sprite>)> result, std::string url, bool allowLocalFile) {
  // Shared with the callback given to the inner loader, so both sides refer to one result. It
  // starts as Fail, so a load that reports nothing gives no sprite.
  auto outcome = std::make_shared<std::pair<std::shared_ptr<Texture>, FileStatus>>(nullptr, FileStatus::Fail);
  Result<Texture> onTexture = [outcome](std::shared_ptr<Texture> t, FileStatus s) { *outcome = {std::move(t), s}; };
  Sequence load = DOLoadTexture(std::move(onTexture), url, allowLocalFile);
  co_await std::move(load);
  std::shared_ptr<Sprite> sprite;
  if (outcome->second == FileStatus::Success && outcome->first) {
    // An exception from creating the sprite is caught here so that the callback still runs, with a
    // null sprite.
    try {
      const auto& tex = outcome->first;
      sprite = Sprite::Create(tex, RectF(0, 0, float(tex->width()), float(tex->height())), Vec2(0, 0));
    } catch (const std::exception& e) {
      Log::Error(std::string("DoLoadSprite: ") + e.what());
    }
  }
  if (result) result(std::move(sprite));
}

// ---- downloads and loaders

void FileExtend::AbortDownload() {
  // Aborting makes the DODownload coroutine that waits on this request leave its loop when it next
  // runs, while the slot is freed at once for the next download.
  auto& s = Statics();
  if (s.request) s.request->Abort();
  s.request.reset();
}

Sequence FileExtend::DODownload(PathResult result, std::string fileName, std::string url, float timeOut) {
  auto name = CachePath(fileName, "DODownloadFile");
  if (!name) {
    if (result) result("", FileStatus::Fail);
    co_return;
  }
  const ConfinedFolder downloads = Downloads();
  const fs::path path = downloads.root() / *name;
  // A file already present answers the call before AbortDownload is reached, so a cache hit does
  // not disturb a download in progress.
  if (downloads.Exists(*name)) {
    if (result) result(path.string(), FileStatus::Success);
    co_return;
  }
  // Comes before the address is checked, so even a call with an empty address stops the earlier
  // download.
  AbortDownload();
  if (url.empty()) {
    Log::Warning("[FileHelper] DODownloadFile: url is Null or empty");
    if (result) result("", FileStatus::Fail);
    co_return;
  }
  Log::Info("[FileHelper] DODownloadFile->url: " + url);
  std::shared_ptr<WebRequest> request;
  try {
    std::string why;
    // The request writes into a pending file, not to the final name, so an unfinished download
    // does not pass the Exists test above. Failing to create it is thrown to share the handler
    // below, which reports Exception.
    auto target = downloads.Create(*name, &why);
    if (!target) throw std::runtime_error(why);
    request = WebRequest::Get(url, std::move(target));
  } catch (const std::exception& e) {
    Log::Error(std::string("[FileHelper] DODownloadFile: ") + e.what());
    if (result) result("", FileStatus::Exception);
    co_return;
  }
  Statics().request = request;
  // A newer download may already occupy the slot; clearing it without this comparison would leave
  // that one out of AbortDownload's reach.
  auto release = [&] {
    auto& s = Statics();
    if (s.request == request) s.request.reset();
  };
  while (!request->isDone()) {
    if (request->aborted()) break;  // a newer download took the request over
    if (request->StalledFor() >= timeOut) {
      Log::Warning("[FileHelper] DODownloadFile -> TimeOut: " + path.string());
      request->Abort();
      release();
      if (result) result("", FileStatus::TimeOut);
      co_return;
    }
    RaiseProgress(request->progress());
    co_await WaitFrame{};
  }
  // A finished request is not enough: the file must also be found under its final name, or the
  // caller would receive a path with nothing behind it.
  if (request->isDone() && !request->aborted() && !request->isNetworkError() && !request->isHttpError() &&
      downloads.Exists(*name)) {
    release();
    Log::Info("Successfully downloaded and saved to " + path.string() + "\n url: " + url);
    if (result) result(path.string(), FileStatus::Success);
    co_return;
  }
  // An aborted request may carry no error text, so the log gets a word of its own.
  const std::string error = request->aborted() && request->error().empty() ? "aborted" : request->error();
  Log::Error("[FileHelper] DODownloadFile -> request error: " + error + " " + url);
  request->Abort();
  release();
  if (result) result("", FileStatus::Fail);
}

// Takes the clip from the downloads folder when a copy is there, otherwise from the address, and
// puts both through the same decoding and length checks. It reads the cache but does not fill it;
// a fetched body stays in memory.
Sequence FileExtend::DOLoadAudioClip(Result<AudioClip> result, std::string url, std::string fileName, bool deleteIfError) {
  if (url.empty()) {
    Log::Warning("[FileHelper] DOLoadAudioClip: url is Null or empty");
    if (result) result(nullptr, FileStatus::Fail);
    co_return;
  }
  Log::Info("[FileHelper] DOLoadAudioClip: " + url);
  std::optional<fs::path> cached;
  // A refused name is logged and leaves cached empty, so the clip is still loaded from the
  // address.
  if (!fileName.empty()) cached = CachePath(fileName, "DOLoadAudioClip");
  // Removes the copy only if the caller asked for it and the name was accepted, so the failure
  // paths can call it without checks of their own.
  auto dropCache = [&] {
    if (deleteIfError && cached) Downloads().Remove(*cached);
  };
  // A cached copy is read from the downloads folder itself, never through an address.
  std::string body;
  if (cached && Downloads().Exists(*cached)) {
    std::vector<uint8_t> bytes;
    if (!ReadCached(*cached, bytes)) {
      if (result) result(nullptr, FileStatus::Fail);
      co_return;
    }
    body.assign(bytes.begin(), bytes.end());
  } else {
    auto request = WebRequest::Get(url);
      while (!request->isDone()) {
      if (request->StalledFor() >= kLoadStallSeconds) {
        Log::Warning("[FileHelper] DOLoadAudioClip: " + url + " TimeOut");
        request->Abort();
        dropCache();
        if (result) result(nullptr, FileStatus::TimeOut);
        co_return;
      }
      RaiseProgress(request->progress());
      co_await WaitFrame{};
    }
    if (request->isNetworkError() || request->isHttpError()) {
      Log::Error("[FileHelper] DOLoadAudioClip: " + request->error() + "\n" + url);
      dropCache();
      if (result) result(nullptr, FileStatus::Fail);
      co_return;
    }
    body = request->text();
  }
  std::string error;
  // The clip is named after the address even when its bytes came from the cache.
  auto clip = AudioClip::LoadFromMemory(FileUtils::GetNameByPath(url), body.data(), body.size(), &error);
  if (!clip) {
    Log::Error("[FileHelper] DOLoadAudioClip -> clip null:" + url);
    dropCache();
    if (result) result(nullptr, FileStatus::Fail);
    co_return;
  }
  // Cached and fetched clips both wait here, so the length check and the callback come half a
  // second after decoding.
  co_await WaitSeconds{0.5};
  // Music tracks are long; a short clip is a truncated or wrong download.
  if (clip->samples() == 0 || clip->length() < 60) {
    Log::Error("[[FileHelper] DOLoadAudioClip -> samples " + std::to_string(clip->samples()) + " length :" +
               std::to_string(clip->length()) + " " + url);
    dropCache();
    if (result) result(nullptr, FileStatus::Fail);
    co_return;
  }
  if (result) result(std::move(clip), FileStatus::Success);
}

Sequence FileExtend::DOLoadBytes(Result<std::vector<uint8_t>> result, std::string url, std::string fileName, bool deleteIfError) {
  if (url.empty()) {
    Log::Warning("[FileHelper] DOLoadBytes: url is Null or empty");
    if (result) result(nullptr, FileStatus::Fail);
    co_return;
  }
  Log::Info("[FileHelper] DOLoadBytes: " + url);
  std::optional<fs::path> cached;
  if (!fileName.empty()) cached = CachePath(fileName, "DOLoadBytes");
  // An existing cached copy decides the outcome alone. If it is empty or unreadable the call ends
  // with NotFound and the address is not tried; with deleteIfError the copy is removed, so a later
  // call can fetch again.
  if (cached && Downloads().Exists(*cached)) {
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (ReadCached(*cached, *bytes) && !bytes->empty()) {
      Log::Info("[FileHelper] DOLoadBytes DONE " + url);
      if (result) result(std::move(bytes), FileStatus::Success);
      co_return;
    }
    Log::Error("[FileHelper] DOLoadBytes FAIL: the cached file is empty or unreadable\n" + url);
    if (deleteIfError) Downloads().Remove(*cached);
    if (result) result(nullptr, FileStatus::NotFound);
    co_return;
  }
  // This wait neither raises progress nor applies the stall limit; it ends when the request itself
  // is done.
  auto request = WebRequest::Get(url);
  while (!request->isDone()) co_await WaitFrame{};
  const bool failed = request->isNetworkError() || request->isHttpError();
  if (!failed && !request->text().empty()) {
    Log::Info("[FileHelper] DOLoadBytes DONE " + url);
    if (result) result(std::make_shared<std::vector<uint8_t>>(request->text().begin(), request->text().end()), FileStatus::Success);
    co_return;
  }
  Log::Error("[FileHelper] DOLoadBytes FAIL: " + request->error() + "\n" + url);
  if (deleteIfError && cached) Downloads().Remove(*cached);
  // Fail stands for a network or HTTP error, while NotFound means the request succeeded with an
  // empty body.
  if (result) result(nullptr, failed ? FileStatus::Fail : FileStatus::NotFound);
}

// The callback must be set. It gets no text and the error on failure, or the text and an empty
// error on success, so an empty reply still counts as a value.
Sequence FileExtend::DOGetText(std::function<void(std::optional<std::string>, std::string)> result, std::string url) {
  auto request = WebRequest::Get(url);
  while (!request->isDone()) co_await WaitFrame{};
  if (request->isNetworkError() || request->isHttpError()) result(std::nullopt, request->error());
  else result(request->text(), "");
}

}  // namespace tt
