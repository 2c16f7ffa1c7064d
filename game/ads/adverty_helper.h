#pragma once
// The switchboard for in-level ad surfaces. No surface is served: every marked surface removes
// itself; the helper keeps the player's switch for hiding in-game ads and waits for the game.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/sequence.h"

namespace tt {

class Toggle;
class Camera2D;

class AdvertyHelper : public Component {
 public:
  static constexpr const char* TAG = "[ADVERTY] ";

  bool autoInit = true;
  std::string androidKey;
  std::string iphoneKey;
  bool isLazyLoadAllowed = true;
  WeakRef<Toggle> hideAdInGameToggle;

  static AdvertyHelper* instance();
  static bool IsInit();
  static bool IsHideAdInGame();
  static Event<bool>& OnHideAdInGameChanged();

  static Sequence DOInit();
  static void UpdateCamera(Camera2D* camera);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

// Marks a surface in a level where an in-game ad could go; it removes itself.
class AdvertyGO : public Component {
 public:
  bool destroyIfDontUse = true;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  SubscriptionId _sub = 0;
};

// The tracking-consent step the ads start-up waits for: nothing to ask here, it ends after a frame.
struct ATTHelper {
  static Sequence DOCheckATT();
};

}  // namespace tt
