/*
 * Downloads one address into memory or a DownloadSink while the game goes on. Get starts the
 * request; on the desktop a worker thread does Run, which checks the address, reads a local file
 * or calls Fetch once per redirect hop, and passes each chunk through one sink function. In the
 * browser build the page's fetch does this and answers in a callback. Both ways end in Finish,
 * which keeps or discards the file and sets _done last. Status, error and the client pointer are
 * shared under _mutex; the byte counts and flags are read without it.
 */
#include "engine/platform/web_request.h"

#ifdef __EMSCRIPTEN__
#include "engine/platform/browser_fetch.h"
#else
#include <httplib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/file_bytes.h"

namespace fs = std::filesystem;

namespace tt {

namespace {

// The game time stalls have always been counted in: a paused game holds the timer.
class GameTimeClock : public Clock {
 public:
  double Now() override {
    App* app = App::TryCurrent();
    // Without an app the time stands at 0, so no stall builds up.
    return app ? app->time().time : 0;
  }
};

struct StallClockStatics {
  std::shared_ptr<Clock> clock;
};

// A clock set through SetStallClock comes first, then game time, and real time only where no app
// exists.
std::shared_ptr<Clock> StallClock() {
  App* app = App::TryCurrent();
  if (app && app->Statics<StallClockStatics>().clock) return app->Statics<StallClockStatics>().clock;
  if (app) return std::make_shared<GameTimeClock>();
  return std::make_shared<SteadyClock>();
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, std::unique_ptr<DownloadSink> toFile, bool allowLocalFile) {
  auto r = std::shared_ptr<WebRequest>(new WebRequest());
  r->_stallClock = StallClock();
  r->_stallSince = r->_stallClock->Now();
  r->_url = std::move(url);
  r->_file = std::move(toFile);
  r->_allowLocalFile = allowLocalFile;
#ifdef __EMSCRIPTEN__
  RunInBrowser(r);
#else
  // The thread gets a plain pointer, so it does not keep the request alive; the destructor joins
  // it before the members go. The fields above are set before the start because Run reads them
  // without a lock.
  r->_worker = std::thread([raw = r.get()] { raw->Run(); });
#endif
  return r;
}

WebRequest::~WebRequest() {
  // Abort comes first, or the join would wait for the whole transfer.
  Abort();
  if (_worker.joinable()) _worker.join();
}

// A finished request reports 1 even if it failed. With no known total, 65536 bytes give 0.5 and
// 196608 give 0.75.
float WebRequest::progress() const {
  const uint64_t got = _received.load(), total = _total.load();
  if (_done.load()) return 1.f;
  if (total > 0) return std::min(1.f, float(double(got) / double(total)));
  // Unknown size: creeps towards 1 so every chunk still shows as progress.
  return float(1.0 - 1.0 / (1.0 + double(got) / 65536.0));
}

bool WebRequest::isNetworkError() const {
  std::lock_guard lock(_mutex);
  return _networkError;
}
bool WebRequest::isHttpError() const {
  std::lock_guard lock(_mutex);
  // Only 200 is a success; other 2xx codes count as errors too. The status is stored once an
  // exchange has ended, so ask when the request is done.
  return _isHttp && !_networkError && _status != 200;
}
int WebRequest::status() const {
  std::lock_guard lock(_mutex);
  return _status;
}
std::string WebRequest::error() const {
  std::lock_guard lock(_mutex);
  return _error;
}

// The worker does not mark the time: a stall is measured from the call that first saw the current
// byte count. If that call was at 10 s and the count is the same at 14 s, the answer is 4. It must
// therefore be polled regularly.
double WebRequest::StalledFor() {
  const uint64_t got = _received.load();
  const double now = _stallClock->Now();
  if (got != _stallSeen) {
    _stallSeen = got;
    _stallSince = now;
  }
  return now - _stallSince;
}

// Needs a current app, and affects only requests made afterwards, since each keeps the clock it
// started with.
void WebRequest::SetStallClock(std::shared_ptr<Clock> clock) { App::Current().Statics<StallClockStatics>().clock = std::move(clock); }

void WebRequest::Fail(std::string why) {
  std::lock_guard lock(_mutex);
  _networkError = true;
  // The first reason is kept; later failures are often only its consequence. The lock is taken
  // here, so code already holding _mutex sets the fields directly.
  if (_error.empty()) _error = std::move(why);
}

void WebRequest::Abort() {
  // The flag is set before the client is looked up, while Fetch publishes its client before
  // testing the flag. So either Fetch sees the abort or the client is found here and stopped.
  _aborted = true;
#ifndef __EMSCRIPTEN__
  std::lock_guard lock(_mutex);
  if (_client) _client->stop();
#endif
}

namespace {

bool IsRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// "/a/b/../c" → "/a/c": a reference's dot segments go before it is asked for.
std::string WithoutDotSegments(const std::string& target) {
  const size_t q = target.find('?');
  // The query is set aside, so dots and slashes in it are left alone.
  const std::string path = target.substr(0, q), query = q == std::string::npos ? "" : target.substr(q);
  std::vector<std::string> parts;
  size_t at = 1;
  // The "<=" lets a final slash count: "/a/" gives the parts "a" and "", which join to "/a/"
  // again.
  while (at <= path.size()) {
    const size_t slash = std::min(path.find('/', at), path.size());
    const std::string part = path.substr(at, slash - at);
    const bool last = slash == path.size();
    if (part == "..") {
      // A ".." at the root has nothing to remove and is dropped.
      if (!parts.empty()) parts.pop_back();
      // A closing ".." names a folder, so an empty part keeps the slash: "/a/b/.." becomes "/a/".
      if (last) parts.emplace_back();
    } else if (part == ".") {
      if (last) parts.emplace_back();
    } else {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += "/" + part;
  return (out.empty() ? "/" : out) + query;
}

// Where a Location header points, relative to the address it came from.
std::string ResolveLocation(const CheckedAddress& from, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const std::string origin = from.scheme + "://" + from.host + ":" + std::to_string(from.port);
  // Tested before the single slash, which it also matches: "//host/x" names another host, "/x" a
  // path on the same one.
  if (location.rfind("//", 0) == 0) return from.scheme + ":" + location;
  if (!location.empty() && location.front() == '/') return origin + WithoutDotSegments(location);
  const std::string path = from.target.substr(0, from.target.find('?'));
  // From "/a/b?x=1", the location "c" resolves to "/a/c": the query and the last path part go
  // first.
  return origin + WithoutDotSegments(path.substr(0, path.rfind('/') + 1) + location);
}

}  // namespace

#ifdef __EMSCRIPTEN__

// The browser follows redirects itself (its own rules refuse a local file or another scheme), and
// the answer arrives in a later frame; an abort only drops it.
void WebRequest::RunInBrowser(const std::shared_ptr<WebRequest>& r) {
  CheckedAddress address;
  std::string refused = CheckAddress(r->_url, AddressUse::Download, r->_allowLocalFile, &address);
  if (!refused.empty() || address.scheme == "file") {
    r->Run();  // refused, or a file of the page's own file system: the desktop way, at once
    return;
  }
  {
    std::lock_guard lock(r->_mutex);
    r->_isHttp = true;
  }
  BrowserFetchRequest request;
  request.url = r->_url;
  request.timeoutSeconds = 60;
  request.maxBody = r->_file ? kMaxFileBody : kMaxMemoryBody;
  // The callback holds a shared pointer, so the request lives until the answer has come, even if
  // the caller has let go of it.
  BrowserFetch(std::move(request), [r](BrowserFetchResult answer) {
    bool writeFailed = false;
    if (r->_aborted) {
      r->Fail("aborted");
    } else if (answer.status == 0) {
      r->Fail(answer.error);
    } else {
      std::lock_guard lock(r->_mutex);
      r->_status = answer.status;
      if (answer.status != 200 && r->_error.empty()) r->_error = "HTTP " + std::to_string(answer.status);
    }
    if (answer.status == 200 && !r->_aborted) {
      r->_total = answer.body.size();
      if (r->_file) writeFailed = !r->_file->Write(answer.body.data(), answer.body.size());
      else r->_body = std::move(answer.body);
      r->_received = r->_total.load();
      if (writeFailed) r->Fail("cannot write the download");
    }
    r->Finish(writeFailed);
  });
}

bool WebRequest::Fetch(const CheckedAddress&, const std::function<bool(const char*, size_t)>&, std::string&) {
  Fail("web addresses are fetched by the browser");
  return true;
}

#else

// Makes one hop. False means a redirect, with its address in next; true means the request is over,
// well or badly, and the outcome is in the status and error fields.
bool WebRequest::Fetch(const CheckedAddress& address, const std::function<bool(const char*, size_t)>& sink, std::string& next) {
  httplib::Client client(address.scheme + "://" + address.host + ":" + std::to_string(address.port));
  if (!client.is_valid()) {
    Fail("bad address " + _url);
    return true;
  }
  client.set_connection_timeout(10);
  // The callers' stall timers decide when a slow server is given up; this only ends a dead one.
  client.set_read_timeout(60);
  client.set_follow_location(false);  // redirects are followed here, each one checked
  {
    std::lock_guard lock(_mutex);
    _client = &client;
  }
  std::string location;
  int status = 0;
  bool ok = false;
  if (!_aborted) {
    auto result = client.Get(
        address.target, httplib::Headers{},
        [&](const httplib::Response& r) {
          status = r.status;
          location = r.get_header_value("Location");
          if (r.has_header("Content-Length")) _total = std::strtoull(r.get_header_value("Content-Length").c_str(), nullptr, 10);
          // Only a 200's body is wanted: an error page or a redirect's body is never kept.
          return status == 200 && !_aborted.load();
        },
        [&](const char* data, size_t n) { return sink(data, n); });
    std::lock_guard lock(_mutex);
    _status = status;
    ok = bool(result);
    // The header callback stops any answer but a 200, so a failed result with such a status is no
    // network error. Status 0 means no answer came; a 200 that fails was cut short, and a reason
    // the sink already gave is kept.
    if (!ok && status == 0) {
      _networkError = true;
      if (_error.empty()) _error = _aborted ? "aborted" : httplib::to_string(result.error());
    } else if (!ok && status == 200 && _error.empty()) {
      _networkError = true;
      _error = _aborted ? "aborted" : httplib::to_string(result.error());
    }
  } else {
    Fail("aborted");
  }
  {
    std::lock_guard lock(_mutex);
    // The client is local to this call, so the pointer must be cleared before it is destroyed.
    _client = nullptr;
  }
  // A redirect without a Location falls through and is reported as an HTTP error.
  if (IsRedirect(status) && !location.empty() && !_aborted) {
    next = ResolveLocation(address, location);
    return false;
  }
  if (status != 200 && status != 0) {
    std::lock_guard lock(_mutex);
    if (_error.empty()) _error = "HTTP/1.1 " + std::to_string(status);
  }
  return true;
}

#endif

void WebRequest::Run() {
  const uint64_t limit = _file ? kMaxFileBody : kMaxMemoryBody;
  bool writeFailed = false;
  // Returning false ends the transfer. The size is tested before anything is stored, so a body of
  // exactly the limit passes and one byte more fails.
  auto sink = [&](const char* data, size_t n) {
    if (_aborted) return false;
    if (_received + n > limit) {
      Fail("body larger than " + std::to_string(limit) + " bytes");
      return false;
    }
    if (_file) {
      if (!_file->Write(data, n)) {
        writeFailed = true;
        Fail("cannot write the download");
        return false;
      }
    } else {
      _body.append(data, n);
    }
    _received += n;
    return !_aborted.load();
  };

  CheckedAddress address;
  std::string url = _url;
  std::string refused = CheckAddress(url, AddressUse::Download, _allowLocalFile, &address);
  if (!refused.empty()) {
    Fail("refused address: " + refused);
  } else if (address.scheme == "file") {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(fs::path(address.target), limit, bytes, error)) Fail(error);
    else {
      _total = bytes.size();
      sink(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  } else {
    {
      std::lock_guard lock(_mutex);
      _isHttp = true;
    }
    for (int hops = 0;; ++hops) {
      std::string next;
      if (Fetch(address, sink, next)) break;
      // The first fetch is hop 0: if the limit were 5, five redirects would be followed and the
      // sixth would fail.
      if (hops >= kMaxRedirects) {
        Fail("more than " + std::to_string(kMaxRedirects) + " redirects");
        break;
      }
      // A redirect may only lead to another web address: never to a local file or another scheme.
      refused = CheckAddress(next, AddressUse::Download, false, &address);
      if (!refused.empty()) {
        Fail("refused redirect to " + next.substr(0, 200) + ": " + refused);
        break;
      }
      // The redirect's own Content-Length must not count as the size of the next answer.
      _total = 0;
    }
  }

  Finish(writeFailed);
}

void WebRequest::Finish(bool writeFailed) {
  if (_file) {
    // A file is committed only after a complete 200 or a fully read local file; anything else
    // discards it.
    const bool good = !writeFailed && !_aborted && !isNetworkError() && !isHttpError();
    std::string why;
    // A failed commit turns the finished download into a network error.
    if (good && !_file->Commit(&why)) Fail(why);
    else if (!good) _file->Discard();
  }
  // Set last, so whoever sees it finds the error settled and the file kept or discarded.
  _done = true;
}

}  // namespace tt
