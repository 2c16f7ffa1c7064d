/*
 * Checks that one holder at a time can lock a data folder, across processes and within one, and
 * that atomic file writes keep the previous contents. The lock test forks a child that takes the
 * lock and reports through a pipe; the parent is refused, kills the child and then succeeds. The
 * write test works on real files in a temporary folder.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/data_folder.h"
#include "engine/platform/data_folder_lock.h"

namespace tt {
namespace {

namespace fs = std::filesystem;

// The process id keeps runs at the same time apart. The folder does not exist on return, so
// callers that need it must create it.
fs::path Folder(const char* name) {
  fs::path dir = fs::temp_directory_path() / ("taletap-lock-" + std::string(name) + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  return dir;
}

TEST(DataFolderLockTest, ASecondCopyIsRefusedUntilTheFirstIsKilled) {
  const fs::path dir = Folder("copies");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t first = fork();
  ASSERT_GE(first, 0);
  // The child must not return into the test runner, so it ends through _exit or waits here to be
  // killed.
  if (first == 0) {
    DataFolderLock lock;
    const char ok = lock.Acquire(dir) == DataFolderLock::Result::Acquired ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    for (;;) pause();  // holds the lock until killed
  }
  // With the parent's write end closed, the read below returns 0 if the child dies without
  // reporting; otherwise it would block for good.
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1) << "the first copy never reported";
  close(ready[0]);
  ASSERT_EQ(answer, 'y');

  DataFolderLock second;
  std::string why;
  EXPECT_EQ(second.Acquire(dir, &why), DataFolderLock::Result::HeldElsewhere);
  EXPECT_NE(why.find("another copy"), std::string::npos) << why;
  EXPECT_FALSE(second.held());

  kill(first, SIGKILL);
  int status = 0;
  // SIGKILL gives the child no chance to clean up, so the system has to drop its lock. Waiting
  // here makes sure the process has ended before the next attempt.
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_EQ(second.Acquire(dir), DataFolderLock::Result::Acquired);
  // Within one process the lock is one's own too: a second holder is refused, and release frees it.
  DataFolderLock third;
  EXPECT_EQ(third.Acquire(dir), DataFolderLock::Result::HeldElsewhere);
  second.Release();
  EXPECT_EQ(third.Acquire(dir), DataFolderLock::Result::Acquired);
  third.Release();
  fs::remove_all(dir);
}

TEST(DataFolderTest, EveryAtomicWriteHasATemporaryOfItsOwnAndKeepsThePreviousFile) {
  const fs::path dir = Folder("atomic");
  ASSERT_TRUE(EnsureFolder(dir));
  const fs::path file = dir / "save.gd", backup = dir / "save.gd.bak";
  ASSERT_TRUE(WriteFileAtomically(file, "one", 3, nullptr, backup));
  EXPECT_FALSE(fs::exists(backup));  // nothing to keep yet
  // Someone else's temporary under the old fixed name is neither used nor removed.
  fs::path stale = file;
  stale += ".tmp";
  { std::FILE* f = std::fopen(stale.c_str(), "w"); std::fputs("other", f); std::fclose(f); }
  ASSERT_TRUE(WriteFileAtomically(file, "two", 3, nullptr, backup));
  EXPECT_EQ(fs::file_size(stale), 5u);
  EXPECT_EQ(fs::file_size(file), 3u);
  ASSERT_TRUE(fs::exists(backup));
  // The fourth byte stays zero and ends the string for the comparison.
  char text[4] = {};
  std::FILE* f = std::fopen(backup.c_str(), "r");
  ASSERT_TRUE(f);
  EXPECT_EQ(std::fread(text, 1, 3, f), 3u);
  std::fclose(f);
  EXPECT_STREQ(text, "one");
  // A temporary's name is the file's name, ".tmp-" and numbers; other suffixes must not be taken
  // for one.
  EXPECT_TRUE(IsAtomicWriteTemporary(file, "save.gd.tmp-123-4"));
  EXPECT_FALSE(IsAtomicWriteTemporary(file, "save.gd.tmp-x"));
  EXPECT_FALSE(IsAtomicWriteTemporary(file, "save.gd.bak"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace tt
