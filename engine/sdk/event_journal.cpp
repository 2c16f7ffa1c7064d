/*
 * Collects event makers from other threads, turns them into journal lines in batches, and posts
 * the parts meant for a collector, with retries. Add stores a maker in _incoming; Pump takes that
 * list, has WriteRecords run the makers, then tries at most one upload. WorkerLoop repeats Pump on
 * its own thread, while the browser build calls it from the App's drainer. _mutex guards the
 * intake and its counters, _pumpMutex the file and upload queue; where both are held, _pumpMutex
 * is taken first.
 */
#include "engine/sdk/event_journal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/data_folder.h"
#include "engine/sdk/http_client.h"

namespace tt {

namespace {
constexpr uintmax_t kMaxQueueFileBytes = 16u << 20;

double SteadyNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

EventJournal::EventJournal(Options options) : _o(std::move(options)) {
  if (!_o.now) _o.now = SteadyNow;
  // Loaded before the worker starts, so no lock is needed.
  if (_o.endpoint) LoadQueue();
#ifdef __EMSCRIPTEN__
  if (App* app = App::TryCurrent(); app && _o.startWorker) _drainer = app->AddQueueDrainer([this] { Pump(); });
#else
  if (_o.startWorker) _worker = std::thread([this] { WorkerLoop(); });
#endif
}

EventJournal::~EventJournal() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  _wake.notify_all();
  // Once the worker is gone, the last Pump below can run here and the file can be closed after it.
  if (_worker.joinable()) _worker.join();
#ifdef __EMSCRIPTEN__
  if (App* app = App::TryCurrent(); app && _drainer) app->RemoveQueueDrainer(_drainer);
#endif
  Pump();  // what came in last still reaches the file; the queue file keeps the rest for next time
  if (_file) std::fclose(_file);
}

void EventJournal::Add(std::function<Record()> make) {
  {
    std::lock_guard lock(_mutex);
    // A full intake refuses the new record, whereas the upload queue gives up its oldest. A
    // refused record is left out of _added, so Flush does not wait for it.
    if (_incoming.size() >= _o.maxIncoming) {
      ++_droppedIncoming;
      return;
    }
    _incoming.push_back(std::move(make));
    ++_added;
  }
  _wake.notify_one();
}

void EventJournal::Flush() {
  std::unique_lock lock(_mutex);
  // Makers are taken in order, so _done reaching this count means everything added before the call
  // was handled, including records whose maker threw. Later additions don't prolong the wait.
  uint64_t target = _added;
  if (!_worker.joinable()) {
    lock.unlock();
    Pump();
    return;
  }
  _wake.notify_one();
  _written.wait(lock, [&] { return _done >= target || _stop; });
}

size_t EventJournal::queuedForUpload() const {
  std::lock_guard lock(_pumpMutex);
  return _queue.size();
}

double EventJournal::nextAttemptAt() const {
  std::lock_guard lock(_pumpMutex);
  return _nextAttempt;
}

void EventJournal::WorkerLoop() {
  std::unique_lock lock(_mutex);
  while (!_stop) {
    lock.unlock();
    Pump();
    // Sleep until new records come, or until the next upload attempt is due. Read before taking
    // _mutex again: Pump takes the two locks in the other order.
    double wait = 3600;
    {
      std::lock_guard pl(_pumpMutex);
      // After a successful upload _nextAttempt is 0, so a backlog goes out batch by batch with
      // 0.05 s pauses; after a failure this is the rest of the back-off.
      if (!_queue.empty()) wait = std::max(0.05, _nextAttempt - _o.now());
    }
    lock.lock();
    // Records added during Pump have already sent their wake-up, so the list is checked again
    // under the lock; otherwise they could lie until the wait ends.
    if (_stop || !_incoming.empty()) continue;
    _wake.wait_for(lock, std::chrono::duration<double>(wait));
  }
}

void EventJournal::Pump() {
  std::lock_guard pl(_pumpMutex);
  std::vector<std::function<Record()>> batch;
  uint64_t taken;
  size_t dropped;
  {
    std::lock_guard lock(_mutex);
    dropped = std::exchange(_droppedIncoming, 0);
    batch.assign(std::make_move_iterator(_incoming.begin()), std::make_move_iterator(_incoming.end()));
    _incoming.clear();
    taken = batch.size();
  }
  if (dropped) Log::Warning(_o.tag + std::to_string(dropped) + " events dropped: more came than could be written");
  if (!batch.empty()) WriteRecords(batch);
  {
    std::lock_guard lock(_mutex);
    _done += taken;
  }
  _written.notify_all();
  if (_o.endpoint && !_queue.empty() && _o.now() >= _nextAttempt) TryUpload();
}

void EventJournal::WriteRecords(std::vector<std::function<Record()>>& batch) {
  if (_file && _fileBytes > _o.maxFileBytes) {
    std::fclose(_file);
    _file = nullptr;
    std::error_code ec;
    std::filesystem::rename(_o.file, _o.file.string() + ".old", ec);
  }
  // One failed open turns the journal file off for this object's life; records still reach the
  // upload queue.
  if (!_file && !_fileFailed) {
    std::error_code ec;
    // Appending continues a file from an earlier run, so its size counts toward the limit.
    _fileBytes = std::filesystem::file_size(_o.file, ec);
    if (ec) _fileBytes = 0;
    if (_fileBytes > _o.maxFileBytes) {
      std::filesystem::rename(_o.file, _o.file.string() + ".old", ec);
      _fileBytes = 0;
    }
    _file = std::fopen(_o.file.c_str(), "a");
    if (!_file) {
      _fileFailed = true;
      Log::Error(_o.tag + "cannot write " + _o.file.string() + ": " + std::strerror(errno));
    }
  }
  bool queued = false;
  for (auto& make : batch) {
    Record r;
    try {
      // _mutex is free here, so a maker may Add more records. It must not call Pump, Flush,
      // queuedForUpload or nextAttemptAt, which would wait on work or a lock held by this very
      // Pump.
      r = make();
    } catch (const std::exception& e) {
      Log::Error(_o.tag + "event dropped: " + e.what());
      continue;
    }
    if (_file && std::fprintf(_file, "%s\n", r.fileLine.c_str()) > 0) _fileBytes += r.fileLine.size() + 1;
    if (_o.endpoint && r.upload) {
      _queue.push_back({_nextId++, std::move(*r.upload)});
      queued = true;
    }
  }
  if (_file) std::fflush(_file);
  if (queued) {
    if (_queue.size() > _o.maxQueued) {
      size_t drop = _queue.size() - _o.maxQueued;
      _queue.erase(_queue.begin(), _queue.begin() + long(drop));
      _dropped += drop;
      Log::Warning(_o.tag + "upload queue full: " + std::to_string(drop) + " oldest events dropped");
    }
    SaveQueue();
  }
}

void EventJournal::LoadQueue() {
  std::error_code ec;
  if (!std::filesystem::exists(_o.queueFile, ec)) return;
  if (std::filesystem::file_size(_o.queueFile, ec) > kMaxQueueFileBytes) {
    Log::Error(_o.tag + "upload queue file too large; its events are dropped");
    std::filesystem::remove(_o.queueFile, ec);
    return;
  }
  std::ifstream in(_o.queueFile);
  std::string line;
  size_t bad = 0;
  while (std::getline(in, line)) {
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("id") || !j["id"].is_number_unsigned() || !j.contains("event")) {
      ++bad;
      continue;
    }
    _queue.push_back({j["id"].get<uint64_t>(), std::move(j["event"])});
  }
  if (bad) Log::Warning(_o.tag + "upload queue file damaged: " + std::to_string(bad) + " lines skipped");
  while (_queue.size() > _o.maxQueued) _queue.pop_front();
  // New ids continue above the loaded ones, so the queue keeps rising ids, which Uploaded needs to
  // find the end of a batch.
  for (auto& q : _queue) _nextId = std::max(_nextId, q.id + 1);
  if (bad) SaveQueue();
}

