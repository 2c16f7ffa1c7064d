#pragma once
// Gets a level ready to play: enters Init behind the loading screen, swaps in the level scene
// "3_Battle", waits until it is up and requests Ready (the level loader then loads the level).
#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace tt {

class LoadGameContent : public Component {
 public:
  static LoadGameContent* instance();
  // Starts the preparation on the instance.
  static void PrepairDataToPlay();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Sequence DoPrepairDataToPlay();
};

}  // namespace tt
