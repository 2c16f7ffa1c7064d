#pragma once
// Slides the level object it sits on sideways during an ending, so the ending plays on into a part
// of the scene that was off screen: 5 s after a right answer, 2.5 s after a wrong one, the object's
// local x goes to -7 over 1 s. The level's own ending runs on meanwhile, undelayed.
#include <string>

#include "engine/core/component.h"

namespace tt {

class EventParam;

class Level33 : public Component {
 public:
  static constexpr float kTrueDelay = 5.f;    // game seconds
  static constexpr float kFalseDelay = 2.5f;
  static constexpr float kToX = -7.f;
  static constexpr float kMoveSeconds = 1.f;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnSelectTrueEnding(const EventParam&);
  void OnSelectFalseEnding(const EventParam&);
  void SlideAfter(float delay);
};

}  // namespace tt
