/*
 * Each call looks up the hooks held by the running App and passes its arguments to the plugged
 * function. With none plugged, texts go to the log, the build number is worked out from the
 * version, and the banner, screenshot and streak requests do nothing, so callers need no check of
 * their own.
 */
#include "game/data/data_hooks.h"

#include <cstdio>

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace tt {

DataHooks& DataHooks::Current() { return App::Current().Statics<DataHooks>(); }

void DataHooks::SetUserProperty(const std::string& name, const std::string& value) const {
  if (setUserProperty) setUserProperty(name, value);
  else Log::Debug("[Analytics] user property " + name + " = " + value);
}

void DataHooks::ShowErrorToast(const std::string& text) const {
  if (showErrorToast) showErrorToast(text);
  else Log::Warning("[UIToast] " + text);
}

void DataHooks::UpdateBannerArea() const {
  if (updateBannerArea) updateBannerArea();
}

void DataHooks::DeleteScreenshot() const {
  if (deleteScreenshot) deleteScreenshot();
}

void DataHooks::RefreshStreakLine() const {
  if (refreshStreakLine) refreshStreakLine();
}

void DataHooks::ShowProgressProblem(const std::string& text) const {
  if (showProgressProblem) showProgressProblem(text);
  else Log::Warning("[DataManager] " + text);
}

int DataHooks::BuildNumber() const {
  if (buildNumber) return buildNumber();
  // "1.2.3" → 10203, so later versions always count higher.
  int major = 0, minor = 0, patch = 0;
  // Parts that the version text lacks keep their 0, so "2.1" gives 2 * 10000 + 1 * 100 + 0 =
  // 20100.
  std::sscanf(TALETAP_VERSION, "%d.%d.%d", &major, &minor, &patch);
  return major * 10000 + minor * 100 + patch;
}

}  // namespace tt

namespace tt {

RewardedHooks& RewardedHooks::Current() { return App::Current().Statics<RewardedHooks>(); }

}  // namespace tt
