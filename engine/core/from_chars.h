#pragma once
// std::from_chars and std::to_chars for every number type. Where the C++ library handles only
// integers (libc++ 13 in the browser build), decimals go through strtod and printf with the same
// rules: no leading space, no '+', no hexadecimal, a value out of range is an error, and the text
// written is the shortest that reads back as the same value.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace tt {

// The strtod path itself, built everywhere so the desktop's tests check it against std::from_chars.
template <class T>
std::from_chars_result FromCharsByStrtod(const char* first, const char* last, T& value) {
  static_assert(std::is_floating_point_v<T>);
  const std::string text(first, last);
  if (text.empty() || text[0] == '+' || text[0] == ' ' || (text[0] >= '\t' && text[0] <= '\r') ||
      text.find_first_of("xX") != std::string::npos)
    return {first, std::errc::invalid_argument};
  errno = 0;
  char* end = nullptr;
  const long double parsed = std::strtold(text.c_str(), &end);
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* ptr = first + (end - text.c_str());
  const T narrowed = static_cast<T>(parsed);
  // A finite text whose value the type cannot hold (too large, or too small to be told from 0).
  const bool lost = std::isfinite(parsed) && parsed != 0 && (!std::isfinite(narrowed) || narrowed == 0);
  if (errno == ERANGE || lost) return {ptr, std::errc::result_out_of_range};
  value = narrowed;
  return {ptr, std::errc()};
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value);
#else
  if constexpr (std::is_integral_v<T>) return std::from_chars(first, last, value);
  else return FromCharsByStrtod(first, last, value);
#endif
}

inline std::string ShortestTextByPrintf(double value) {
  char buf[64];
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  return buf;
}

// The shortest text that reads back as the same double.
inline std::string ShortestText(double value) {
#if defined(__cpp_lib_to_chars)
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
#else
  return ShortestTextByPrintf(value);
#endif
}

}  // namespace tt
