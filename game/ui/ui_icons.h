#pragma once
// The toast and popup icons, drawn once per run into small textures: a glossy coloured disc with a
// white symbol. Made in code, so no picture files are needed.
#include <memory>

namespace tt {

class Sprite;

struct UIIcons {
  static std::shared_ptr<Sprite> Notification();  // "i" on blue
  static std::shared_ptr<Sprite> Error();         // "!" on red
  static std::shared_ptr<Sprite> Unlock();        // a tick on green
  static std::shared_ptr<Sprite> Loading();       // a three-quarter ring on purple (spun while shown)
  static std::shared_ptr<Sprite> Tip();           // a star on amber
  static constexpr int kSize = 128;               // pixels
};

}  // namespace tt
