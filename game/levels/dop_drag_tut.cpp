/*
 * Hides the hand when enabled, then waits for the start event, which shows it and begins a
 * repeating slide. The done event deactivates the whole object, and disabling removes the
 * listeners and stops the slide. A player whose data already marks the hint as shown, or who has
 * no user data, gets neither listeners nor hand.
 */
#include "game/levels/dop_drag_tut.h"

#include "engine/core/game_object.h"
#include "engine/core/sequence.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "engine/render/sprite_renderer.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/data/data_manager.h"
#include "game/data/user_data.h"

namespace tt {

SpriteRenderer* DOPDragTut::Renderer() const {
  if (SpriteRenderer* r = spriteRenderer.get()) return r;
  return gameObject() ? GetComponent<SpriteRenderer>() : nullptr;
}

void DOPDragTut::OnEnable() {
  if (SpriteRenderer* r = Renderer()) r->SetEnabled(false);
  const UserData* u = DataManager::UserData();
  if (!u || u->isDopDragTutShowed) {
    gameObject()->SetActive(false);
    return;
  }
  RegisterListener(this, EventID::OnDOPDragTutStart, Callback::Of(this, &DOPDragTut::OnTutStart));
  RegisterListener(this, EventID::OnDOPDragTutDone, Callback::Of(this, &DOPDragTut::OnTutDone));
}

void DOPDragTut::OnDisable() {
  RemoveListener(this, EventID::OnDOPDragTutStart, Callback::Of(this, &DOPDragTut::OnTutStart));
  RemoveListener(this, EventID::OnDOPDragTutDone, Callback::Of(this, &DOPDragTut::OnTutDone));
  Tweens::Kill(transform());
  _running = false;
}

void DOPDragTut::OnTutStart(const EventParam&) {
  // The flag can be set between enabling and the start (another level's drag); then no hint.
  const UserData* u = DataManager::UserData();
  if (!u || u->isDopDragTutShowed || _running) return;
  if (SpriteRenderer* r = Renderer()) r->SetEnabled(true);
  _running = true;
  StartSequence(Loop());
}

void DOPDragTut::OnTutDone(const EventParam&) { gameObject()->SetActive(false); }

// The slide to x -2.5 takes 1 s of each 1.5 s pass, so the hand rests for 0.5 s before x jumps to
// 2. The first pass starts from wherever the object was placed.
Sequence DOPDragTut::Loop() {
  while (isAnimating) {
    DOLocalMoveX(transform(), kToX, kMoveSeconds).SetTarget(transform());
    co_await WaitSeconds{kCycleSeconds};
    Vec3 p = transform()->localPosition();
    transform()->SetLocalPosition({kFromX, p.y, p.z});
  }
}

}  // namespace tt
