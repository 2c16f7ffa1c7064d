#pragma once
// Outcome of a file or download operation, reported once to the caller's result callback.
#include <string_view>

namespace tt {

enum class FileStatus { Fail = -1, Download = 0, Success = 1, TimeOut = 2, NoInternet = 3, NotFound = 4, Exception = 5 };

// The status's name, as error messages show it ("TimeOut").
constexpr std::string_view FileStatusName(FileStatus s) {
  switch (s) {
    case FileStatus::Fail: return "Fail";
    case FileStatus::Download: return "Download";
    case FileStatus::Success: return "Success";
    case FileStatus::TimeOut: return "TimeOut";
    case FileStatus::NoInternet: return "NoInternet";
    case FileStatus::NotFound: return "NotFound";
    case FileStatus::Exception: return "Exception";
  }
  return "Fail";
}

}  // namespace tt
