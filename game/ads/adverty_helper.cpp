/*
 * Keeps one helper alive per App together with a shared switch for hiding in-game ads, and passes
 * each change of the toggle on as an event that removes the ad surfaces subscribed to it. Awake
 * claims the instance and wires the toggle; Start then runs the init sequence if autoInit is on.
 * The shared state sits in the App's statics, so the static getters answer even with no helper
 * present.
 */
#include "game/ads/adverty_helper.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/toggle.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/game_config.h"

namespace tt {

namespace {

struct AdvertyStatics {
  WeakRef<AdvertyHelper> instance;
  bool isInit = false;
  bool isHideAdInGame = false;
  Event<bool> onHideAdInGameChanged;
};

AdvertyStatics& A() { return App::Current().Statics<AdvertyStatics>(); }

}  // namespace

AdvertyHelper* AdvertyHelper::instance() { return A().instance.get(); }
bool AdvertyHelper::IsInit() { return A().isInit; }
bool AdvertyHelper::IsHideAdInGame() { return A().isHideAdInGame; }
Event<bool>& AdvertyHelper::OnHideAdInGameChanged() { return A().onHideAdInGameChanged; }

void AdvertyHelper::Awake() {
  auto& a = A();
  // A second helper destroys its own object and leaves the first one registered.
  if (a.instance && a.instance.get() != this) {
    GameObject::Destroy(gameObject());
    return;
  }
  a.instance = this;
  GameObject::DontDestroyOnLoad(gameObject());
  try {
    if (auto* t = hideAdInGameToggle.get()) {
      // The toggle takes the stored value before the listener exists, so this assignment cannot
      // reach the handler below; the event is therefore raised by hand.
      t->SetIsOn(a.isHideAdInGame);
      a.onHideAdInGameChanged.Raise(a.isHideAdInGame);
      t->onValueChanged.AddListener(this, [](bool on) {
        A().isHideAdInGame = on;
        A().onHideAdInGameChanged.Raise(on);
      });
    }
  } catch (const std::exception& e) {
    Log::Error(std::string(TAG) + "Exception: " + e.what());
  }
}

void AdvertyHelper::Start() {
  if (autoInit) StartSequence(DOInit());
}

void AdvertyHelper::OnDestroy() {
  // A duplicate rejected by Awake also ends up here, and the comparison keeps it from clearing the
  // survivor's registration.
  if (A().instance.raw() == this) A().instance = nullptr;
}

Sequence AdvertyHelper::DOInit() {
  AdvertyHelper* self = instance();
  if (!self || A().isInit) co_return;
  // With autoInit off there is no wait, and the sequence goes on with whatever is loaded.
  if (self->autoInit)
    co_await WaitUntil{[] { return DataManager::UserData() != nullptr && GameStateManager::instance() != nullptr; }};
  auto* config = DataManager::GameConfig();
  // A null config counts as in-play ads being enabled.
  if (!config || config->adUseInPlay) {
    GameStateManager::OnStateChanged().Subscribe(instance(), [](GameState current, GameState, const EventParam&) {
      if (current == GameState::Ready || current == GameState::Idle) Log::Debug(std::string(TAG) + "state " + EnumName(current));
    });
  }
  A().isInit = true;
}

void AdvertyHelper::UpdateCamera(Camera2D*) {}

void AdvertyGO::Awake() {
  _sub = AdvertyHelper::OnHideAdInGameChanged().Subscribe(this, [this](bool) { GameObject::Destroy(gameObject()); });
}

void AdvertyGO::OnEnable() { GameObject::Destroy(gameObject()); }

// The event lives in the App's statics and outlasts the surface, whose handler captures this.
void AdvertyGO::OnDestroy() { AdvertyHelper::OnHideAdInGameChanged().Unsubscribe(_sub); }

Sequence ATTHelper::DOCheckATT() { co_await WaitFrame{}; }

}  // namespace tt
