#pragma once
// Sound effects by name: the packed folder "Sounds" is indexed once at boot, a name missing from
// the index is loaded on first use, and each effect plays at one volume on a short-lived player
// object that goes away once the effect has played. The newest live player is the one the static
// operations address (the one before it again once it goes); it also plays the UI library's
// sounds (UISound).
//
// The sound switch is the stored setting "BtnSound" (1 = off), written by the settings toggle of
// that name, which also posts OnSoundChange: switched off, nothing plays.
//
//   SoundManager::Play("sfx_click");
//   co_await SoundManager::DOLoadAllSounds("");   // the boot's index, loaded off the main thread
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/sequence.h"

namespace tt {

class EventParam;
class SoundObj;
class Transform;

class SoundManager : public Component {
 public:
  bool loadAllSoundsAtStart = true;
  std::string soundPath = "Sounds";
  std::string soundIntro = "sfx_intro";
  float soundVolume = 0.65f;
  int soundObjTempList = 10;
  WeakRef<Transform> parrentTransform;  // the player's own transform when not set

  // ---- class-wide state (it only grows)
  static SoundManager* instance();
  static const std::map<std::string, AudioClipPtr>& allSounds();
  static std::vector<SoundObj*> soundObjList();
  // "[SoundManager] " with a player, else empty; prefixes the warnings.
  static std::string TAG();
  // The sound switch is on (stored "BtnSound" is not 1).
  static bool IsOn();

  // Indexes every audio resource directly in path (soundPath when empty); the first clip of a name
  // wins. Loads on the calling thread.
  static void LoadAllSounds(const std::string& path = "");
  // The same, with the files decoded off the main thread; ends when the index holds them.
  static Sequence DOLoadAllSounds(std::string path = "");
  // Plays an effect by name; nothing when the switch is off or the name is unknown (warned).
  static void Play(const std::string& fileName);
  static void UIPlay(const std::string& fileName) { Play(fileName); }
  // The switch turned: on plays "sfx_click".
  static void ToggleSound(bool isOn);
  static void PlayTemp(const AudioClipPtr& clip, bool setPos = false, Vec3 pos = {});
  static void PlayClipAt(const AudioClipPtr& clip, bool setPos = false, Vec3 pos = {});
  // Fills the pool of reusable player objects.
  static void InitSoundObjTempList();
  // Plays every indexed effect once, one after another (a listening aid).
  static void TestComboSound();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static void Index(const std::string& name, AudioClipPtr clip);
  Transform* Parent() const;
  void OnSoundChange(const EventParam& p);
  Sequence DOTestCombo();
};

}  // namespace tt
