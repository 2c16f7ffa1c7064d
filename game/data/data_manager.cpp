/*
 * Keeps the player's data and the run-time catalogs in one record held by the running App, which
 * the static methods reach through S(). Load builds the catalogs, merges the save into them,
 * repairs the player record, publishes the result and then raises onLoaded. Save goes the other
 * way: it turns the catalogs' state into lists inside gameData and writes that to disk. Awake has
 * to register the component before Load, which takes the configured catalogs from it. A save that
 * cannot be opened sets saveBlocked, and from then on Save leaves the file alone.
 */
#include "game/data/data_manager.h"
#include "game/data/progress_repair.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"
#include "engine/core/time.h"
#include "engine/core/data_folder.h"
#include "engine/sdk/crash_reporter.h"
#include "game/data/data_hooks.h"
#include "game/data/game_data_codec.h"
#include "game/bus/game_state_manager.h"
#include "game/util/file_extend.h"
#include "game/util/saturating.h"

namespace tt {

namespace {

// This state belongs to the App, not to the component: destroying the manager clears only the
// instance pointer, while the catalogs and the player's data stay reachable through the accessors.
struct DataManagerStatics {
  DataManager* instance = nullptr;
  std::shared_ptr<SkinsAsset> skins;
  std::shared_ptr<WindowsAsset> windows;
  std::shared_ptr<FloorsAsset> floors;
  std::shared_ptr<CeillingAsset> ceillings;
  std::shared_ptr<CarpetsAsset> carpets;
  std::shared_ptr<ChairsAsset> chairs;
  std::shared_ptr<TablesAsset> tables;
  std::shared_ptr<LampsAsset> lamps;
  std::shared_ptr<LevelAsset> levels;
  std::shared_ptr<DOPLevelAsset> dopLevels;
  std::shared_ptr<PremiumStoryAsset> stories;
  // Null until Load has merged the save or started a fresh record; DoLoad waits for it and Save
  // refuses to run without it.
  std::unique_ptr<GameData> gameData;
  bool isFirstTime = false;
  Event<GameData*> onLoaded;
  DataManager::Flags flags;
  std::map<int32_t, PlayMode> levelAndModeToOffer;
  std::map<int32_t, std::string> offerTitleByLevel;
  std::map<int32_t, int32_t> stepToNextOffer;
  std::map<int32_t, int32_t> storyToOfferByLevel;
  // The save could not be opened (permissions): it is never written over in this run.
  bool saveBlocked = false;
  std::vector<std::string> problemsShown;
};

DataManagerStatics& S() { return App::Current().Statics<DataManagerStatics>(); }

// Milliseconds since start, for the load and save timing lines.
long long MsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// A run-time catalog holding the configured catalog's records (the same records, not copies).
template <class TCatalog>
void BuildRuntime(std::shared_ptr<TCatalog>& runtime, const std::shared_ptr<TCatalog>& configured, const char* line) {
  // A catalog built earlier in this run is kept, so a repeated Load does not invalidate the raw
  // pointers the accessors have handed out.
  if (runtime) {
    Log::Info(line);
    return;
  }
  // Made even when nothing is configured, because Load merges the save through these pointers
  // without a null check.
  runtime = std::make_shared<TCatalog>();
  if (configured) runtime->list = configured->list;
}

// The level catalogs each name their list differently, so the caller passes the member to copy,
// such as &LevelAsset::allLevels.
template <class TCatalog>
void BuildRuntimeLevels(std::shared_ptr<TCatalog>& runtime, const std::shared_ptr<TCatalog>& configured, const char* line,
                        auto member) {
  if (runtime) {
    Log::Info(line);
    return;
  }
  runtime = std::make_shared<TCatalog>();
  if (configured) (*runtime).*member = (*configured).*member;
}

// Lowers best to the cheapest locked Gold item of one catalog and otherwise leaves it, so one
// variable can be carried through several catalogs. With best at 500, a locked item at 300 makes
// it 300, and an owned one at 100 changes nothing.
template <class TCatalog>
void MinGold(const TCatalog* catalog, int32_t& best) {
  if (!catalog) return;
  for (auto& item : catalog->list)
    if (!item->isUnlocked && item->_unlockType == UnlockType::Gold && item->_unlockPrice < best) best = item->_unlockPrice;
}

// Renumbers the items by their position and leaves the first one as the only item owned and
// selected. An empty list stays empty.
template <class TCatalog>
void ResetRoom(TCatalog* catalog) {
  if (!catalog) return;
  for (size_t i = 0; i < catalog->list.size(); ++i) {
    auto& item = *catalog->list[i];
    item.index = int32_t(i);
    item.isUnlocked = i == 0;
    item.isSelected = i == 0;
  }
}

// Once per run and text: the player hears of a problem with their progress, the crash reporter too.
void ReportProgressProblem(const std::string& text, const std::string& details) {
  auto& shown = S().problemsShown;
  // Only the text is compared, not the details: an unwritable folder and a later storage refusal
  // share kProgressNotSaved, so the second is neither shown nor recorded.
  if (std::find(shown.begin(), shown.end(), text) != shown.end()) return;
  shown.push_back(text);
  CrashReporter::RecordNonFatal("[DataManager] " + details);
  DataHooks::Current().ShowProgressProblem(text);
}

// A missing catalog gives an empty list, which Load skips when it reads the save back.
template <class TCatalog>
std::vector<SaveData> SavedForm(const TCatalog* catalog) {
  return catalog ? catalog->itemSaveList() : std::vector<SaveData>{};
}

}  // namespace

// ---- configuration and lifecycle

void DataManager::Configure(const DataContent& c) {
  // Only the configured pointers change here. The run-time catalogs are built in Load and then
  // kept, so configuring again after a load does not replace them.
  skinsAsset = c.skinsAsset;
  windowAsset = c.windowAsset;
  floorAsset = c.floorAsset;
  ceillingAsset = c.ceillingAsset;
  carpetsAsset = c.carpetsAsset;
  chairsAsset = c.chairsAsset;
  tableAssets = c.tableAssets;
  lampsAsset = c.lampsAsset;
  levelAsset = c.levelAsset;
  dopLevelAsset = c.dopLevelAsset;
  premiumAsset = c.premiumAsset;
  configAsset = c.configAsset;
}

void DataManager::ConfigureFromContent() { Configure(ContentLoader::LoadAll(FileExtend::ContentDir())); }

void DataManager::Awake() {
  S().instance = this;
  // The application's pause event comes before any component hears of the pause, so the state
  // machine's busy flag still says whether it was busy before this pause, whichever component the
  // engine tells first (the state machine marks itself busy in its own pause handler).
  App::Current().applicationPaused.Subscribe(this, [this](bool paused) {
    // A disabled manager, or one on an inactive object, does not save on pause.
    if (isActiveAndEnabled()) HandlePause(paused);
  });
}

void DataManager::OnDestroy() {
  // When another manager has registered itself in the meantime, destroying this one must not clear
  // the newer pointer.
  if (S().instance == this) S().instance = nullptr;
}

// Saves on the way into a pause, not on resume, and skips the save while the state machine is
// busy.
void DataManager::HandlePause(bool paused) {
  if (paused && saveOnPause && !GameStateManager::isBusy()) Save(false);
}

void DataManager::OnApplicationQuit() {
  // Cleared before the save, so the file written on quit holds no selected level.
  if (auto* u = UserData()) u->selectedLevel = -1;
  if (saveOnQuit) Save(true);
}

// ---- accessors

DataManager* DataManager::instance() { return S().instance; }
bool DataManager::IsFirstTime() { return S().isFirstTime; }
bool DataManager::CanSave() { return !S().saveBlocked; }
GameData* DataManager::gameData() { return S().gameData.get(); }
tt::UserData* DataManager::UserData() {
  auto& s = S();
  return s.gameData ? s.gameData->user.get() : nullptr;
}
// The configuration is read from the registered component, not from the shared record, so unlike
// the catalogs it is null again once the manager is destroyed.
tt::GameConfig* DataManager::GameConfig() {
  auto* self = S().instance;
  return self && self->configAsset ? self->configAsset->gameConfig.get() : nullptr;
}
Event<GameData*>& DataManager::OnLoaded() { return S().onLoaded; }

// The catalog accessors return pointers the caller does not own; they are null until Load has
// built the catalogs.
tt::SkinsAsset* DataManager::SkinsAsset() { return S().skins.get(); }
tt::WindowsAsset* DataManager::WindowAsset() { return S().windows.get(); }
tt::FloorsAsset* DataManager::FloorAsset() { return S().floors.get(); }
tt::CeillingAsset* DataManager::CeillingAsset() { return S().ceillings.get(); }
tt::CarpetsAsset* DataManager::CarpetsAsset() { return S().carpets.get(); }
tt::ChairsAsset* DataManager::ChairsAsset() { return S().chairs.get(); }
tt::TablesAsset* DataManager::TableAssets() { return S().tables.get(); }
tt::LampsAsset* DataManager::LampsAsset() { return S().lamps.get(); }
tt::LevelAsset* DataManager::LevelAsset() { return S().levels.get(); }
tt::DOPLevelAsset* DataManager::DOPLevelAsset() { return S().dopLevels.get(); }
tt::PremiumStoryAsset* DataManager::PremiumAsset() { return S().stories.get(); }

// Generates a getter and a setter for each decor kind: the Skin line gives CurrentSkin and
// SetCurrentSkin over S().skins. Before the catalogs exist the getter returns null and the setter
// does nothing.
#define TT_CURRENT_ITEM(Name, Type, field)                        \
  Type* DataManager::Current##Name() {                            \
    auto& c = S().field;                                          \
    return c ? c->Current() : nullptr;                            \
  }                                                               \
  void DataManager::SetCurrent##Name(Type* v) {                   \
    if (auto& c = S().field) c->SetCurrent(v);                    \
  }
