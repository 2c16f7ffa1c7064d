/*
 * Takes DataManager through the life of a save file: first start, later start, pause, quit,
 * damage, a folder without write access and reset. A test may first leave a file with
 * WriteEarlierSave; Boot then creates and configures the manager and runs the load, after which
 * the static getters answer from the loaded record and catalogs. ReadSave shows what a save left
 * on disk. Some tests start a second App in their body, and the statics and file helpers then work
 * on that one, while LogCount still counts lines of the fixture's own game.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/stored_settings.h"
#include "game/data/data_hooks.h"
#include "game/data/data_manager.h"
#include "game/data/game_data_codec.h"
#include "game/bus/game_state_manager.h"
#include "tests/game/data/data_test_app.h"
#include "tests/support/as_player.h"

namespace tt {
namespace {

namespace fs = std::filesystem;
using test::DataTest;

// The manager pointer is borrowed from the App in use. Tests that loop over short-lived Apps clear
// it before each App ends.
class DataManagerTest : public DataTest {
 protected:
  // A manager configured with the shipped content; loaded unless told otherwise.
  DataManager* Boot(bool load = true) {
    // Configuration precedes the load because saved items are merged into the configured catalogs.
    manager = GameObject::Create("DataManager")->AddComponent<DataManager>();
    manager->ConfigureFromContent();
    if (load) Load();
    return manager;
  }
  void Load() {
    // Kept apart from Boot so a test can set up the manager itself, or ask for a second load on
    // the same one.
    manager->StartSequence(DataManager::DoLoad());
    app.RunFrames(2);
  }
  // A save as an earlier run would have left it.
  void WriteEarlierSave(double secondsAgo, const std::function<void(GameData&)>& edit = {}) {
    // A new GameData already holds a player record, so its fields can be set directly. The edit
    // runs last and may override any value given here.
    GameData g;
    g.user->session = 4;
    g.user->totalTimePlay = 100;
    g.user->coin = 500;
    g.user->versionInstall = 7;
    g.user->SetLastTimeUpdate(DateTime::Now().AddSeconds(-secondsAgo));
    if (edit) edit(g);
    // A failed ASSERT returns from this helper only; the calling test goes on.
    ASSERT_TRUE(FileExtend::SaveData("GameData", g));
  }
  // Gives an empty pointer when no save can be read, so tests assert on it before looking inside.
  std::unique_ptr<GameData> ReadSave() { return FileExtend::LoadData<GameData>("GameData"); }

  DataManager* manager = nullptr;
};

TEST_F(DataManagerTest, FirstStartMakesAFreshRecord) {
  int loaded = 0;
  GameData* seen = nullptr;
  // Subscribed before Boot, since the event is raised during the load. The handler receives the
  // live record itself, which the pointer comparison below confirms.
  DataManager::OnLoaded().Subscribe([&](GameData* g) { ++loaded; seen = g; });
  EXPECT_EQ(DataManager::UserData(), nullptr);
  Boot();
  ASSERT_NE(DataManager::UserData(), nullptr);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(seen, DataManager::gameData());
  const UserData& u = *DataManager::UserData();
  EXPECT_EQ(u.Session(), 1);
  EXPECT_TRUE(DataManager::IsFirstTime());
  EXPECT_EQ(u.TotalTimePlay(), 1);
  EXPECT_EQ(u.VersionInstall(), 0);  // the start-up records it, reporting a new install
  EXPECT_EQ(LogCount("CreateData in "), 1);
  EXPECT_EQ(LogCount("[LoadData] Error GameData NOT found"), 1);
  // With no save to merge, the current items come from the configured content, the one numbered 0
  // in each of these catalogs.
  ASSERT_NE(DataManager::CurrentSkin(), nullptr);
  EXPECT_EQ(DataManager::CurrentSkin()->id, "wall_0");
  EXPECT_EQ(DataManager::CurrentLamp()->id, "lamp_0");
  EXPECT_EQ(DataManager::CurrentCeilling()->id, "ceilling_0");
  EXPECT_EQ(DataManager::GameConfig()->maximumLevel, 35);
  EXPECT_FALSE(DataManager::LevelAsset()->allLevels.empty());
}

TEST_F(DataManagerTest, ALaterStartMergesTheSaveAndCountsASessionAfterFifteenMinutes) {
  struct Case {
    double secondsAgo;
    int session;
  };
  // Fifteen minutes are 900 seconds: a gap of 100 keeps session 4, 1000 makes it 5, and three days
  // (259200) still add just one.
  for (const Case c : {Case{100, 4}, Case{1000, 5}, Case{86400 * 3, 5}}) {
    SCOPED_TRACE(c.secondsAgo);
    // The folder is named after the test and the process, so each round gets the same path,
    // emptied again by DataTestConfig.
    App inner(test::DataTestConfig());
    WriteEarlierSave(c.secondsAgo, [](GameData& g) {
      SaveData wall;
      wall.id = "wall_2";
      wall.isUnlocked = true;
      wall.isSelected = true;
      wall.count = 3;
      SaveData stray;
      stray.id = "wall_404";
      stray.isUnlocked = true;
      g.walls = {wall, stray};
      // A part payment without an unlock has to come back as exactly that: 60 paid and the chair
      // still locked.
      SaveData chair;
      chair.id = "chair_4";
      chair.unlockPay = 60;
      g.chairs = {chair};
    });
    Boot();
    const UserData& u = *DataManager::UserData();
    EXPECT_EQ(u.Session(), c.session);
    EXPECT_FALSE(DataManager::IsFirstTime());
    // Time spent away is not play time, so the total stays at 100 even after three days.
    EXPECT_EQ(u.TotalTimePlay(), 100);
    EXPECT_EQ(u.coin, 500);
    EXPECT_EQ(u.VersionInstall(), 7);  // kept from the first install
    // After the merge two walls carry isSelected, the configured first one and the saved wall_2.
    // The saved choice has to win.
    EXPECT_EQ(DataManager::CurrentSkin()->id, "wall_2");
    EXPECT_EQ(DataManager::CurrentSkin()->count, 3);
    EXPECT_TRUE(DataManager::SkinsAsset()->list[0]->isSelected);  // configured selection kept
    EXPECT_EQ(DataManager::ChairsAsset()->list[4]->unlockPay, 60);
    EXPECT_FALSE(DataManager::ChairsAsset()->list[4]->isUnlocked);
    // The saved item lists were merged, not kept: the live record is rebuilt at each save.
    EXPECT_TRUE(DataManager::gameData()->walls.empty());
    // The component goes away with inner at the end of this round, so the pointer must not outlive
    // it.
    manager = nullptr;
  }
}

TEST_F(DataManagerTest, ASessionCountAtItsLimitStaysThere) {
  // An hour is past the fifteen-minute gap, so a session is due, yet adding one to the largest
  // int32 would overflow.
  WriteEarlierSave(3600, [](GameData& g) { g.user->session = std::numeric_limits<int32_t>::max(); });
  Boot();
  EXPECT_EQ(DataManager::UserData()->Session(), std::numeric_limits<int32_t>::max());
}

TEST_F(DataManagerTest, SavingWritesOnlyTouchedItemsAndStampsTheTime) {
  Boot();
  // An unlock touches this chair and a part payment touches the lamp below; either is enough for
  // an item to be written.
  DataManager::ChairsAsset()->list[3]->isUnlocked = true;
  DataManager::LampsAsset()->list[2]->unlockPay = 50;
  DataManager::UserData()->SetTotalCoin(321);
  DataManager::Save(false);
  EXPECT_EQ(LogCount("ConvertData in "), 1);
  EXPECT_EQ(LogCount("SaveData in "), 1);
  EXPECT_EQ(LogCount("Save cloud is not implement!"), 0);
  auto g = ReadSave();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->user->coin, 321);
  EXPECT_LT(std::abs(DateTime::Now().SecondsSince(g->user->LastTimeUpdate())), 5.0);
  // No wall was changed here, yet wall_0 is written: it is the current one. Chairs and lamps
  // likewise hold one entry ahead of the touched item, which is why that sits at index 1.
  ASSERT_EQ(g->walls.size(), 1u);
  EXPECT_EQ(g->walls[0].id, "wall_0");
  ASSERT_EQ(g->chairs.size(), 2u);
  EXPECT_EQ(g->chairs[1].id, "chair_3");
  ASSERT_EQ(g->lamps.size(), 2u);
  EXPECT_EQ(g->lamps[1].unlockPay, 50);
  EXPECT_FALSE(g->lamps[1].isUnlocked);
  // Only the argument differs from the first save: true brings the cloud message, false did not.
  DataManager::Save(true);
  EXPECT_EQ(LogCount("Save cloud is not implement!"), 1);
}

TEST_F(DataManagerTest, PauseSavesUnlessTheStateMachineIsBusyAndQuitAlwaysSaves) {
  Boot();
  GameStateManager::SetBusy(true);
  app.SendPause(true);
  app.SendPause(false);
  // Neither the pause nor the resume may write while busy. The same pause after SetBusy(false)
  // creates the file.
  EXPECT_FALSE(fs::exists(dir / "GameData.gd"));
  GameStateManager::SetBusy(false);
  app.SendPause(true);
  EXPECT_TRUE(fs::exists(dir / "GameData.gd"));
  app.SendPause(false);

  DataManager::UserData()->selectedLevel = 6;
  DataManager::UserData()->SetTotalCoin(77);
  app.SendQuit();
  auto g = ReadSave();
  ASSERT_TRUE(g);
  // The level pick is cleared before the quit save is written, so the file holds -1 and not 6,
  // together with the latest coins.
  EXPECT_EQ(g->user->selectedLevel, -1);
  EXPECT_EQ(g->user->coin, 77);
  // Of the two saves so far, one on pause and one on quit, just one asks for the cloud.
  EXPECT_EQ(LogCount("Save cloud is not implement!"), 1);
}

TEST_F(DataManagerTest, PauseSavesWhicheverManagerHearsOfItFirst) {
  // The state machine marks itself busy when it hears of the pause; that must not stop this save.
  GameObject* boot = GameObject::Create("Boot");
  // Added ahead of DataManager on the same object, which puts the state machine in place to hear
  // of the pause first.
  boot->AddComponent<GameStateManager>();
  manager = boot->AddComponent<DataManager>();
  manager->ConfigureFromContent();
  Load();
  app.SendPause(true);
  EXPECT_TRUE(GameStateManager::isBusy());
  EXPECT_TRUE(fs::exists(dir / "GameData.gd"));
  // With the first file gone, a second save would show up as a new one.
  fs::remove(dir / "GameData.gd");
  // A second pause notification while still paused (busy) does not save again.
  app.SendPause(true);
  EXPECT_FALSE(fs::exists(dir / "GameData.gd"));
  app.SendPause(false);
  EXPECT_FALSE(GameStateManager::isBusy());
}

TEST_F(DataManagerTest, QuitWithoutSaveOnQuitStillClearsTheLevelPick) {
  Boot();
  // With both switches off nothing may reach the disk, so the cleared pick is read from memory
  // instead of from a file.
  manager->saveOnQuit = false;
  manager->saveOnPause = false;
  DataManager::UserData()->selectedLevel = 6;
  app.SendPause(true);
  app.SendQuit();
  EXPECT_EQ(DataManager::UserData()->selectedLevel, -1);
  EXPECT_FALSE(fs::exists(dir / "GameData.gd"));
}

using test::AsPlayer;

// A file that cannot be opened gives the same empty result as an empty one, so the unreadable case
// below restores read access before it compares.
std::vector<uint8_t> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST_F(DataManagerTest, ADamagedSaveIsKeptAsideAndTheBackupTakesOver) {
  // The first three kinds alter the bytes and the fourth replaces the file by a folder. The last
  // takes away permission only: its contents are still good, so it must be left in place rather
  // than set aside.
  enum class Damage { TruncatedByOneByte, FlippedByte, Empty, FolderInItsPlace, Unreadable };
  struct Case {
    const char* name;
    Damage damage;
    bool backup;
  };
  const Case cases[] = {
      {"truncated", Damage::TruncatedByOneByte, true}, {"truncated, no backup", Damage::TruncatedByOneByte, false},
      {"flipped byte", Damage::FlippedByte, true},     {"flipped byte, no backup", Damage::FlippedByte, false},
      {"empty", Damage::Empty, true},                  {"empty, no backup", Damage::Empty, false},
      {"a folder", Damage::FolderInItsPlace, true},    {"a folder, no backup", Damage::FolderInItsPlace, false},
      {"unreadable", Damage::Unreadable, true},        {"unreadable, no backup", Damage::Unreadable, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App inner(test::DataTestConfig());
    const fs::path folder = inner.dataDir();
    const fs::path save = folder / "GameData.gd";
    if (c.backup) WriteEarlierSave(3600, [](GameData& g) { g.user->coin = 111; });
    WriteEarlierSave(3600, [](GameData& g) { g.user->coin = 222; });
    // This copy is damaged and written back, then serves as the expected contents of the file that
    // was set aside.
    std::vector<uint8_t> bytes = FileBytes(save);
    switch (c.damage) {
      case Damage::TruncatedByOneByte: bytes.pop_back(); break;
      case Damage::FlippedByte: bytes.back() ^= 0xFF; break;  // the stream's end record
      case Damage::Empty: bytes.clear(); break;
      default: break;
    }
    if (c.damage == Damage::FolderInItsPlace) {
      // The entry inside lets a later check see that the folder was moved with its contents, not
      // replaced by an empty one.
      fs::remove(save);
      fs::create_directories(save / "inside");
    } else {
      std::ofstream(save, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Comes after the write above, which needs access to the file.
    if (c.damage == Damage::Unreadable) fs::permissions(save, fs::perms::none);

    fs::permissions(folder, fs::perms::all);  // the player's own folder, whoever runs the test
    AsPlayer([&] {
      std::vector<std::string> told;
      // Set before Boot, because the problem is found and told during the load.
      DataHooks::Current().showProgressProblem = [&](const std::string& text) { told.push_back(text); };
      Boot();
      ASSERT_NE(DataManager::UserData(), nullptr);
      // 222 must never come back from the main file: the answer is the backup's 111 or the 0 of a
      // fresh record.
      EXPECT_EQ(DataManager::UserData()->coin, c.backup ? 111 : 0);
      std::vector<fs::path> aside;
      // Searching backwards from position 0 can match only at the front of the name, so this is a
      // test for a prefix.
      for (auto& e : fs::directory_iterator(folder))
        if (e.path().filename().string().rfind("GameData.gd.damaged-", 0) == 0) aside.push_back(e.path());

      if (c.damage == Damage::Unreadable) {
        // Not damaged: it stays where it is, the player hears of it, and this run never writes over it.
        EXPECT_TRUE(aside.empty());
        EXPECT_THAT(told, ::testing::ElementsAre(DataManager::kProgressUnreadable));
        DataManager::Save(false);
        DataManager::Save(false);
        EXPECT_FALSE(DataManager::CanSave());
        EXPECT_EQ(told.size(), 1u);
        // A save that replaced the file would have brought other permissions with it, so none
        // shows the file was left alone.
        EXPECT_EQ(fs::status(save).permissions() & fs::perms::all, fs::perms::none);
      } else {
        ASSERT_EQ(aside.size(), 1u);
        if (c.damage == Damage::FolderInItsPlace) EXPECT_TRUE(fs::is_directory(aside[0] / "inside"));
        else EXPECT_EQ(FileBytes(aside[0]), bytes);
        // The player is told only when nothing could be recovered, and only once.
        if (c.backup) {
          EXPECT_TRUE(told.empty());
        } else {
          EXPECT_THAT(told, ::testing::ElementsAre(DataManager::kProgressKeptAside));
        }
        // With the damaged save out of the way, saving works again: 333 goes into a new main file
        // while the one set aside keeps its bytes.
        DataManager::UserData()->SetTotalCoin(333);
        DataManager::Save(false);
        auto reread = ReadSave();
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->user->coin, 333);
        if (c.damage != Damage::FolderInItsPlace) {
          EXPECT_EQ(FileBytes(aside[0]), bytes);  // never deleted
        }
      }
      manager = nullptr;
    });
    if (c.damage == Damage::Unreadable) {
      // Access returns only after the load and both refused saves. The bytes must still be those
      // of the 222 save.
      fs::permissions(save, fs::perms::owner_read);
      EXPECT_EQ(FileBytes(save), bytes);
    }
  }
}

TEST_F(DataManagerTest, EverySaveKeepsThePreviousOneAsTheBackup) {
  Boot();
  // After three saves the main file holds 30 and the backup 20; the save with 10 has been pushed
  // out.
  for (int coins : {10, 20, 30}) {
    DataManager::UserData()->SetTotalCoin(coins);
    DataManager::Save(false);
  }
  ASSERT_TRUE(fs::exists(dir / "GameData.gd.bak"));
  // ReadSave asks for the main name, so the backup takes that place before it is read.
  fs::rename(dir / "GameData.gd.bak", dir / "GameData.gd");
  auto previous = ReadSave();
  ASSERT_TRUE(previous);
  EXPECT_EQ(previous->user->coin, 20);
}

TEST_F(DataManagerTest, AFolderThatCannotBeWrittenIsSaidAndPlayGoesOn) {
  // Takes write access from everyone, the owner included, but leaves the folder open to listing
  // and reading.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                         fs::perms::others_read | fs::perms::others_exec);
  AsPlayer([&] {
    std::vector<std::string> told;
    DataHooks::Current().showProgressProblem = [&](const std::string& text) { told.push_back(text); };
    Boot();
    ASSERT_NE(DataManager::UserData(), nullptr);
    // The player hears of it during the load, before any save is asked for. The failed save below
    // adds an error to the log but no second message.
    EXPECT_THAT(told, ::testing::ElementsAre(DataManager::kProgressNotSaved));
    EXPECT_EQ(LogCount("progress cannot be saved", LogLevel::Error), 1) << LogText();
    DataManager::Save(false);
    EXPECT_EQ(LogCount("[SaveData] Exception: GameData", LogLevel::Error), 1);
    EXPECT_EQ(told.size(), 1u);
  });
  // Write access comes back so the folder's contents can be removed when the game ends.
  fs::permissions(dir, fs::perms::owner_all);
}

TEST_F(DataManagerTest, LoadRunsOncePerProcess) {
  Boot();
  GameData* first = DataManager::gameData();
  // The second load leaves a warning and the existing record; the same pointer proves it was not
  // replaced.
  Load();
  EXPECT_EQ(DataManager::gameData(), first);
  EXPECT_EQ(LogCount("GameData not NULL", LogLevel::Warning), 1);
  // Without an instance the load sequence ends at once.
  App other(test::DataTestConfig());
  // This App has no DataManager, so another component has to host the sequence.
  auto* holder = GameObject::Create("Holder")->AddComponent<FileExtend>();
  holder->StartSequence(DataManager::DoLoad());
  other.RunFrames(2);
  // Null although the first App still holds a record: the getter answers for the App in use.
  EXPECT_EQ(DataManager::gameData(), nullptr);
}

TEST_F(DataManagerTest, CheapestLockedGoldItemAndDeveloperResets) {
  Boot();
  EXPECT_EQ(DataManager::MinItemCoinValue(), 200);
  // Takes a catalog of any type with a list, and leaves items with other unlock rules locked.
  auto unlockGold = [](auto* catalog) {
    for (auto& item : catalog->list)
      if (item->_unlockType == UnlockType::Gold) item->isUnlocked = true;
  };
  unlockGold(DataManager::SkinsAsset());
  unlockGold(DataManager::WindowAsset());
  unlockGold(DataManager::FloorAsset());
  unlockGold(DataManager::CeillingAsset());
  unlockGold(DataManager::CarpetsAsset());
  unlockGold(DataManager::ChairsAsset());
  unlockGold(DataManager::TableAssets());
  EXPECT_EQ(DataManager::MinItemCoinValue(), 200);  // the lamps still have some
  unlockGold(DataManager::LampsAsset());
  // With no locked gold item left, 0 means there is nothing to buy, not a price.
  EXPECT_EQ(DataManager::MinItemCoinValue(), 0);

  DataManager::ResetDecorRoom();
  EXPECT_FALSE(DataManager::SkinsAsset()->list[3]->isUnlocked);
  EXPECT_TRUE(DataManager::SkinsAsset()->list[0]->isSelected);

  // The first save finds no earlier file to keep, so it takes a second one to produce a backup.
  DataManager::Save(false);
  DataManager::Save(false);
  ASSERT_TRUE(fs::exists(dir / "GameData.gd.bak"));
  // Saved to disk first, so the reset has to clear both the value in memory and the stored one.
  // The checks below look at each separately.
  PlayerPrefs::SetInt("BtnMusic", 1);
  PlayerPrefs::Save();
  DataManager::Reset();
  EXPECT_FALSE(fs::exists(dir / "GameData.gd"));
  EXPECT_FALSE(fs::exists(dir / "GameData.gd.bak"));  // else the next start would load it
  EXPECT_FALSE(PlayerPrefs::HasKey("BtnMusic"));
  EXPECT_FALSE(StoredSettings(dir / "settings.json").HasKey("BtnMusic"));
  EXPECT_NE(DataManager::UserData(), nullptr);  // memory is left alone
  EXPECT_EQ(LogCount("Reset game data"), 1);
}

TEST_F(DataManagerTest, TheBonusOfferTableHasSixTitledEntries) {
  Boot();
  const auto& modes = DataManager::levelAndModeToOfferDict();
  ASSERT_EQ(modes.size(), 6u);
  EXPECT_EQ(modes.at(7), PlayMode::DOP);
  EXPECT_EQ(DataManager::stepToNextOfferDict().at(7), 3);
  EXPECT_EQ(DataManager::stepToNextOfferDict().at(4), 4);
  // Not every offer level has a story: 7 has none and 25 has one, so at() would throw for 7.
  EXPECT_EQ(DataManager::storyToOfferByLevelDict().count(7), 0u);
  EXPECT_EQ(DataManager::storyToOfferByLevelDict().at(25), 4);
  for (auto& [level, mode] : modes) EXPECT_FALSE(DataManager::offerTitleByLevel().at(level).empty()) << level;
  // The first table level at or above the player's level: 5 leads to the drag offer at 7.
  auto next = modes.lower_bound(5);
  ASSERT_NE(next, modes.end());
  EXPECT_EQ(next->first, 7);
  // 26 lies beyond the last offer, so the search returns end(), which must not be dereferenced.
  EXPECT_EQ(modes.lower_bound(26), modes.end());
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

// A plain TEST, because a fixture's game would still be running while the body checks for the
// folder.
TEST(DataTestFixture, StopsTheGameBeforeItRemovesItsFolder) {
  // The game saves on quit: a fixture that removed its folder first would find it made again.
  std::filesystem::path folder;
  {
    test::TestGame game;
    // Copied out, since game.dir is gone once the block ends and the game stops.
    folder = game.dir;
    auto* manager = GameObject::Create("DataManager")->AddComponent<DataManager>();
    manager->ConfigureFromContent();
    manager->StartSequence(DataManager::DoLoad());
    game.app.RunFrames(2);
    // Changed without a Save call, so a setting is pending at shutdown besides the player record.
    PlayerPrefs::SetInt("BtnMusic", 1);
    ASSERT_NE(DataManager::UserData(), nullptr);
  }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace tt
