#pragma once
// A player object for one effect at a time: pooled ones stay and are reused, temporary ones
// destroy themselves once their effect has finished playing.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace tt {

class AudioSource;
class Transform;

class SoundObj : public Component {
 public:
  // A new object under parent with its own source (no play on awake).
  static SoundObj* Create(const std::string& name, Transform* parent, bool temporary);

  WeakRef<AudioSource> audioSource;
  bool temporary = false;

  AudioSource* source() const { return audioSource.get(); }
  // Plays clip once at volume, from the start.
  void PlayOnce(const AudioClipPtr& clip, float volume);
  bool isPlaying() const;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Update() override;

 private:
  bool _played = false;
};

}  // namespace tt
