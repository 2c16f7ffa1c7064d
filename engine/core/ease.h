#pragma once
// Easing curves over normalised time 0..1.
namespace tt {

enum class Ease {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
};

float EaseEvaluate(Ease ease, float t);

}  // namespace tt
