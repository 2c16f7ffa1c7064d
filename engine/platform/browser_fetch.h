#pragma once
// HTTP in the browser build: the page's fetch, answered later on the main thread (the browser
// build has no threads to wait on, so a call never blocks).
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tt {

struct BrowserFetchRequest {
  std::string method = "GET";
  std::string url;  // http(s) only
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  double timeoutSeconds = 15;
  size_t maxBody = 4 * 1024 * 1024;  // a larger answer is refused
};

struct BrowserFetchResult {
  int status = 0;     // 0: no answer (network, time-out, refused address, answer too large)
  std::string body;
  std::string error;  // why there was no answer
};

// Starts the request; `done` runs once, in a later frame of the running App (or as soon as the
// browser answers when no App is running).
void BrowserFetch(BrowserFetchRequest request, std::function<void(BrowserFetchResult)> done);

}  // namespace tt
