#pragma once
// The one error levelgen reports: which file, which element of it (a path such as
// "steps[1]/sai[2]"), and what is wrong, printed as "file: element: reason".
#include <stdexcept>
#include <string>

namespace tt {

class LevelGenError : public std::runtime_error {
 public:
  LevelGenError(std::string file, std::string element, std::string reason)
      : std::runtime_error(file + ": " + (element.empty() ? std::string() : element + ": ") + reason),
        _file(std::move(file)), _element(std::move(element)), _reason(std::move(reason)) {}
  const std::string& file() const { return _file; }
  const std::string& element() const { return _element; }
  const std::string& reason() const { return _reason; }

 private:
  std::string _file, _element, _reason;
};

}  // namespace tt
