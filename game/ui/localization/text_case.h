#pragma once
// Upper- and lower-casing of UI text in UTF-8. Covers the alphabets our languages use (Latin with
// its accents, Vietnamese, Cyrillic, Greek); CJK and everything else pass through unchanged, and
// rich-text tags (<size=40>, <color=#fff>) are left as they are so they keep working.
#include <string>
#include <string_view>

namespace tt {

std::string ToUpperText(std::string_view text);
std::string ToLowerText(std::string_view text);

}  // namespace tt
