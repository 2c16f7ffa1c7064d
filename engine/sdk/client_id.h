#pragma once
// This install's anonymous client id: random, made on first use and kept in the data folder, so
// the collectors can tell one install's events from another's without knowing who plays.
#include <string>

namespace tt {

struct ClientId {
  static std::string Get();
  // A fresh random id (32 hex digits).
  static std::string Make();
};

}  // namespace tt
