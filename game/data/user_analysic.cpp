/*
 * Keeps the analytics fields of the player record that need more than a plain setter. The test
 * group and the source ignore empty input, and the group, once set, stays. The gift flags live in
 * one string that is split and parsed on each read and rebuilt whole on each write. User
 * properties go out through the current DataHooks.
 */
#include "game/data/user_analysic.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <optional>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/data/data_hooks.h"

namespace tt {

namespace {

// Gives one part more than there are separators, so an empty string yields one empty part.
std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t p = s.find(sep); p != std::string::npos; p = s.find(sep, start)) {
    parts.push_back(s.substr(start, p - start));
    start = p + 1;
  }
  parts.push_back(s.substr(start));
  return parts;
}

// .NET's bool.Parse: "True"/"False" in any case, surrounding blanks allowed.
std::optional<bool> ParseBool(std::string s) {
  s.erase(0, s.find_first_not_of(" \t"));
  // For a blank-only string npos + 1 wraps to 0, which is a valid position in the string just
  // emptied above.
  s.erase(s.find_last_not_of(" \t") + 1);
  // The unsigned char parameter matters: std::tolower is undefined for negative char values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (s == "true") return true;
  if (s == "false") return false;
  return std::nullopt;
}

}  // namespace

std::string UserAnalysic::ABTesting() {
  if (IsNullOrEmpty(abTesting)) {
    static const char* kGroups[] = {"A", "B", "C"};
    abTesting = kGroups[Random::Range(0, 3)];
  }
  return *abTesting;
}

void UserAnalysic::SetABTesting(const std::string& v) {
  if (!v.empty() && IsNullOrEmpty(abTesting)) abTesting = v;
}

void UserAnalysic::SetSource(const std::string& v) {
  if (!v.empty() && source != v) source = v;
}

bool UserAnalysic::GetLuckyWheelOpenedGiftState(int index) const {
  if (IsNullOrEmpty(isGiftOpenedString)) return false;
  index = std::clamp(index, 0, 2);
  const auto parts = Split(*isGiftOpenedString, '_');
  // A short text reads as unopened: "True_False" has no part for index 2.
  if (size_t(index) >= parts.size()) return false;
  return ParseBool(parts[size_t(index)]).value_or(false);
}

void UserAnalysic::SetLuckyWheelOpenedGiftState(int index, bool value) {
  index = std::clamp(index, 0, 2);
  bool flags[3] = {false, false, false};
  if (!IsNullOrEmpty(isGiftOpenedString)) {
    // Missing or unreadable parts stay false, so "True" with index 2 set to true becomes
    // "True_False_True".
    const auto parts = Split(*isGiftOpenedString, '_');
    for (size_t i = 0; i < 3 && i < parts.size(); ++i)
      if (auto b = ParseBool(parts[i])) flags[i] = *b;
  }
  flags[index] = value;
  auto word = [](bool b) { return b ? std::string("True") : std::string("False"); };
  isGiftOpenedString = word(flags[0]) + "_" + word(flags[1]) + "_" + word(flags[2]);
}

void UserAnalysic::SetUserProperty(const std::string& title, const std::string& value) {
  try {
    std::string lower = title;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    DataHooks::Current().SetUserProperty(lower, value);
  } catch (const std::exception& e) {
    Log::Error(std::string("[UserData] SetUserProperty: ") + e.what());
  }
}

}  // namespace tt
