#pragma once
// The one place the game touches files and the network for content: the save-file helpers, packed
// resources from content/, and downloads and loaders over HTTP with stall time-outs. Every long
// operation is a timed sequence the caller starts on one of its own objects; it reports once,
// through its result callback, with a FileStatus.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_data.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/sequence.h"
#include "engine/platform/address_check.h"
#include "engine/platform/web_request.h"
#include "game/util/file_confined_folder.h"
#include "game/util/file_status.h"

namespace tt {

class AudioClip;
class Sprite;
class Texture;

// How a record travels in a save file. The save model specialises it with
//   static bool Encode(const T&, std::vector<uint8_t>& out, std::string& error);
//   static std::unique_ptr<T> Decode(std::span<const uint8_t> bytes, std::string& error);
template <class T> struct SaveCodec;

class FileExtend : public Component {
 public:
  using ProcessChangedDelegate = std::function<void(float)>;
  template <class T> using Result = std::function<void(std::shared_ptr<T>, FileStatus)>;
  using PathResult = std::function<void(std::string, FileStatus)>;

  static FileExtend* instance();
  // The last reachability read by NetworkType.
  static const std::string& network();
  // "Mobile", "Wifi" (a local network) or "Unknow".
  static std::string NetworkType();
  static SubscriptionId AddProcessChanged(ProcessChangedDelegate d);
  static void RemoveProcessChanged(SubscriptionId id);

  // The data folder joined with fileName.
  static std::filesystem::path FileNameToPath(const std::string& fileName);
  // Downloaded and cached files live in their own folder, "downloads" in the data folder, so no
  // download name can reach the game's own files (the save, its backup, settings, the log).
  static constexpr const char* kDownloadsFolder = "downloads";
  static ConfinedFolder Downloads();
  // A download name as a path inside the downloads folder: relative, no ".." or empty parts;
  // nullopt (with the reason) for anything that would leave the folder.
  static std::optional<std::filesystem::path> DownloadPath(std::string_view fileName, std::string* why = nullptr);
  // Where packed resources live: $TALETAP_SOURCE_DIR/content, a content/ beside or above the
  // executable, or the source tree the build came from.
  static std::filesystem::path ContentDir();

  // "<fileName>.gd" in the data folder, written atomically (new file, flushed, renamed over the
  // old one), so a crash mid-save leaves the previous save whole. The file it replaces is kept as
  // "<fileName>.gd.bak".
  template <class T> static bool SaveData(const std::string& fileName, const T& data);
  // Null when the file is missing (warning) or unreadable or of another type (error).
  template <class T> static std::unique_ptr<T> LoadData(const std::string& fileName);

  // What a save file turned out to be on reading.
  enum class SaveRead { Loaded, Missing, Damaged, Unreadable };
  struct SaveRecovery {
    SaveRead save = SaveRead::Missing;  // the save file itself
    bool fromBackup = false;            // the data came from "<fileName>.gd.bak"
    std::vector<std::filesystem::path> keptAside;  // damaged files moved out of the way
    std::string problem;                // why the save (or a backup) failed, for the reports
  };
  // The save, else its backup. A file that does not decode (truncated, altered, empty, a folder
  // in its place) is moved aside as "<name>.damaged-<time>", never deleted; a file that cannot be
  // opened (permissions) is left where it is and reported as Unreadable. Temporaries left by an
  // earlier crash are removed first (one game per data folder, so none is in use).
  template <class T> static std::unique_ptr<T> LoadDataRecovering(const std::string& fileName, SaveRecovery& recovery);
  static std::filesystem::path SavePath(const std::string& fileName);
  static std::filesystem::path BackupPath(const std::string& fileName);
  // Deletes "<fileName>.gd" in the data folder and its backup (files kept aside stay).
  static void DeleteData(const std::string& fileName);
  static void DeleteFile(const std::filesystem::path& path);

