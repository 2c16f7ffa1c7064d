/*
 * Derives a display name or an identifier from the file part of a path or URL. Both public methods
 * take the stem from StemOf and return "" when it finds none; GetIdByPath then rewrites separators
 * before the final trim. The helpers work on their own strings, so no state is kept between calls.
 */
#include "game/util/file_utils.h"

#include <cctype>

namespace tt {

namespace {

std::string Trim(std::string s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Builds the result in one left-to-right pass, so replaced text is never searched again. from must
// not be empty: an empty match would leave start where it was and the loop would not end.
void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, start)) {
    out.append(s, start, p - start);
    out.append(to);
    start = p + from.size();
  }
  out.append(s, start, std::string::npos);
  s = std::move(out);
}

// The segment before the first "." of the last "/" segment, untrimmed; nullopt-like "" when none.
bool StemOf(std::string_view pathOrUrl, std::string& out) {
  if (pathOrUrl.empty()) return false;
  const size_t slash = pathOrUrl.rfind('/');
  std::string_view last = slash == std::string_view::npos ? pathOrUrl : pathOrUrl.substr(slash + 1);
  // The first dot ends the stem, so "a/b/v1.2.mp3" gives "v1".
  const size_t dot = last.find('.');
  if (dot == std::string_view::npos) return false;
  out = std::string(last.substr(0, dot));
  return true;
}

}  // namespace

std::string FileUtils::GetNameByPath(std::string_view pathOrUrl) {
  std::string stem;
  if (!StemOf(pathOrUrl, stem)) return "";
  return Trim(stem);
}

std::string FileUtils::GetIdByPath(std::string_view pathOrUrl) {
  std::string stem;
  if (!StemOf(pathOrUrl, stem)) return "";
  // The three-character separator goes first, so "A - B-C" becomes "A_B_C"; replacing "-" and " "
  // first would give "A___B_C".
  ReplaceAll(stem, " - ", "_");
  ReplaceAll(stem, "-", "_");
  ReplaceAll(stem, " ", "_");
  return Trim(stem);
}

}  // namespace tt
