#include "game/audio/sound_obj.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"

namespace tt {

SoundObj* SoundObj::Create(const std::string& name, Transform* parent, bool temporary) {
  GameObject* go = GameObject::Create(name, parent);
  auto* src = go->AddComponent<AudioSource>();
  src->SetPlayOnAwake(false);
  auto* obj = go->AddComponent<SoundObj>();
  obj->audioSource = src;
  obj->temporary = temporary;
  return obj;
}

void SoundObj::PlayOnce(const AudioClipPtr& clip, float volume) {
  AudioSource* src = source();
  if (!src || !clip) return;
  // The main clip rather than a one-shot: the source then says when the effect has ended.
  src->SetClip(clip);
  src->SetLoop(false);
  src->SetVolume(volume);
  src->SetPitch(1);
  src->SetTime(0);
  src->Play();
  _played = true;
}

bool SoundObj::isPlaying() const {
  AudioSource* src = source();
  return src && (src->isPlaying() || src->isPaused());
}

void SoundObj::Update() {
  // Measured by the playback itself, so a paused listener keeps the effect until it resumes.
  if (temporary && _played && !isPlaying()) GameObject::Destroy(gameObject());
}

}  // namespace tt
