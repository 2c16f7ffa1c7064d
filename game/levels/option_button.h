#pragma once
// One answer button of a story level's step, laid out by the in-game screen from the step's
// OptionData. A tap posts the answer: right, wrong, or for the ad option a rewarded video whose
// success counts as a right answer. Buttons come from the object pool and are set up again by
// Init on every use, so a tap only ever answers for the option it shows now, once.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "game/ads/ad_enums.h"
#include "game/levels/steps.h"

namespace tt {

class Button;
class GameObject;
class Image;
class Transform;

class OptionButton : public Component {
 public:
  static constexpr const char* kPlacement = "option_Button";
  static constexpr const char* kItem = "default";
  static constexpr const char* kHighlightTrigger = "Highlighted";
  static constexpr float kHighlightInterval = 4.f;
  static constexpr Color kPickedTint{0.5f, 0.5f, 0.5f, 1.f};

  int optionIndex = 0;
  bool optionStage = false;
  bool adsChoice = false;
  WeakRef<Image> mainImg;
  WeakRef<Image> optionImg;
  WeakRef<Button> button;  // the button on this object when not set
  WeakRef<GameObject> falseIcon, trueIcon, adsIcon;
  // Stands in for the highlight animation's trigger id; each firing pulses the button.
  const size_t hightLightHash = std::hash<std::string>{}(kHighlightTrigger);

  // A button in the game's look, ready to be the pool's template (inactive, under parent).
  static GameObject* CreateTemplate(Transform* parent, const std::string& name = "OptionButton");

  void Init(const OptionData& data);
  // Off once an answer has been given on the step.
  void ActiveInteract(bool value);
  // What a tap does (the button's click handler).
  void OnClick();

  // Highlight pulses fired since the button was enabled.
  int highlightCount() const { return _highlightCount; }
  // A tap has been answered since the last Init (the ad option: the video succeeded).
  bool answered() const { return _answered; }

  std::unique_ptr<Component> Clone() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Sequence HighlightLoop();
  void FireHighlight();
  void RestartHighlight();
  void OnVideoResult(AdEvent adEvent, uint64_t use);
  Button* TheButton() const;

  bool _answered = false;
  bool _waitingForVideo = false;
  uint64_t _use = 0;  // counts Inits, so a late video answer for an earlier use is dropped
  int _highlightCount = 0;
  SequenceHandle _highlight;
};

}  // namespace tt
