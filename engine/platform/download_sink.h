#pragma once
// Where a download's body goes: written chunk by chunk on the request's worker, then kept or
// thrown away once the transfer has ended.
#include <cstddef>
#include <string>

namespace tt {

class DownloadSink {
 public:
  virtual ~DownloadSink() = default;
  virtual bool Write(const void* data, size_t size) = 0;
  // Keeps what was written; false (with the reason) when it could not.
  virtual bool Commit(std::string* why = nullptr) = 0;
  virtual void Discard() = 0;
};

}  // namespace tt
