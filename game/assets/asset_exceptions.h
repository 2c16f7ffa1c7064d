#pragma once
// What the asset manager throws: a reference whose key names nothing, a loaded result that is not
// the component asked for, an instantiation that made nothing.
#include <stdexcept>
#include <string>

namespace tt {

class InvalidKeyException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ConversionException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class NullReferenceException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tt
