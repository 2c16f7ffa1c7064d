#pragma once
// Sits on the level camera: fits the view to the level's width, puts the camera back at its
// start for each prologue and for a new or repeated level, and pans sideways during a step when
// that step's camera data asks for it.
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/levels/steps.h"

namespace tt {

class Camera;
class EventParam;

class CameraInGameController : public Component {
 public:
  static constexpr Vec3 kHome{0, 0, -10};
  static constexpr float kPanSecondsPerUnit = 0.25f;

  int currentCamMoveStep = 0;
  // Every pair the view was fitted to, appended (the editor's camera test reads the first two).
  std::vector<Vec3> listTf;

  // The orthographic size at which the segment p0-p1 spans the width of a screen of that size.
  static float FitSize(Vec3 p0, Vec3 p1, float screenWidth, float screenHeight);
  void Fit(Vec3 p0, Vec3 p1);
  void ResetPosition();
  // Fits to the first two entries of listTf.
  void TestCam();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnChangeCamSize(const EventParam& data);
  void OnPrologueStart(const EventParam& data);
  void OnNextOrRetryLevel(const EventParam& data);
  Sequence PanSequence(std::vector<CameraData> camData);
  void Pan(const CameraData& entry);
  Camera* TheCamera() const;

  SequenceHandle _pan;
};

}  // namespace tt
