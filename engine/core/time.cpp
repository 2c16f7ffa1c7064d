/*
 * Moves the game clock on by one frame and serves its values through static accessors. Those go
 * through the running App's TimeState.
 */
#include "engine/core/time.h"

#include "engine/core/app.h"

namespace tt {

void TimeState::Advance(double dt, double realDt) {
  unscaledDeltaTime = static_cast<float>(dt);
  deltaTime = static_cast<float>(dt * timeScale);
  // With a scale of 0.5, a 0.02 s frame adds 0.01 here and the full 0.02 to unscaledTime.
  time += deltaTime;
  unscaledTime += dt;
  realtimeSinceStartup += realDt;
  realDeltaTime = realDt;
  ++frameCount;
}

float Time::deltaTime() { return App::Current().time().deltaTime; }
float Time::unscaledDeltaTime() { return App::Current().time().unscaledDeltaTime; }
float Time::timeScale() { return App::Current().time().timeScale; }
// A negative scale becomes 0.
void Time::SetTimeScale(float scale) { App::Current().time().timeScale = scale < 0 ? 0 : scale; }
double Time::time() { return App::Current().time().time; }
double Time::unscaledTime() { return App::Current().time().unscaledTime; }
double Time::realtimeSinceStartup() { return App::Current().time().realtimeSinceStartup; }
int64_t Time::frameCount() { return App::Current().time().frameCount; }

}  // namespace tt
