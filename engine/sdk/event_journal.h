#pragma once
// One JSON-lines journal with an optional upload queue, shared by analytics and attribution.
// Records are made and written on a worker thread. With an endpoint, each record also goes to a
// queue kept on disk (bounded, oldest dropped first) and is sent in batches; a failed batch is
// retried with growing back-off and a sent one is removed, so nothing is sent twice.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/sdk/http_client.h"
#include "engine/sdk/service_settings.h"

namespace tt {

class EventJournal {
 public:
  struct Record {
    std::string fileLine;                 // one line of the journal file
    std::optional<nlohmann::json> upload;  // what the collector gets, if anything
  };
  struct Options {
    std::string tag;  // "[Analytics] "
    std::filesystem::path file;
    std::filesystem::path queueFile;
    std::optional<ServiceEndpoint> endpoint;
    // The request body of one batch.
    std::function<std::string(const std::vector<nlohmann::json>&)> makeBody;
    size_t maxQueued = 2000;
    size_t maxBatch = 25;
    // Records waiting for the worker; past this a burst is dropped rather than held in memory.
    size_t maxIncoming = 20000;
    // Past this size the journal moves to <file>.old (replacing an older one) and starts again.
    uintmax_t maxFileBytes = 8u << 20;
    double firstBackoff = 2;
    double maxBackoff = 300;
    // Seconds on a monotonic clock; tests step their own.
    std::function<double()> now;
    // Off: nothing runs by itself, the owner calls Pump() (tests).
    bool startWorker = true;
  };

  explicit EventJournal(Options options);
  ~EventJournal();
  EventJournal(const EventJournal&) = delete;
  EventJournal& operator=(const EventJournal&) = delete;

  // Any thread; the maker runs on the worker.
  void Add(std::function<Record()> make);
  // Writes what was added so far, and tries one batch when one is due. The worker's step.
  void Pump();
  // Until everything added so far is in the journal file (and queued for upload).
  void Flush();

  size_t queuedForUpload() const;
  double nextAttemptAt() const;

 private:
  void WorkerLoop();
  void WriteRecords(std::vector<std::function<Record()>>& batch);
  void LoadQueue();
  void SaveQueue();
  void TryUpload();
#ifdef __EMSCRIPTEN__
  void Uploaded(uint64_t lastId, const HttpResult& r);
#endif

  Options _o;
  mutable std::mutex _mutex;  // _incoming, _stop, counters
  std::condition_variable _wake;
  std::condition_variable _written;
  std::deque<std::function<Record()>> _incoming;
  uint64_t _added = 0;
  uint64_t _done = 0;
  size_t _droppedIncoming = 0;
  bool _stop = false;

  mutable std::mutex _pumpMutex;  // everything below
  FILE* _file = nullptr;
  uintmax_t _fileBytes = 0;
  bool _fileFailed = false;
  struct Queued {
    uint64_t id;
    nlohmann::json body;
  };
  std::deque<Queued> _queue;
  uint64_t _nextId = 1;
  double _backoff = 0;
  double _nextAttempt = 0;
  size_t _dropped = 0;

  std::thread _worker;
#ifdef __EMSCRIPTEN__
  // The browser build pumps from the App's frame and uploads through the page's fetch.
  uint64_t _drainer = 0;
  bool _uploading = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
#endif
};

}  // namespace tt
