#pragma once
// The drag level: the player drags one object either far enough from where it starts
// (ToAnyWhere) or onto a target (ToIdentifyPos). A press on the draggable's collider lets it
// follow the finger; the release decides: far enough (or close enough to the target) wins,
// otherwise the object snaps back and the player tries again.
//
// Distances are in the level object's local units, as the level content writes them; positions
// are compared as local positions under the level object.
#include <string>

#include "engine/core/object.h"
#include "engine/core/math.h"
#include "game/bus/game_state.h"
#include "game/levels/dop_level_base.h"

namespace tt {

class DragTranslate;
class EventParam;
class FingerSelectable;
class GameObject;
class SelectByFinger;
struct Finger;

enum class DragType : int { ToAnyWhere = 0, ToIdentifyPos = 1 };

class DOPDragLevel : public DOPLevelBase {
 public:
  DragType dragType = DragType::ToAnyWhere;
  WeakRef<DragTranslate> drag;
  WeakRef<SelectByFinger> selection;
  WeakRef<FingerSelectable> selectable;
  Vec2 rootObjectToDragPos;
  float distanceFromRootToPassLevel = 2;
  float distanceToTargetToPassLevel = 2;
  WeakRef<GameObject> objectToDragRdr;  // the draggable object
  WeakRef<Transform> targetTf;
  std::string hideID = "HideDragObject";
  // Child names resolved when the level starts (content names them).
  std::string objectToDragName, targetName;

  // Whether a release with the draggable at local position pos passes the level.
  bool Passes(Vec2 pos) const;
  GameObject* Draggable() const { return objectToDragRdr.get(); }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void ShowPrologue() override;
  void OnPrologueDone() override;
  void ShowWinGame() override;

 private:
  void ResolveParts();
  void SetDragEnabled(bool on);
  void OnFingerUp(const Finger& finger);
  void OnStateChanged(GameState current);
  void DragSucceeded();

  SubscriptionId _stateSubscription = 0;
  bool _targetMissing = false;
};

}  // namespace tt
