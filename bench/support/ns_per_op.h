#pragma once
// Nanoseconds per call of f over n calls, after a short warm-up; for benchmarks that time a loop
// of their own to set beside another process's figure.
#include <chrono>

namespace tt::bench {

template <class F>
double NsPerOp(int n, F&& f) {
  for (int i = 0; i < 50; ++i) f();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / n;
}

}  // namespace tt::bench
