#pragma once
// The hand that shows how to drag, once in the player's life: from the end of the first drag
// level's prologue until the first successful drag (the user data's isDopDragTutShowed).
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace tt {

class EventParam;
class SpriteRenderer;

class DOPDragTut : public Component {
 public:
  WeakRef<SpriteRenderer> spriteRenderer;  // the hand; the one on this object when not set
  bool isAnimating = true;

  static constexpr float kFromX = 2.f;
  static constexpr float kToX = -2.5f;
  static constexpr float kMoveSeconds = 1.f;
  static constexpr float kCycleSeconds = 1.5f;  // the move, then a hold, then the jump back

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnTutStart(const EventParam&);
  void OnTutDone(const EventParam&);
  SpriteRenderer* Renderer() const;
  Sequence Loop();

  bool _running = false;
};

}  // namespace tt