TT_CURRENT_ITEM(Skin, SkinData, skins)
TT_CURRENT_ITEM(Window, WindowsData, windows)
TT_CURRENT_ITEM(Floor, FloorData, floors)
TT_CURRENT_ITEM(Ceilling, CeillingData, ceillings)
TT_CURRENT_ITEM(Carpet, CarpetData, carpets)
TT_CURRENT_ITEM(Chair, ChairData, chairs)
TT_CURRENT_ITEM(Table, TableData, tables)
TT_CURRENT_ITEM(Lamp, LampData, lamps)
#undef TT_CURRENT_ITEM

DataManager::Flags& DataManager::flags() { return S().flags; }
const std::map<int32_t, PlayMode>& DataManager::levelAndModeToOfferDict() { return S().levelAndModeToOffer; }
const std::map<int32_t, std::string>& DataManager::offerTitleByLevel() { return S().offerTitleByLevel; }
const std::map<int32_t, int32_t>& DataManager::stepToNextOfferDict() { return S().stepToNextOffer; }
const std::map<int32_t, int32_t>& DataManager::storyToOfferByLevelDict() { return S().storyToOfferByLevel; }

// ---- load

void DataManager::Load() {
  auto& s = S();
  if (!s.instance) throw std::runtime_error("Data Manager instance is NULL. Maybe it hasn't been created.");
  DataManager& self = *s.instance;
  const auto start = std::chrono::steady_clock::now();
  // Filled as a local and handed over only after the merge, so an exception on the way leaves
  // gameData null instead of half filled.
  auto data = std::make_unique<GameData>();

  // The catalogs come before the save is read, because the saved lists are merged into their
  // records.
  BuildRuntime(s.skins, self.skinsAsset, "SkinsAsset is not NULL");
  BuildRuntime(s.windows, self.windowAsset, "WindowAsset is not NULL");
  BuildRuntime(s.floors, self.floorAsset, "FloorAsset is not NULL");
  BuildRuntime(s.ceillings, self.ceillingAsset, "CeillingAsset is not NULL");
  BuildRuntime(s.carpets, self.carpetsAsset, "CarpetsAsset is not NULL");
  BuildRuntime(s.chairs, self.chairsAsset, "ChairsAsset is not NULL");
  BuildRuntime(s.tables, self.tableAssets, "TableAssets is not NULL");
  BuildRuntime(s.lamps, self.lampsAsset, "LampsAsset is not NULL");
  BuildRuntimeLevels(s.levels, self.levelAsset, "LevelAsset is not NULL", &LevelAsset::allLevels);
  BuildRuntimeLevels(s.dopLevels, self.dopLevelAsset, "DOPLevelAsset is not NULL", &DOPLevelAsset::allDopLevels);
  BuildRuntimeLevels(s.stories, self.premiumAsset, "PremiumStoryAsset is not NULL", &PremiumStoryAsset::allStories);

  // The install and current builds are the start-up's to record, with the install type it reports.
  std::string folderProblem;
  // A folder that cannot be written is only reported; loading goes on, since an existing save may
  // still be readable.
  if (!FolderIsWritable(App::Current().dataDir(), &folderProblem))
    ReportProgressProblem(kProgressNotSaved, "progress cannot be saved: " + folderProblem);
  // Storage that turns out refused or full later (the browser's) is told the same way, once; the
  // game plays on with what it holds in memory.
  OnDataFolderPersistenceProblem([](const std::string& why) {
    ReportProgressProblem(kProgressNotSaved, "progress will not outlive this session: " + why);
  });
  FileExtend::SaveRecovery recovery;
  std::unique_ptr<GameData> saved = FileExtend::LoadDataRecovering<GameData>(kFileName, recovery);
  if (recovery.save == FileExtend::SaveRead::Unreadable) {
    // Set before the report, and nothing here clears it again: the run plays on in memory while
    // the file on disk keeps its contents.
    s.saveBlocked = true;
    ReportProgressProblem(kProgressUnreadable, "the save cannot be opened and will not be saved over: " + recovery.problem);
  } else if (!recovery.keptAside.empty() && !saved) {
    // Only the file names go into the details, not their full paths; two files come out as "first,
    // second".
    std::string aside;
    for (const auto& p : recovery.keptAside) aside += (aside.empty() ? "" : ", ") + p.filename().string();
    ReportProgressProblem(kProgressKeptAside, "no save could be read, a fresh one is started; kept aside: " + aside + " (" + recovery.problem + ")");
  } else if (!recovery.keptAside.empty()) {
    // The backup stood in for the damaged save, so the crash reporter hears of it but the player
    // is shown nothing.
    CrashReporter::RecordNonFatal("[DataManager] the save could not be read and was kept aside; its backup was loaded: " + recovery.problem);
  }
  if (saved) {
    // An empty list in the save means nothing was stored for that kind, so its catalog keeps the
    // configured state instead of being merged with nothing.
    if (!saved->walls.empty()) s.skins->ConvertToData(saved->walls);
    if (!saved->windows.empty()) s.windows->ConvertToData(saved->windows);
    if (!saved->floors.empty()) s.floors->ConvertToData(saved->floors);
    if (!saved->ceillings.empty()) s.ceillings->ConvertToData(saved->ceillings);
    if (!saved->carpets.empty()) s.carpets->ConvertToData(saved->carpets);
    if (!saved->chairs.empty()) s.chairs->ConvertToData(saved->chairs);
    if (!saved->tables.empty()) s.tables->ConvertToData(saved->tables);
    if (!saved->lamps.empty()) s.lamps->ConvertToData(saved->lamps);
    // A save without a player record leaves the fresh one that GameData came with, so data->user
    // can be used below in either case.
    if (saved->user) data->user = saved->user;
    tt::UserData& u = *data->user;
    // A start within 15 minutes of the last save continues the same session.
    if (DateTime::Now().SecondsSince(u.LastTimeUpdate()) >= 900) u.SetSession(SaturatingAdd(u.Session(), 1));
    Log::Info("LoadData in " + std::to_string(MsSince(start)) + "ms");
  } else {
    tt::UserData& u = *data->user;
    // Without a save there is no earlier session to continue, so this start is counted at once.
    u.SetSession(SaturatingAdd(u.Session(), 1));
    Log::Info("CreateData in " + std::to_string(MsSince(start)) + "ms");
  }

  // From here the accessors see the data; the repairs below work directly on the published record.
  s.gameData = std::move(data);
  tt::UserData& u = *s.gameData->user;
  // Play never spends below zero, so a negative balance is a damaged or edited save.
  if (u.coin < 0) {
    Log::Warning("[DataManager] the saved coin balance " + std::to_string(u.coin) + " is repaired to 0");
    u.coin = 0;
  }
  // Needs the DOP and story catalogs built above, and runs before onLoaded so that listeners see
  // the repaired progress.
  RepairProgress(u, s.dopLevels.get(), s.stories.get());
  // A play time of 0 marks the first start. Raising it to 1 makes the next start an ordinary one,
  // provided a save is written in between.
  if (u.TotalTimePlay() == 0) {
    s.isFirstTime = true;
    u.SetTotalTimePlay(1);
  }
  // Listeners receive the merged and repaired data, but the offer tables are filled only after
  // they return.
  s.onLoaded.Raise(s.gameData.get());
  AddBonusLevelConfig();
}

