/*
 * Runs a level that is solved by dragging one object. OnEnable finds or adds the parts, stores the
 * start position and leaves dragging off; a press on a collider in Update turns it on, and
 * OnFingerUp judges the drop with Passes. A good drop goes to DragSucceeded, a bad one puts the
 * object back and turns dragging off until the next press. isReadyToInteract gates both the press
 * and the release.
 */
#include "game/levels/dop_drag_level.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "engine/input/gestures.h"
#include "engine/input/input.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/user_data.h"
#include "game/levels/level_manager.h"

namespace tt {
namespace {

Vec2 LocalXY(const Transform* t) { return t->localPosition().xy(); }

const Camera* LevelCamera() {
  if (const Camera* cam = LevelManager::GameCam()) return cam;
  return Camera::main();
}

}  // namespace

bool DOPDragLevel::Passes(Vec2 pos) const {
  // There are two rules: near enough to the target, or far enough from the start. With a start of
  // (0, 0) and distanceFromRootToPassLevel at 2, a drop at (3, 0) passes and one at (1, 0) does
  // not. A distance equal to the limit passes under both.
  if (dragType == DragType::ToIdentifyPos && !_targetMissing) {
    const Transform* target = targetTf.get();
    // Local positions are compared, so the object and its target must share a parent space.
    return target && Vec2::Distance(LocalXY(target), pos) <= distanceToTargetToPassLevel;
  }
  return Vec2::Distance(rootObjectToDragPos, pos) >= distanceFromRootToPassLevel;
}

void DOPDragLevel::ResolveParts() {
  // Parts already assigned are kept; a name is searched for where the reference is empty.
  if (!objectToDragRdr && !objectToDragName.empty())
    if (Transform* t = transform()->Find(objectToDragName)) objectToDragRdr = t->gameObject();
  if (!targetTf && !targetName.empty()) targetTf = transform()->Find(targetName);
  _targetMissing = dragType == DragType::ToIdentifyPos && !targetTf;
  // Without its target the level is still playable: it counts as a drag far enough away.
  if (_targetMissing) ReportFault("drag target '" + targetName + "' not found; judged as a drag anywhere");
  GameObject* obj = Draggable();
  if (!obj) {
    ReportFault("draggable object '" + objectToDragName + "' not found");
    return;
  }
  const Camera* cam = LevelCamera();
  // A component already on the object is kept with its settings.
  if (!selectable) selectable = obj->GetComponent<FingerSelectable>() ? obj->GetComponent<FingerSelectable>()
                                                                       : obj->AddComponent<FingerSelectable>();
  if (!selection) selection = obj->GetComponent<SelectByFinger>() ? obj->GetComponent<SelectByFinger>()
                                                                   : obj->AddComponent<SelectByFinger>();
  if (!drag) drag = obj->GetComponent<DragTranslate>() ? obj->GetComponent<DragTranslate>()
                                                       : obj->AddComponent<DragTranslate>();
  // Set outside the checks above, so reused components also get the current camera.
  selection->camera = cam;
  drag->camera = cam;
}

void DOPDragLevel::SetDragEnabled(bool on) {
  // The selectable first, so the selection made on enabling finds it.
  if (FingerSelectable* s = selectable.get()) s->SetEnabled(on);
  if (SelectByFinger* s = selection.get()) s->SetEnabled(on);
  if (DragTranslate* d = drag.get()) d->SetEnabled(on);
}

void DOPDragLevel::OnEnable() {
  // Parts come first, as the steps below need the draggable and its components. The start position
  // is read after the base class has run, and dragging then waits for a press.
  ResolveParts();
  DOPLevelBase::OnEnable();
  if (GameObject* obj = Draggable()) rootObjectToDragPos = LocalXY(obj->transform());
  SetDragEnabled(false);
  TouchGestures::OnFingerUp().Subscribe(this, [this](const Finger& f) { OnFingerUp(f); });
  _stateSubscription = GameStateManager::OnStateChanged().Subscribe(
      this, [this](GameState current, GameState, const EventParam&) { OnStateChanged(current); });
}

void DOPDragLevel::OnDisable() {
  TouchGestures::OnFingerUp().UnsubscribeAll(this);
  GameStateManager::OnStateChanged().Unsubscribe(_stateSubscription);
  _stateSubscription = 0;
  DOPLevelBase::OnDisable();
}

void DOPDragLevel::ShowPrologue() { DOPLevelBase::ShowPrologue(); }
void DOPDragLevel::OnPrologueDone() { DOPLevelBase::OnPrologueDone(); }
void DOPDragLevel::ShowWinGame() { DOPLevelBase::ShowWinGame(); }

void DOPDragLevel::Update() {
  if (!isReadyToInteract || !Input::GetMouseButtonDown(0)) return;
  const Camera* cam = LevelCamera();
  if (!cam) return;
  const Vec2 world = cam->ScreenToWorldPoint(Input::mousePosition()).xy();
  if (Collider2D* hit = Physics2D::OverlapPoint(world)) {
    Log::Info("Hit: " + hit->name());
    SetDragEnabled(true);
  }
}

void DOPDragLevel::OnFingerUp(const Finger& finger) {
  Log::Info("On Finger Up");
  if (!isReadyToInteract) return;
  GameObject* obj = Draggable();
  if (!obj) return;
  // Another finger still holds the object: the drag is not over yet.
  if (FingerSelectable* s = selectable.get())
    for (int f : s->selectingFingers())
      if (f != finger.index) return;
  Transform* t = obj->transform();
  if (Passes(LocalXY(t))) {
    DragSucceeded();
    return;
  }
  // Back to the stored start; z becomes 0, as the start holds just x and y.
  t->SetLocalPosition(Vec3(rootObjectToDragPos.x, rootObjectToDragPos.y, 0));
  SetDragEnabled(false);
}

void DOPDragLevel::DragSucceeded() {
  // Cleared first, so further presses and releases return early and the win is not shown twice.
  isReadyToInteract = false;
  SetDragEnabled(false);
  if (GameObject* obj = Draggable()) obj->SetActive(false);
  ShowWinGame();
  UserData* u = DataManager::UserData();
  // The first success with this user data saves and posts the event; later ones skip both, as does
  // a level without user data.
  if (u && !u->isDopDragTutShowed) {
    u->isDopDragTutShowed = true;
    // Saved now: the hint must not come back if the game is closed before the next save.
    DataManager::Save(false);
    PostEvent(this, EventID::OnDOPDragTutDone);
  }
}

void DOPDragLevel::OnStateChanged(GameState current) {
  // Tweens under hideID must not run on once the level is complete; other states leave them alone.
  if (current == GameState::Complete) Tweens::Kill(hideID);
}

}  // namespace tt
