#pragma once
// Runs a test body as a user that file permissions apply to: root reads every file, so under root
// the body runs in a child that drops to "nobody" (folders it needs must be open to it). Failures
// inside are printed by the child and fail the test through its exit status.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>

namespace tt::test {

inline void AsPlayer(const std::function<void()>& body) {
  if (::getuid() != 0) return body();
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(3);
    try {
      body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "exception: %s\n", e.what());
      _exit(2);
    }
    std::fflush(nullptr);
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // A container without a "nobody" to become cannot show permissions at all.
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot drop root privileges here";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (2: an exception)";
}

}  // namespace tt::test
