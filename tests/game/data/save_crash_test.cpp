#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "game/data/game_data_codec.h"
#include "game/util/file_extend.h"
#include "tests/game/data/data_test_app.h"

namespace tt {
namespace {

using test::DataTest;
namespace fs = std::filesystem;

// One save of a run: every part of it derives from n, so a torn or mixed file cannot pass the check.
GameData SaveNumber(int n) {
  GameData g;
  g.user->coin = n;
  g.user->level = n;
  g.user->name = "run " + std::to_string(n);
  for (int k = 0; k < n % 7; ++k) {
    SaveData s;
    s.id = std::to_string(n) + "/" + std::to_string(k);
    s.unlockPay = n;
    g.walls.push_back(s);
  }
  return g;
}

bool IsSaveNumber(const GameData& g, int& n) {
  if (!g.user) return false;
  n = g.user->coin;
  if (g.user->level != n || g.user->name != "run " + std::to_string(n) || int(g.walls.size()) != n % 7) return false;
  for (int k = 0; k < n % 7; ++k)
    if (g.walls[size_t(k)].id != std::to_string(n) + "/" + std::to_string(k) || g.walls[size_t(k)].unlockPay != n) return false;
  return true;
}

class SaveCrashTest : public DataTest {};

// A fixed number of kills, never a time limit, so a slow machine runs the same test; the
// longer run asks for more through TALETAP_CRASH_TRIALS (the sanitizer build runs 1,000).
int Trials() {
  const char* asked = std::getenv("TALETAP_CRASH_TRIALS");
  return asked && *asked ? std::max(1, std::atoi(asked)) : 100;
}

TEST_F(SaveCrashTest, AKillMidSaveLeavesThePreviousOrTheNewSave) {
  std::mt19937 rng(1234);
  int last = -1;  // the newest save seen on disk so far
  const int trials = Trials();
  int kills = 0;
  for (; kills < trials; ++kills) {
    const int from = last + 1;
    // Until saves 0 and 1 are on disk the child tells of each one it finished, and is let finish
    // them: on a loaded machine a start-up can outlast every random kill time.
    const int needed = std::max(0, 2 - from);
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(done[0]);
      // The child saves as fast as it can until it is killed.
      for (int n = from;; ++n) {
        FileExtend::SaveData("GameData", SaveNumber(n));
        if (n - from < needed && ::write(done[1], "s", 1) != 1) _exit(4);
      }
    }
    ::close(done[1]);
    bool told = true;
    for (int got = 0; told && got < needed; ++got) {
      pollfd wait{done[0], POLLIN, 0};
      char byte;
      told = ::poll(&wait, 1, 60'000) == 1 && ::read(done[0], &byte, 1) == 1;
    }
    ::close(done[0]);
    if (!told) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      FAIL() << "the saving child never finished a save";
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 12000)(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    // The backup, when there is one, is a whole earlier save.
    if (fs::exists(dir / "GameData.gd.bak")) {
      fs::copy_file(dir / "GameData.gd.bak", dir / "Backup.gd", fs::copy_options::overwrite_existing);
      auto backup = FileExtend::LoadData<GameData>("Backup");
      ASSERT_TRUE(backup) << "after kill " << kills << ": " << LogText();
      int b = -1;
      ASSERT_TRUE(IsSaveNumber(*backup, b)) << "after kill " << kills;
    }
    FileExtend::SaveRecovery recovery;
    auto loaded = FileExtend::LoadDataRecovering<GameData>("GameData", recovery);
    ASSERT_TRUE(recovery.keptAside.empty()) << "after kill " << kills << ": " << LogText();
    if (last < 0 && !loaded) continue;  // killed before the first save was done
    ASSERT_TRUE(loaded) << "after kill " << kills << ": " << LogText();
    ASSERT_FALSE(recovery.fromBackup) << "after kill " << kills;
    int n = -1;
    ASSERT_TRUE(IsSaveNumber(*loaded, n)) << "after kill " << kills;
    // Either the save that was there before this child ran, or one the child finished.
    ASSERT_GE(n, last) << "after kill " << kills;
    last = n;
  }
  RecordProperty("trials", kills);
  EXPECT_GT(last, 0);
  // The temporaries of killed writes are cleared by the next load.
  for (auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace tt
