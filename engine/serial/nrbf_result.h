#pragma once
// Outcome of reading or writing a stream: the value, or an error with the byte offset it concerns.
#include <cstddef>
#include <string>
#include <utility>
#include <variant>

namespace tt {

struct NrbfError {
  size_t offset = 0;
  std::string message;

  // "offset 123: message", ready for a log line.
  std::string ToString() const { return "offset " + std::to_string(offset) + ": " + message; }
};

template <class T>
class NrbfResult {
 public:
  NrbfResult(T value) : _v(std::move(value)) {}
  NrbfResult(NrbfError error) : _v(std::move(error)) {}

  bool ok() const { return _v.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(_v); }
  const T& value() const { return std::get<0>(_v); }
  const NrbfError& error() const { return std::get<1>(_v); }

 private:
  std::variant<T, NrbfError> _v;
};

}  // namespace tt