  // Packed resources by path without extension ("tracks/home_01"), as the asset catalog lists
  // them or else as files under content/: TextAsset (any text or JSON), bytes, AudioClip, Texture.
  template <class T> static Sequence DOGetRes(Result<T> result, std::string fileName);
  // A file:// address is read only when allowLocalFile says the caller means a local file.
  static Sequence DOLoadSprite(std::function<void(std::shared_ptr<Sprite>)> result, std::string url, bool allowLocalFile = false);
  // DOGetRes for an empty url, else DOGet, run on the instance.
  template <class T> static void Get(Result<T> result, std::string fileName, std::string url);
  template <class T> static Sequence DOGet(Result<T> result, std::string fileName, std::string url);
  static Sequence DODownload(PathResult result, std::string fileName, std::string url, float timeOut);
  // The body mapped from JSON onto T (through T's from_json).
  template <class T> static Sequence DODownloadJson(Result<T> result, std::string url);
  template <class T> static Sequence DOLoad(Result<T> result, std::string url, std::string fileName, float timeOut,
                                            bool deleteIfError);
  static Sequence DOLoadAudioClip(Result<AudioClip> result, std::string url, std::string fileName, bool deleteIfError);
  static Sequence DOLoadBytes(Result<std::vector<uint8_t>> result, std::string url, std::string fileName,
                              bool deleteIfError);
  static void AbortDownload();

  // Seconds without progress after which texture and audio loads give up.
  static constexpr float kLoadStallSeconds = 5;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  struct Found {
    std::filesystem::path file;
    std::vector<uint8_t> bytes;
  };
  enum class ResKind { Text, Audio, Texture };

  using SaveDecoder = std::function<bool(std::span<const uint8_t>, std::string& error)>;
  static bool WriteSave(const std::string& fileName, const std::vector<uint8_t>& bytes);
  // Reads and decodes one file, with the load log lines; decode keeps what it read.
  static SaveRead ReadSaveFile(const std::string& fileName, const std::filesystem::path& path, const SaveDecoder& decode,
                               std::string& problem);
  static void Recover(const std::string& fileName, const SaveDecoder& decode, SaveRecovery& recovery);
  static void LogLoadFailure(const std::string& fileName, const std::string& message);
  static void LogLoadDone(const std::string& fileName);

