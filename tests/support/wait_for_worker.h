#pragma once
// Waits for work done on another thread. The deadline is wall time and generous, because only a
// worker that never runs should reach it: then the test fails loudly, naming what never happened,
// instead of going on as if it had.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace tt::test {

inline constexpr std::chrono::seconds kWorkerDeadline{60};

// Calls step() (a frame, say) until done() holds; false, with a test failure, at the deadline.
template <class Done, class Step>
bool WaitForWorker(Done&& done, Step&& step, const std::string& what,
                   std::chrono::steady_clock::duration limit = kWorkerDeadline) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) {
      ADD_FAILURE() << "waited " << std::chrono::duration_cast<std::chrono::seconds>(limit).count()
                    << " s and the worker never finished: " << what;
      return false;
    }
    step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace tt::test
