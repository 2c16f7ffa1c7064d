#pragma once
// The home scene "2_Idle" behind the main screen: the player's room and the home character, who
// plays his idle animations and turns to the other one when the main screen asks.
#include <string>

#include "engine/assets/asset_handle.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tt {

class Scene;
class EventParam;
class RoomDecorManager;

class HomeCharacter : public Component {
 public:
  static constexpr const char* kKey = "home/character";
  // Height of the character on screen, in world units (the room is 19.2 high).
  float height = 6.8f;
  // Where his feet stand.
  float floorY = -5.2f;
  // Loops of "home1" before a turn of "home2".
  int loopsBeforeSwitch = 3;

  // The animation playing now ("home1", "home2"), empty before the character has loaded.
  const std::string& current() const { return _current; }
  bool loaded() const { return _ready; }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Setup(GameObject* instance);
  void PlayIdle(const std::string& name);
  void OnChangeHomeAnim(const EventParam& data);
  WeakRef<RoomDecorManager> _room;  // drives the idles when he stands in the room

  AssetHandle _handle;
  bool _ready = false;
  bool _failed = false;
  std::string _current;
  int _loops = 0;
};

// Starts one of the two home tracks on the game's music player when the room comes in.
class HomeMusic : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Start() override;
};

// Fills "2_Idle": camera, room backdrop, home character and the home music.
void BuildIdleScene(Scene& scene);

}  // namespace tt
