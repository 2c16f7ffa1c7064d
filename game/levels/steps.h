#pragma once
// The step records of a story level: the options offered on each step and the camera moves that
// go with it. They travel on the bus by value (OnLevelLoaded, OnPrologueStart, OnNextStep).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace tt {

class Sprite;

struct OptionData {
  int optionIndex = 0;       // position in the step's option list
  bool optionStage = false;  // the right answer
  bool optionAds = false;    // the option that asks for a rewarded video
  std::shared_ptr<Sprite> optionSprite;
  std::string optionSpriteKey;  // the picture's asset key, kept for messages
};

struct CameraData {
  bool moveCamera = false;
  float delayMove = 0;  // seconds before this entry's pan
  // World positions of the pan's start and end (more points are carried but not used).
  std::vector<Vec3> listPoints;
  // Where the points come from in the level object: child names, resolved when the level starts.
  std::vector<std::string> pointNames;
};

struct Steps {
  std::vector<OptionData> optionDatas;
  std::vector<CameraData> camData;
};

}  // namespace tt
