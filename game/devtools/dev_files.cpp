/*
 * Checks that a name is a single plain file name, then writes the data through ConfinedFolder,
 * committing it once the whole write has succeeded.
 */
#include "game/devtools/dev_files.h"

#include <system_error>

#include "game/util/file_confined_folder.h"

namespace tt {

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and pass for control characters.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '/' || c == '\\') return false;
  return ConfinedFolder::IsSafeName(name);
}

bool WriteDevFile(const std::filesystem::path& folder, const std::string& name, const void* data, size_t size,
                  std::string* why) {
  if (!IsPlainFileName(name)) {
    if (why) *why = "not a plain file name: '" + name + "'";
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  ConfinedFolder dir(folder);
  auto file = dir.Create(name, why);
  if (!file) return false;
  if (!file->Write(data, size)) {
    if (why) *why = "could not write " + name;
    // A partly written file is dropped rather than committed.
    file->Discard();
    return false;
  }
  return file->Commit(why);
}

}  // namespace tt