void DataManager::AddBonusLevelConfig() {
  auto& s = S();
  // The tables are emptied first, so a repeated load rebuilds them from the rows below alone.
  s.levelAndModeToOffer.clear();
  s.offerTitleByLevel.clear();
  s.stepToNextOffer.clear();
  s.storyToOfferByLevel.clear();
  struct Offer {
    int32_t level;
    PlayMode mode;
    int32_t steps;
    int32_t story;  // -1: none
    const char* title;
  };
  // One row per level, spread over maps that share the level as key. Level 4 gets ABChoice, 4
  // steps, its title and story 0; a second row with the same level would overwrite the first.
  static const Offer kOffers[] = {
      {4, PlayMode::ABChoice, 4, 0, "A hero's story awaits"},
      {7, PlayMode::DOP, 3, -1, "Drag and drop puzzles"},
      {10, PlayMode::ABChoice, 3, 1, "A new story to unlock"},
      {15, PlayMode::ABChoice, 5, 2, "Another story opens"},
      {20, PlayMode::ABChoice, 5, 3, "One more story"},
      {25, PlayMode::ABChoice, 5, 4, "The last story"},
  };
  for (const Offer& o : kOffers) {
    s.levelAndModeToOffer[o.level] = o.mode;
    s.offerTitleByLevel[o.level] = o.title;
    s.stepToNextOffer[o.level] = o.steps;
    // Story 0 is a real entry, hence the test against 0 and not for a nonzero value. Level 7
    // carries -1 and gets no key, so a lookup there has to allow for a miss.
    if (o.story >= 0) s.storyToOfferByLevel[o.level] = o.story;
  }
}

