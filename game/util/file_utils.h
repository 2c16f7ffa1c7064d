#pragma once
// Names of content files derived from their paths or addresses.
#include <string>
#include <string_view>

namespace tt {

struct FileUtils {
  // "a/b/Song Name.mp3" → "Song Name": the last "/" segment before its first "."; "" when the
  // input is empty or the segment has no ".".
  static std::string GetNameByPath(std::string_view pathOrUrl);
  // The same name as an identifier: " - ", "-" and " " become "_".
  static std::string GetIdByPath(std::string_view pathOrUrl);
};

}  // namespace tt