void EventJournal::SaveQueue() {
  std::string text;
  for (auto& q : _queue) text += nlohmann::json{{"id", q.id}, {"event", q.body}}.dump() + "\n";
  std::string error;
  if (text.empty()) {
    std::error_code ec;
    std::filesystem::remove(_o.queueFile, ec);
  } else if (!WriteFileAtomically(_o.queueFile, text.data(), text.size(), &error)) {
    Log::Warning(_o.tag + "upload queue not kept on disk: " + error);
  }
}

void EventJournal::TryUpload() {
  size_t n = std::min(_queue.size(), _o.maxBatch);
  std::vector<nlohmann::json> events;
  for (size_t i = 0; i < n; ++i) events.push_back(_queue[i].body);
  std::string body = _o.makeBody ? _o.makeBody(events) : nlohmann::json(events).dump();
#ifdef __EMSCRIPTEN__
  // Pump runs again while an answer is pending; without this the same batch would be posted twice.
  if (_uploading) return;
  _uploading = true;
  // The queue may lose its oldest entries while the answer is on its way: the batch is known by
  // its last event.
  HttpPostAsync(*_o.endpoint, std::move(body), "application/json",
                [this, lastId = _queue[n - 1].id, alive = std::weak_ptr<bool>(_alive)](HttpResult r) {
                  if (alive.expired()) return;
                  _uploading = false;
                  Uploaded(lastId, r);
                });
}

// In the browser build this function holds the second half of TryUpload; the code after the #endif
// serves both builds. Say ids 5 to 29 were sent and 5 to 7 were dropped meanwhile: lastId 29 gives
// n = 22, so just 8 to 29 are removed and newer events stay.
void EventJournal::Uploaded(uint64_t lastId, const HttpResult& r) {
  size_t n = 0;
  while (n < _queue.size() && _queue[n].id <= lastId) ++n;
#else
  HttpResult r = HttpPost(*_o.endpoint, body, "application/json");
#endif
  if (r.ok()) {
    _queue.erase(_queue.begin(), _queue.begin() + long(n));
    _backoff = 0;
    _nextAttempt = 0;
    SaveQueue();
    return;
  }
  // With the default limits the waits run 2, 4, 8 and so on up to 256, then stay at 300 s until a
  // success resets them.
  _backoff = _backoff == 0 ? _o.firstBackoff : std::min(_o.maxBackoff, _backoff * 2);
  _nextAttempt = _o.now() + _backoff;
  std::string why = r.status ? "status " + std::to_string(r.status) : r.error;
  Log::Warning(_o.tag + "upload to " + _o.endpoint->Printable() + " failed (" + why + "); " + std::to_string(_queue.size()) +
               " events kept, next try in " + std::to_string(int(_backoff)) + " s");
}

}  // namespace tt
