#pragma once
// Small blocking HTTP(S) calls for the service workers (never on the frame thread); in the browser
// build, calls that answer later instead.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/sdk/service_settings.h"

namespace tt {

struct HttpResult {
  int status = 0;      // 0: no answer (connection, time-out, refused address)
  std::string body;
  std::string error;   // why there was no answer, or the body was refused
  bool ok() const { return status >= 200 && status < 300; }
};

struct HttpCall {
  double connectTimeout = 5;
  double readTimeout = 10;
  size_t maxBody = 4 * 1024 * 1024;  // larger answers are refused, not read to the end
};

HttpResult HttpPost(const ServiceEndpoint& to, const std::string& body, const std::string& contentType, HttpCall call = {});
HttpResult HttpGet(const ServiceEndpoint& from, HttpCall call = {});

#ifdef __EMSCRIPTEN__
// The browser build's calls: answered later, on the main thread, through the page's fetch.
void HttpPostAsync(const ServiceEndpoint& to, std::string body, const std::string& contentType,
                   std::function<void(HttpResult)> done, HttpCall call = {});
void HttpGetAsync(const ServiceEndpoint& from, std::function<void(HttpResult)> done, HttpCall call = {});
#endif

}  // namespace tt
