/*
 * Stands in for sharing and vibration with one log line per call, so callers need no platform
 * check.
 */
#include "engine/platform/platform_services.h"

#include "engine/core/log.h"

namespace tt {

bool ShareContent(const ShareRequest& request) {
  // The subject names the request, or the title when that is empty.
  Log::Info("[Platform] No share sheet on this platform; not shared: " +
            (request.subject.empty() ? request.title : request.subject));
  return false;
}

void Vibrate(int milliseconds) {
  Log::Info("[Platform] Vibrate" + (milliseconds > 0 ? " " + std::to_string(milliseconds) + " ms" : std::string()) +
            " (no vibration motor on this device)");
}

}  // namespace tt
