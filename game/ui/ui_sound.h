#pragma once
// Where the UI library's sounds go (toasts, counters). The game's sound-effect player installs
// itself here; without one a sound is only noted in the log.
#include <functional>
#include <string>

namespace tt {

struct UISound {
  using Player = std::function<void(const std::string& name)>;
  static void Play(const std::string& name);
  static void SetPlayer(Player player);
  static bool hasPlayer();
};

}  // namespace tt
