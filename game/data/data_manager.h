#pragma once
// The single owner of the player's data and the game's catalogs: builds the run-time catalogs,
// reads the save file and merges it in, publishes everything through static accessors, and writes
// the save when the application pauses or quits and whenever another part asks.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/data/content_loader.h"
#include "game/data/game_data.h"
#include "game/util/enum_names.h"

namespace tt {

enum class PlayMode : int32_t { ABChoice = 0, DOP = 1 };

template <>
struct EnumNames<PlayMode> {
  static constexpr std::string_view typeName = "PlayMode";
  static constexpr std::array<EnumEntry<PlayMode>, 2> entries{{{PlayMode::ABChoice, "ABChoice"}, {PlayMode::DOP, "DOP"}}};
};

class DataManager : public Component {
 public:
  // Configured in the boot scene (ConfigureFromContent fills them from content/).
  std::shared_ptr<tt::SkinsAsset> skinsAsset;
  std::shared_ptr<tt::WindowsAsset> windowAsset;
  std::shared_ptr<tt::FloorsAsset> floorAsset;
  std::shared_ptr<tt::CeillingAsset> ceillingAsset;
  std::shared_ptr<tt::CarpetsAsset> carpetsAsset;
  std::shared_ptr<tt::ChairsAsset> chairsAsset;
  std::shared_ptr<tt::TablesAsset> tableAssets;
  std::shared_ptr<tt::LampsAsset> lampsAsset;
  std::shared_ptr<tt::LevelAsset> levelAsset;
  std::shared_ptr<tt::DOPLevelAsset> dopLevelAsset;
  std::shared_ptr<tt::PremiumStoryAsset> premiumAsset;
  std::shared_ptr<tt::ConfigAsset> configAsset;
  bool saveOnPause = true;
  bool saveOnQuit = true;

  void Configure(const DataContent& content);
  // The catalogs and configuration of the game's content/ folder.
  void ConfigureFromContent();

  // ---- class-wide state
  static DataManager* instance();
  static bool IsFirstTime();
  static GameData* gameData();
  // The player record; null before loading.
  static tt::UserData* UserData();
  static tt::GameConfig* GameConfig();
  static Event<GameData*>& OnLoaded();

  static tt::SkinsAsset* SkinsAsset();
  static tt::WindowsAsset* WindowAsset();
  static tt::FloorsAsset* FloorAsset();
  static tt::CeillingAsset* CeillingAsset();
  static tt::CarpetsAsset* CarpetsAsset();
  static tt::ChairsAsset* ChairsAsset();
  static tt::TablesAsset* TableAssets();
  static tt::LampsAsset* LampsAsset();
  static tt::LevelAsset* LevelAsset();
  static tt::DOPLevelAsset* DOPLevelAsset();
  static tt::PremiumStoryAsset* PremiumAsset();

  static SkinData* CurrentSkin();
  static void SetCurrentSkin(SkinData* v);
  static WindowsData* CurrentWindow();
  static void SetCurrentWindow(WindowsData* v);
  static FloorData* CurrentFloor();
  static void SetCurrentFloor(FloorData* v);
  static CeillingData* CurrentCeilling();
  static void SetCurrentCeilling(CeillingData* v);
  static CarpetData* CurrentCarpet();
  static void SetCurrentCarpet(CarpetData* v);
  static ChairData* CurrentChair();
  static void SetCurrentChair(ChairData* v);
  static TableData* CurrentTable();
  static void SetCurrentTable(TableData* v);
  static LampData* CurrentLamp();
  static void SetCurrentLamp(LampData* v);

  // Flags that carry choices between screens.
  struct Flags {
    PlayMode playMode = PlayMode::ABChoice;
    bool startPremiumFromLevelSelect = false;
    bool isLevelLoaded = false;
    bool forceShowShop = false;
    bool lastLevelIsPremium = false;
    bool adInterOrRewardClicked = false;
    bool playLevelPrevCurrentLevel = false;
    bool isSuperHeroLevel = false;
  };
  static Flags& flags();

  // The bonus offers of the result screen, by main-mode level.
  static const std::map<int32_t, PlayMode>& levelAndModeToOfferDict();
  static const std::map<int32_t, std::string>& offerTitleByLevel();
  static const std::map<int32_t, int32_t>& stepToNextOfferDict();
  static const std::map<int32_t, int32_t>& storyToOfferByLevelDict();

  // ---- operations
  static void Save(bool saveCloud);
  // The boot flow's timed load; ends once the data is present (or after 5 s of frames).
  static Sequence DoLoad();
  static void Reset();
  static void ResetAndUpdateData();
  // Lowest coin price of a not yet owned Gold item over the eight catalogs; 0 when none.
  static int32_t MinItemCoinValue();
  static void ResetDecorRoom();

  static constexpr const char* kFileName = "GameData";
  // What the player is told (once per run) when their progress is in trouble.
  static constexpr const char* kProgressKeptAside = "Your progress could not be read; it was kept aside";
  static constexpr const char* kProgressUnreadable = "Your progress could not be opened; this game will not be saved over it";
  static constexpr const char* kProgressNotSaved = "Your progress cannot be saved on this device";
  // False once the save turned out unreadable: this run leaves it as it is.
  static bool CanSave();

 protected:
  void Awake() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  void HandlePause(bool paused);
  static void Load();
  static void AddBonusLevelConfig();
};

}  // namespace tt
