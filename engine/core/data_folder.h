#pragma once
// The persistent data folder: $XDG_DATA_HOME/taletap, else ~/.local/share/taletap, unless the
// command line names another (--data-dir).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tt {

std::filesystem::path DefaultDataFolder();
// Creates the folder if needed; false when it cannot be made.
bool EnsureFolder(const std::filesystem::path& folder);
// Writes bytes to path through a temporary file of its own (a name no other write uses) that is
// flushed to disk and renamed over the old file, so a crash mid-write leaves either the old or the
// new file, never a torn one. With keepPrevious, the file being replaced first becomes that file
// (itself replaced in one rename), so there is always a whole previous copy beside the new one.
bool WriteFileAtomically(const std::filesystem::path& path, const void* data, size_t size, std::string* error = nullptr,
                         const std::filesystem::path& keepPrevious = {});
// Whether name is one of WriteFileAtomically's temporaries for target (left behind by a crash).
bool IsAtomicWriteTemporary(const std::filesystem::path& target, const std::string& name);
// Moves a file (or whatever is there) out of the way as "<path>.damaged-<local time>" so that it is
// never overwritten or deleted; the new path, or nullopt (with the reason) when it could not move.
std::optional<std::filesystem::path> KeepAside(const std::filesystem::path& path, std::string* error = nullptr);
// Whether files can be created in folder (made if missing); the reason when they cannot.
bool FolderIsWritable(const std::filesystem::path& folder, std::string* error = nullptr);
// Why what is written to the data folder will not outlive this run, once that is known (in the
// browser: its storage was refused, or is full); empty while it will. On the desktop a write that
// succeeded is on disk, so this stays empty.
std::string DataFolderPersistenceProblem();
// Told once, on the main thread, when such a problem is found; a later call replaces the listener.
void OnDataFolderPersistenceProblem(std::function<void(const std::string&)> listener);

}  // namespace tt
