#pragma once
// Reads skeletons from our JSON format (docs/skeleton-format.md). A malformed file is refused with
// a SkeletonLoadError naming the file, the element (a path such as
// "animations/prologue_1/bones/arm_l/rotate[2]") and the reason.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/skeleton/skeleton_data.h"

namespace tt {

class SkeletonLoadError : public std::runtime_error {
 public:
  SkeletonLoadError(std::string file, std::string element, std::string reason);
  const std::string& file() const { return _file; }
  const std::string& element() const { return _element; }
  const std::string& reason() const { return _reason; }

 private:
  std::string _file, _element, _reason;
};

class SkeletonJson {
 public:
  // Throws SkeletonLoadError, also when the file cannot be read.
  static std::shared_ptr<SkeletonData> ReadFile(const std::string& path);
  // fileName only labels messages.
  static std::shared_ptr<SkeletonData> ReadString(std::string_view text, const std::string& fileName);
};

}  // namespace tt
