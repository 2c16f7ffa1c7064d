#pragma once
// Output for machines without a sound card (and headless runs): the mixer advances by the game's
// unscaled frame time and nothing is heard.
#include "engine/audio/audio_backend.h"

namespace tt {

class SilentBackend final : public AudioBackend {
 public:
  std::string_view name() const override { return "silent"; }
  bool silent() const override { return true; }
  void Update(double unscaledDeltaTime) override;

 private:
  double _pendingFrames = 0;  // the fraction of a frame carried to the next update
};

}  // namespace tt