  static Sequence DOGetResource(std::function<void(std::optional<Found>)> found, std::string fileName, ResKind kind);
  static Sequence DOLoadTexture(Result<Texture> result, std::string url, bool allowLocalFile);
  static Sequence DOGetText(std::function<void(std::optional<std::string>, std::string)> result, std::string url);
  static void Make(const Found& f, std::shared_ptr<TextAsset>& out);
  static void Make(const Found& f, std::shared_ptr<std::vector<uint8_t>>& out);
  static void Make(const Found& f, std::shared_ptr<AudioClip>& out);
  static void Make(const Found& f, std::shared_ptr<Texture>& out);
  static void RaiseProgress(float progress);
  // The cached file for a loader, or nullopt when the name is unusable (logged).
  static std::optional<std::filesystem::path> CachePath(const std::string& fileName, const char* who);
  // The bytes of a cached download, read without following links.
  static bool ReadCached(const std::filesystem::path& name, std::vector<uint8_t>& bytes);
};

// ---- templates

template <class T>
bool FileExtend::SaveData(const std::string& fileName, const T& data) {
  std::vector<uint8_t> bytes;
  std::string error;
  if (!SaveCodec<T>::Encode(data, bytes, error)) {
    Log::Error("[SaveData] Exception: " + fileName + " " + error);
    return false;
  }
  return WriteSave(fileName, bytes);
}

template <class T>
std::unique_ptr<T> FileExtend::LoadData(const std::string& fileName) {
  std::unique_ptr<T> data;
  std::string problem;
  const SaveRead read = ReadSaveFile(fileName, SavePath(fileName), [&data](std::span<const uint8_t> bytes, std::string& error) {
    data = SaveCodec<T>::Decode(bytes, error);
    return data != nullptr;
  }, problem);
  if (read != SaveRead::Loaded) data.reset();
  return data;
}

template <class T>
std::unique_ptr<T> FileExtend::LoadDataRecovering(const std::string& fileName, SaveRecovery& recovery) {
  std::unique_ptr<T> data;
  Recover(fileName, [&data](std::span<const uint8_t> bytes, std::string& error) {
    data = SaveCodec<T>::Decode(bytes, error);
    return data != nullptr;
  }, recovery);
  return data;
}

template <class T>
Sequence FileExtend::DOGetRes(Result<T> result, std::string fileName) {
  constexpr bool kText = std::is_same_v<T, TextAsset> || std::is_same_v<T, std::vector<uint8_t>>;
  constexpr bool kAudio = std::is_same_v<T, AudioClip>;
  constexpr bool kTexture = std::is_same_v<T, Texture>;
  if constexpr (!kText && !kAudio && !kTexture) {
    if (result) result(nullptr, FileStatus::Fail);
    co_return;
  } else {
    // Boxes, not references into this frame: a nested sequence may outlive a stopped parent. Nested
    // sequences are named before they are awaited: GCC 12 mishandles temporaries in co_await.
    auto found = std::make_shared<std::optional<Found>>();
    std::function<void(std::optional<Found>)> onFound = [found](std::optional<Found> f) { *found = std::move(f); };
    Sequence lookup = DOGetResource(std::move(onFound), fileName, kText ? ResKind::Text : kAudio ? ResKind::Audio : ResKind::Texture);
    co_await std::move(lookup);
    if (!*found) {
      if (result) result(nullptr, FileStatus::NotFound);
      co_return;
    }
    std::shared_ptr<T> asset;
    Make(**found, asset);
    if (result) result(asset, asset ? FileStatus::Success : FileStatus::Fail);
  }
}

template <class T>
void FileExtend::Get(Result<T> result, std::string fileName, std::string url) {
  FileExtend* self = instance();
  if (!self) {
    Log::Warning("[FileHelper] Get: no FileExtend instance");
    return;
  }
  if (url.empty()) self->StartSequence(DOGetRes<T>(std::move(result), std::move(fileName)));
  else self->StartSequence(DOGet<T>(std::move(result), std::move(fileName), std::move(url)));
}

template <class T>
Sequence FileExtend::DOGet(Result<T> result, std::string fileName, std::string url) {
  auto name = CachePath(fileName, "DOGet");
  if (!name) {
    if (result) result(nullptr, FileStatus::Fail);
    co_return;
  }
  if (!Downloads().Exists(*name)) {
    Log::Info("[FileHelper] DOGet: fileName is not exit -> download");
    auto outcome = std::make_shared<std::pair<std::string, FileStatus>>("", FileStatus::Fail);
    PathResult onDownloaded = [outcome](std::string p, FileStatus s) { *outcome = {std::move(p), s}; };
    Sequence download = DODownload(std::move(onDownloaded), fileName, url, 10);
    co_await std::move(download);
    if (outcome->first.empty()) {
      if (result) result(nullptr, outcome->second);
      co_return;
    }
  } else {
    Log::Info("[FileHelper] DOGet: " + fileName + " is exit -> load");
  }
  if (Downloads().Exists(*name)) {
    Sequence load = DOLoad<T>(std::move(result), url, fileName, 10, true);
    co_await std::move(load);
  } else if (result) {
    result(nullptr, FileStatus::Fail);
  }
}

template <class T>
Sequence FileExtend::DOLoad(Result<T> result, std::string url, std::string fileName, float /*timeOut*/,
                            bool /*deleteIfError*/) {
  // Errors always drop the cached file: a broken cache entry would otherwise fail forever.
  if constexpr (std::is_same_v<T, std::vector<uint8_t>>) {
    Sequence load = DOLoadBytes(std::move(result), url, fileName, true);
    co_await std::move(load);
  } else if constexpr (std::is_same_v<T, AudioClip>) {
    Sequence load = DOLoadAudioClip(std::move(result), url, fileName, true);
    co_await std::move(load);
  } else {
    if (result) result(nullptr, FileStatus::Fail);
  }
}

template <class T>
Sequence FileExtend::DODownloadJson(Result<T> result, std::string url) {
  auto text = std::make_shared<std::optional<std::string>>();
  std::function<void(std::optional<std::string>, std::string)> onText = [text](std::optional<std::string> t, std::string) {
    *text = std::move(t);
  };
  Sequence get = DOGetText(std::move(onText), url);
  co_await std::move(get);
  if (!*text || (*text)->empty()) {
    if (result) result(nullptr, FileStatus::Fail);
    co_return;
  }
  std::shared_ptr<T> value;
  try {
    value = std::make_shared<T>(nlohmann::json::parse(**text).template get<T>());
  } catch (const std::exception& e) {
    Log::Error(std::string("[FileHelper] DODownloadJson: ") + e.what());
    if (result) result(nullptr, FileStatus::Exception);
    co_return;
  }
  if (result) result(std::move(value), FileStatus::Success);
}

}  // namespace tt
