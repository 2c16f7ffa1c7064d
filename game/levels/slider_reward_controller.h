#pragma once
// The swinging pointer of the result screen: from the first Complete it runs back and forth over
// 0..1 by a fixed step per frame until the player stops it; the value it stops at picks the coin
// bonus. Next puts it back to 0, running up again.
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/bus/game_state.h"

namespace tt {

class EventParam;
class Slider;

class SliderRewardController : public Component {
 public:
  static constexpr float kStepPerFrame = 0.015f;

  WeakRef<Slider> sliderReward;  // the slider on this object when not set
  bool isMax = false;    // moving down
  bool isStart = false;  // running (never cleared once set)
  bool isStop = false;   // stopped by the player

  float value() const;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void OnStateChanged(GameState current, GameState last, const EventParam& data);
  void OnClickBtnSlider(const EventParam& data);
  Slider* TheSlider() const;

  SubscriptionId _stateSubscription = 0;
};

}  // namespace tt
