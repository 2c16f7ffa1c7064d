/*
 * Reacts to level events by moving or sizing the camera on the same object, listening from
 * OnEnable to OnDisable. Camera points lead to Fit, which sets the orthographic size; a prologue
 * or a level change leads to ResetPosition. A prologue may also start PanSequence, which walks the
 * step's entries with currentCamMoveStep as its cursor.
 */
#include "game/levels/camera_in_game_controller.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/tween.h"
#include "engine/render/screen.h"
#include "engine/render/camera.h"
#include "game/bus/event_dispatcher_extension.h"

namespace tt {

Camera* CameraInGameController::TheCamera() const { return gameObject() ? GetComponent<Camera>() : nullptr; }

float CameraInGameController::FitSize(Vec3 p0, Vec3 p1, float screenWidth, float screenHeight) {
  // 0 means no fit; Fit then leaves the camera's size alone.
  if (screenWidth <= 0) return 0;
  // The level's width is what must fit; points placed on the stage's corners would otherwise
  // fit the diagonal and show the level at half size.
  const float width = std::fabs(p1.x - p0.x);
  // Orthographic size is half the visible height. Points at x -5.4 and 5.4 on a 1080 by 1920
  // screen give 10.8 * 1920 / 1080 * 0.5 = 9.6.
  return width * screenHeight / screenWidth * 0.5f;
}

void CameraInGameController::Fit(Vec3 p0, Vec3 p1) {
  listTf.push_back(p0);
  listTf.push_back(p1);
  Camera* cam = TheCamera();
  if (!cam) return;
  float w = static_cast<float>(cam->pixelWidth()), h = static_cast<float>(cam->pixelHeight());
  if (w <= 0 || h <= 0) {
    w = static_cast<float>(Screen::width());
    h = static_cast<float>(Screen::height());
  }
  const float size = FitSize(p0, p1, w, h);
  if (size > 0) cam->SetOrthographicSize(size);
}

void CameraInGameController::TestCam() {
  // Fit takes its points by value, so its own push_back cannot invalidate them; the call appends
  // the pair again.
  if (listTf.size() >= 2) Fit(listTf[0], listTf[1]);
}

void CameraInGameController::ResetPosition() {
  // A pan still running would pull the camera away from kHome again.
  Tweens::Kill(transform());
  transform()->SetPosition(kHome);
}

void CameraInGameController::OnEnable() {
  RegisterListener(this, EventID::OnChangeCamSize, Callback::Of(this, &CameraInGameController::OnChangeCamSize));
  RegisterListener(this, EventID::OnPrologueStart, Callback::Of(this, &CameraInGameController::OnPrologueStart));
  RegisterListener(this, EventID::OnNextOrRetryLevel, Callback::Of(this, &CameraInGameController::OnNextOrRetryLevel));
}

void CameraInGameController::OnDisable() {
  // These must mirror OnEnable, event for event and method for method, or a listener would stay
  // behind.
  RemoveListener(this, EventID::OnChangeCamSize, Callback::Of(this, &CameraInGameController::OnChangeCamSize));
  RemoveListener(this, EventID::OnPrologueStart, Callback::Of(this, &CameraInGameController::OnPrologueStart));
  RemoveListener(this, EventID::OnNextOrRetryLevel, Callback::Of(this, &CameraInGameController::OnNextOrRetryLevel));
}

void CameraInGameController::OnChangeCamSize(const EventParam& data) {
  const auto* points = data.TryGet<std::vector<Vec3>>();
  if (!points || points->size() < 2) {
    Log::Warning("[CameraInGameController] the level gave fewer than two camera points; the view stays as it is");
    return;
  }
  Fit((*points)[0], (*points)[1]);
}

void CameraInGameController::OnNextOrRetryLevel(const EventParam&) { ResetPosition(); }

void CameraInGameController::OnPrologueStart(const EventParam& data) {
  ResetPosition();
  currentCamMoveStep = 0;
  if (_pan) StopSequence(_pan);  // the previous step's pans end with its prologue
  const auto* step = data.TryGet<Steps>();
  // The first entry decides for the whole step: if it does not move the camera, later entries are
  // not looked at.
  if (!step || step->camData.empty() || !step->camData.front().moveCamera) return;
  _pan = StartSequence(PanSequence(step->camData));
}

// The list is a copy held by the sequence, so it outlives the event data across the waits.
Sequence CameraInGameController::PanSequence(std::vector<CameraData> camData) {
  while (currentCamMoveStep < static_cast<int>(camData.size())) {
    const CameraData& e = camData[static_cast<size_t>(currentCamMoveStep)];
    // The delay is waited out even for an entry without a move. Pans are not awaited, so the next
    // delay runs from the start of a pan.
    co_await WaitSeconds{e.delayMove};
    if (e.moveCamera) Pan(e);
    ++currentCamMoveStep;
  }
}

void CameraInGameController::Pan(const CameraData& e) {
  if (e.listPoints.size() < 2) {
    Log::Warning("[CameraInGameController] a camera move needs a start and an end point");
    return;
  }
  const Vec3 q0 = e.listPoints[0], q1 = e.listPoints[1];
  // The move starts from where the camera is; q0 counts just for the time. Points 4 units apart
  // give 4 * 0.25 = 1 second.
  DOMoveX(transform(), q1.x, Vec3::Distance(q0, q1) * kPanSecondsPerUnit);
}

}  // namespace tt
