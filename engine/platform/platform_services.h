#pragma once
// Phone features a desktop does not have. They are called as on a phone and say in the log that
// nothing happened, so a maintainer reading it knows why no share sheet or buzz appeared.
#include <string>

namespace tt {

struct ShareRequest {
  std::string title;
  std::string subject;
  std::string message;
  std::string filePath;
  std::string fileType;
  std::string url;
};

// Always false here: this platform has no share sheet.
bool ShareContent(const ShareRequest& request);
// Logs the request; desktops have no vibration motor.
void Vibrate(int milliseconds = 0);

}  // namespace tt
