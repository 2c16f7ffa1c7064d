#pragma once
// Whether the machine has a network beyond itself: an interface other than loopback that is up and
// has an address. Tests and the command line may set the answer.
#include <optional>

namespace tt {

struct NetworkReachability {
  static bool IsConnected();
  // Overrides the answer for the running App; nullopt asks the system again.
  static void SetOverride(std::optional<bool> connected);
};

}  // namespace tt
