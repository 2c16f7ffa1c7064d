#pragma once
// Outcome of a file or download operation, reported once to the caller's result callback.
#include <array>
#include <string_view>

#include "game/util/enum_names.h"

namespace tt {

enum class FileStatus { Fail = -1, Download = 0, Success = 1, TimeOut = 2, NoInternet = 3, NotFound = 4, Exception = 5 };

template <>
struct EnumNames<FileStatus> {
  static constexpr std::string_view typeName = "FileStatus";
  static constexpr std::array<EnumEntry<FileStatus>, 7> entries{{
      {FileStatus::Fail, "Fail"},
      {FileStatus::Download, "Download"},
      {FileStatus::Success, "Success"},
      {FileStatus::TimeOut, "TimeOut"},
      {FileStatus::NoInternet, "NoInternet"},
      {FileStatus::NotFound, "NotFound"},
      {FileStatus::Exception, "Exception"},
  }};
};

}  // namespace tt