// The load itself runs in one go, before the first frame wait. Data that is already present is
// kept and only logged.
Sequence DataManager::DoLoad() {
  if (!S().instance) co_return;
  if (S().gameData) {
    Log::Warning("GameData not NULL");
  } else {
    // Load throws when no manager is registered, and reading may fail too; caught here, the boot
    // flow carries on.
    try {
      Load();
    } catch (const std::exception& e) {
      Log::Error(std::string("[DataManager] ") + e.what());
    }
  }
  double counted = 0;
  // After a successful load this loop is skipped. After a failed one it logs once per frame until
  // the frame times add up to 5 seconds, then ends with gameData still null, so what follows has
  // to check for it.
  while (!S().gameData && counted < 5) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", counted);
    Log::Warning(std::string("GameData load ") + buf);
    counted += Time::deltaTime();
    co_await WaitFrame{};
  }
}

// ---- save and reset

void DataManager::Save(bool saveCloud) {
  auto& s = S();
  // Saving before the load has finished would put an empty record over the player's file, so
  // nothing is written until the data is there.
  if (!s.instance || !s.gameData || !s.gameData->user) return;
  if (s.saveBlocked) {
    Log::Warning("[SaveData] Not saved: " + std::string(kFileName) + ".gd could not be opened and is left as it was");
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  // Load measures the 15 minutes of a continued session from this time, so it has to be stamped
  // before the data is written.
  s.gameData->user->SetLastTimeUpdate(DateTime::Now());
  GameData& d = *s.gameData;
  // The catalogs hold the current state of the items, and Load does not copy the saved lists into
  // gameData. These lists are therefore rebuilt for each save; without that, unlocks made during
  // play would be missing from the file.
  d.walls = SavedForm(s.skins.get());
  d.windows = SavedForm(s.windows.get());
  d.floors = SavedForm(s.floors.get());
  d.ceillings = SavedForm(s.ceillings.get());
  d.carpets = SavedForm(s.carpets.get());
  d.chairs = SavedForm(s.chairs.get());
  d.tables = SavedForm(s.tables.get());
  d.lamps = SavedForm(s.lamps.get());
  Log::Info("ConvertData in " + std::to_string(MsSince(start)) + "ms");
  FileExtend::SaveData(kFileName, d);
  Log::Info("SaveData in " + std::to_string(MsSince(start)) + "ms");
  if (saveCloud) Log::Info("Save cloud is not implement!");
}

// Clears what is stored on disk; gameData and the catalogs in memory stay as they are.
void DataManager::Reset() {
  // The backup goes too, or the next start would bring the old progress back from it.
  FileExtend::DeleteData(kFileName);
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Save();  // gone from disk too, not only until the next start
  Log::Info("Reset game data");
}

void DataManager::ResetAndUpdateData() {
  try {
    Reset();
    Log::Info("Reset and Update data to BUILD!!!");
  } catch (const std::exception& e) {
    Log::Error(std::string("Please update and save DATA before build!!!\n") + e.what());
  }
}

// Starts from the largest int32 as the mark for nothing found, and turns that into 0 at the end.
// Locked Gold items at 300 and 150 in two catalogs give 150; when all Gold items are owned the
// answer is 0.
int32_t DataManager::MinItemCoinValue() {
  auto& s = S();
  int32_t best = std::numeric_limits<int32_t>::max();
  MinGold(s.skins.get(), best);
  MinGold(s.windows.get(), best);
  MinGold(s.floors.get(), best);
  MinGold(s.ceillings.get(), best);
  MinGold(s.carpets.get(), best);
  MinGold(s.chairs.get(), best);
  MinGold(s.tables.get(), best);
  MinGold(s.lamps.get(), best);
  return best == std::numeric_limits<int32_t>::max() ? 0 : best;
}

// Works on the configured catalogs. The run-time ones share the same records, so the room in play
// is reset with them, and the change reaches the disk with the next Save.
void DataManager::ResetDecorRoom() {
  auto* self = S().instance;
  if (!self) return;
  ResetRoom(self->skinsAsset.get());
  ResetRoom(self->windowAsset.get());
  ResetRoom(self->floorAsset.get());
  ResetRoom(self->ceillingAsset.get());
  ResetRoom(self->carpetsAsset.get());
  ResetRoom(self->chairsAsset.get());
  ResetRoom(self->tableAssets.get());
  ResetRoom(self->lampsAsset.get());
}

}  // namespace tt
