#pragma once
// One GET in flight on a worker thread; the main thread polls it once per frame. Bodies go to
// memory or, for downloads, to a sink that keeps them only when complete. Addresses pass the
// game's address check; redirects are followed to a bounded depth (http and https only), and
// anything but a final 200 is a failure whose body is never kept.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/time.h"
#include "engine/platform/address_check.h"
#include "engine/platform/download_sink.h"

namespace httplib {
class Client;
}

namespace tt {

class WebRequest {
 public:
  // "http(s)://host[:port]/path", or "file:///absolute/path" when allowLocalFile. Starts at once.
  static std::shared_ptr<WebRequest> Get(std::string url, std::unique_ptr<DownloadSink> toFile = nullptr,
                                         bool allowLocalFile = false);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  bool isDone() const { return _done.load(); }
  bool aborted() const { return _aborted.load(); }
  // 0..1 when the size is known; grows towards 1 with the bytes otherwise.
  float progress() const;
  uint64_t bytesReceived() const { return _received.load(); }
  // After isDone: the failure of the transfer (empty on success), and the HTTP status (0 if none).
  bool isNetworkError() const;
  bool isHttpError() const;
  int status() const;
  std::string error() const;
  // The body of a memory request.
  const std::string& text() const { return _body; }
  const std::string& url() const { return _url; }
  // Stops the transfer and removes a partial download; safe to call twice.
  void Abort();

  // Seconds on the stall clock since bytes last arrived, or since the start when none has.
  // Main thread: the caller asks once per frame and gives up past its own limit.
  double StalledFor();
  // The clock stall times are read on, for the running App: its game time unless one is set
  // (tests step a manual one). Requests take it when they start; null goes back to game time.
  static void SetStallClock(std::shared_ptr<Clock> clock);

  // Largest body kept in memory, and largest file downloaded.
  static constexpr uint64_t kMaxMemoryBody = 64ull << 20;
  static constexpr uint64_t kMaxFileBody = 1ull << 30;
  static constexpr int kMaxRedirects = 5;

 private:
  WebRequest() = default;
  void Run();
#ifdef __EMSCRIPTEN__
  static void RunInBrowser(const std::shared_ptr<WebRequest>& r);
#endif
  // One address of the chain: false with the next address in `next` when it redirects.
  bool Fetch(const CheckedAddress& address, const std::function<bool(const char*, size_t)>& sink, std::string& next);
  void Fail(std::string why);
  // Keeps the download's file when all went well, drops it otherwise, and marks the request done.
  void Finish(bool writeFailed);

  std::string _url;
  bool _allowLocalFile = false;
  bool _isHttp = false;
  std::unique_ptr<DownloadSink> _file;
  std::string _body;
  std::thread _worker;
  std::atomic<bool> _done{false};
  std::atomic<bool> _aborted{false};
  std::atomic<uint64_t> _received{0};
  std::atomic<uint64_t> _total{0};
  // Main thread only: what StalledFor saw last.
  std::shared_ptr<Clock> _stallClock;
  uint64_t _stallSeen = 0;
  double _stallSince = 0;
  mutable std::mutex _mutex;  // guards the fields below
  int _status = 0;
  std::string _error;
  bool _networkError = false;
  httplib::Client* _client = nullptr;  // while connected, so Abort can stop it
};

}  // namespace tt
