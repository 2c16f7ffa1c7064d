#pragma once
// A folder that names from outside cannot leave: every part of a name is opened relative to the
// folder above it with no-follow flags, so a symbolic link planted anywhere beneath (or in the
// folder's own place) is refused instead of followed. Downloads and their caches live in one.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/download_sink.h"

namespace tt {

class ConfinedFolder {
 public:
  // root's parent is trusted (the data folder); root itself and everything beneath are not.
  explicit ConfinedFolder(std::filesystem::path root) : _root(std::move(root)) {}
  const std::filesystem::path& root() const { return _root; }

  // Whether name is relative, without "..", "." or empty parts; the reason when it is not.
  static bool IsSafeName(const std::filesystem::path& name, std::string* why = nullptr);

  // A regular file (not a link, not a folder) is at name.
  bool Exists(const std::filesystem::path& name) const;
  bool Read(const std::filesystem::path& name, uint64_t limit, std::vector<uint8_t>& out, std::string* why = nullptr) const;
  // Removes the file at name; true when none is left.
  bool Remove(const std::filesystem::path& name) const;

  // A file being written: a temporary of its own beside name, renamed over name by Commit.
  class Pending : public DownloadSink {
   public:
    ~Pending() override;
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    bool Write(const void* data, size_t size) override;
    // Flushes and renames the temporary to its name; the temporary is gone either way.
    bool Commit(std::string* why = nullptr) override;
    void Discard() override;

   private:
    friend class ConfinedFolder;
    Pending() = default;
    int _dir = -1;
    int _fd = -1;
    std::string _temp;
    std::string _name;
  };
  // Folders on the way are made as needed.
  std::unique_ptr<Pending> Create(const std::filesystem::path& name, std::string* why = nullptr) const;

 private:
  // The folder holding name's last part, opened part by part without following links; -1 when
  // it is missing (and not made) or refused.
  int OpenParent(const std::filesystem::path& name, bool create, std::string* why) const;

  std::filesystem::path _root;
};

}  // namespace tt
