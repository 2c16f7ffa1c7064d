/*
 * Sends an HTTP request through Emscripten's fetch API and hands the outcome to a callback. A
 * heap-allocated Pending keeps the request and callback alive while the fetch runs, and userData
 * carries it to Finished, which handles success and failure alike. Deliver then posts the callback
 * to the App's main thread, or calls it at once when no App is running.
 */
#ifdef __EMSCRIPTEN__  // the browser build only
#include "engine/platform/browser_fetch.h"

#include <emscripten/fetch.h>

#include <cstring>
#include <memory>

#include "engine/core/app.h"

namespace tt {

namespace {
struct Pending {
  BrowserFetchRequest request;
  std::function<void(BrowserFetchResult)> done;
  // These point into the strings of request, so its headers must not change once the pointers are
  // gathered.
  std::vector<const char*> headerPointers;  // name, value, ..., nullptr: what the fetch API reads
};

bool IsWebAddress(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

void Deliver(std::unique_ptr<Pending> p, BrowserFetchResult r) {
  auto done = std::move(p->done);
  if (App* app = App::TryCurrent())
    app->PostToMainThread([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
  else
    done(std::move(r));
}

void Finished(emscripten_fetch_t* fetch) {
  std::unique_ptr<Pending> p(static_cast<Pending*>(fetch->userData));
  BrowserFetchResult r;
  if (fetch->status == 0) {
    r.error = fetch->statusText[0] ? fetch->statusText : "no answer (network, time-out or refused by the browser)";
  } else if (fetch->numBytes > p->request.maxBody) {
    r.error = "answer larger than " + std::to_string(p->request.maxBody) + " bytes";
  } else {
    // Any nonzero status counts as an answer, so a 404 arrives with its status and body and an
    // empty error.
    r.status = fetch->status;
    r.body.assign(fetch->data, size_t(fetch->numBytes));
  }
  // Closing frees the fetch and its data, so the body and error text must already be copied into
  // r.
  emscripten_fetch_close(fetch);
  Deliver(std::move(p), std::move(r));
}
}  // namespace

void BrowserFetch(BrowserFetchRequest request, std::function<void(BrowserFetchResult)> done) {
  auto p = std::make_unique<Pending>();
  p->request = std::move(request);
  p->done = std::move(done);
  if (!IsWebAddress(p->request.url)) {
    // A refused address reaches the callback by the same route as an answer, so callers handle one
    // path.
    Deliver(std::move(p), {0, {}, "not an http or https address"});
    return;
  }
  for (auto& [name, value] : p->request.headers) {
    p->headerPointers.push_back(name.c_str());
    p->headerPointers.push_back(value.c_str());
  }
  p->headerPointers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  // The init call zeroed attr, so copying one byte less than the array holds leaves the name
  // terminated.
  std::strncpy(attr.requestMethod, p->request.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(p->request.timeoutSeconds * 1000);
  attr.requestHeaders = p->headerPointers.data();
  if (!p->request.body.empty()) {
    attr.requestData = p->request.body.data();
    attr.requestDataSize = p->request.body.size();
  }
  attr.onsuccess = Finished;
  attr.onerror = Finished;
  attr.userData = p.get();
  const std::string url = p->request.url;
  if (emscripten_fetch(&attr, url.c_str())) p.release();  // Finished owns it from here
  else Deliver(std::move(p), {0, {}, "the browser refused the request"});
}

}  // namespace tt

#endif  // __EMSCRIPTEN__
