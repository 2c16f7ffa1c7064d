#pragma once
// The outside services the player's data reports to (analytics, toasts, the ads manager's banner,
// the UI manager, the debug panel, the build number). Their owners plug
// themselves in here; unplugged, each falls back to a log line or a neutral answer. Held by the
// running App, so every test starts with none plugged.
#include <functional>
#include <string>

namespace tt {

struct DataHooks {
  // Analytics user property (name, value as text).
  std::function<void(const std::string&, const std::string&)> setUserProperty;
  // An error toast ("Don't do that!").
  std::function<void(const std::string&)> showErrorToast;
  // The ads manager re-reads the banner area after the limited-time moment changed.
  std::function<void()> updateBannerArea;
  // The UI manager deletes its stored screenshot when a level initialises.
  std::function<void()> deleteScreenshot;
  // The debug panel refreshes its streak line.
  std::function<void()> refreshStreakLine;
  // The application's build number; unplugged it is derived from the version.
  std::function<int()> buildNumber;
  // Tells the player, once, that their progress could not be read or cannot be saved (a toast or
  // a message popup); unplugged it is a warning line.
  std::function<void(const std::string&)> showProgressProblem;

  static DataHooks& Current();

  void SetUserProperty(const std::string& name, const std::string& value) const;
  void ShowErrorToast(const std::string& text) const;
  void UpdateBannerArea() const;
  void DeleteScreenshot() const;
  void RefreshStreakLine() const;
  int BuildNumber() const;
  void ShowProgressProblem(const std::string& text) const;
};

}  // namespace tt

namespace tt {

// The rewarded-video request of the ads manager, as the coin manager needs it: it answers with
// whether the video was watched to the end (ShowSuccess) and the ads manager's event code, which
// the notice hook turns into the matching message.
struct RewardedHooks {
  std::function<void(const std::string& placement, const std::string& item, std::function<void(bool, int)> done)> showRewarded;
  std::function<void(int adEvent)> showNotice;

  static RewardedHooks& Current();
};

}  // namespace tt
