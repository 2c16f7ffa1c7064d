/*
 * Swings a slider between 0 and 1 and reports its position over the event bus. Game states arm and
 * rewind it, the button event sets isStop and posts the chosen value, and Update moves the slider
 * in the direction held in isMax, posting the position each frame once armed.
 */
#include "game/levels/slider_reward_controller.h"

#include "engine/ui/slider.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"

namespace tt {

Slider* SliderRewardController::TheSlider() const {
  if (Slider* s = sliderReward.get()) return s;
  return gameObject() ? GetComponent<Slider>() : nullptr;
}

float SliderRewardController::value() const {
  Slider* s = TheSlider();
  return s ? s->value() : 0.f;
}

void SliderRewardController::OnEnable() {
  _stateSubscription = GameStateManager::OnStateChanged().Subscribe(
      this, [this](GameState current, GameState last, const EventParam& data) { OnStateChanged(current, last, data); });
  RegisterListener(this, EventID::OnClickBtnSlider, Callback::Of(this, &SliderRewardController::OnClickBtnSlider));
}

void SliderRewardController::OnDisable() {
  if (_stateSubscription) GameStateManager::OnStateChanged().Unsubscribe(_stateSubscription);
  _stateSubscription = 0;
  RemoveListener(this, EventID::OnClickBtnSlider, Callback::Of(this, &SliderRewardController::OnClickBtnSlider));
}

void SliderRewardController::OnStateChanged(GameState current, GameState, const EventParam&) {
  if (current == GameState::Complete) isStart = true;
  if (current == GameState::Next) {
    // Only the position and the stop flag are reset; isStart stays set, so the swing goes on from
    // 0.
    if (Slider* s = TheSlider()) s->SetValue(0);
    isStop = false;
  }
}

void SliderRewardController::OnClickBtnSlider(const EventParam&) {
  isStop = true;
  PostEvent(this, EventID::OnValueSliderReward, value());
}

void SliderRewardController::Update() {
  Slider* s = TheSlider();
  if (!isStart || !s) return;
  if (s->value() < 1) {
    // While stopped the value holds and the direction ends up upward: at 0.5, this branch sets
    // isMax and the one below clears it within the same frame.
    if (!isMax) {
      if (isStop) isMax = true;
      else s->SetValue(s->value() + kStepPerFrame);
    }
  }
  // Steps of 0.015 don't land on 1 exactly (66 make 0.99, 67 make 1.005), hence the >= test.
  if (s->value() >= 1 && !isMax) isMax = true;
  if (s->value() > 0) {
    if (isMax) {
      if (isStop) isMax = false;
      else s->SetValue(s->value() - kStepPerFrame);
    }
  }
  if (s->value() <= 0 && isMax) isMax = false;
  PostEvent(this, EventID::OnValueSliderRewardRealTime, s->value());
}

}  // namespace tt
