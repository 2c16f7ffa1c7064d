/*
 * Listens for both endings while enabled and answers either with the same delayed tween, where
 * only the delay differs.
 */
#include "game/levels/level33.h"

#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "game/bus/event_dispatcher_extension.h"

namespace tt {

void Level33::OnEnable() {
  RegisterListener(this, EventID::OnSelectTrueEnding, Callback::Of(this, &Level33::OnSelectTrueEnding));
  RegisterListener(this, EventID::OnSelectFalseEnding, Callback::Of(this, &Level33::OnSelectFalseEnding));
}

void Level33::OnDisable() {
  RemoveListener(this, EventID::OnSelectTrueEnding, Callback::Of(this, &Level33::OnSelectTrueEnding));
  RemoveListener(this, EventID::OnSelectFalseEnding, Callback::Of(this, &Level33::OnSelectFalseEnding));
}

void Level33::OnSelectTrueEnding(const EventParam&) { SlideAfter(kTrueDelay); }
void Level33::OnSelectFalseEnding(const EventParam&) { SlideAfter(kFalseDelay); }

// The delay comes on top of the move: after a right answer the object arrives 6 s later, after a
// wrong one 3.5 s later. Just x is tweened.
void Level33::SlideAfter(float delay) {
  // On the game clock: a pause holds the slide with the ending it belongs to.
  DOLocalMoveX(transform(), kToX, kMoveSeconds).SetDelay(delay).SetTarget(transform());
}

}  // namespace tt
