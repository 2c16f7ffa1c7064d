#pragma once
// The level label of the in-game screen: shows the level about to be played as each one starts.
#include "engine/core/component.h"

namespace tt {

class Text;

class UIInfo : public Component {
 public:
  WeakRef<Text> levelTxt;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
};

}  // namespace tt
