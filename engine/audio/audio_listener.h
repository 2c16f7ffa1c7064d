#pragma once
// The master listener: one volume (and pause) over every source, backed by the running audio
// system. Without one the volume reads 1 and changes are ignored.

namespace tt {

struct AudioListener {
  static float volume();
  static void SetVolume(float volume);  // clamped to 0..1
  static bool pause();
  static void SetPause(bool paused);
};

}  // namespace tt
