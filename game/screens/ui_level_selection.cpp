/*
 * Builds the grid of main levels and turns a tap on a cell into a game start. FillData has the
 * pool supply one button a level and SetUp gives each its index. OnTap compares that index with
 * the player's level, writes the choice into the user data, posts OnSelectLevel and then loads the
 * game. The screen listens for that same event while it is enabled and hides on it, so a button
 * needs no pointer to its screen.
 */
#include "game/screens/ui_level_selection.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/game_config.h"
#include "game/data/level_catalogs.h"
#include "game/data/user_data.h"
#include "game/screens/level_grid.h"
#include "game/screens/screen_kit.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_toast.h"

namespace tt {

namespace {
constexpr Vec2 kCell{160, 160};

// A count, not an index: with the fallback of 35, used when there is no config, the last level has
// index 34.
int MaximumLevel() {
  const GameConfig* c = DataManager::GameConfig();
  return c ? c->maximumLevel : 35;
}

// The child named Text is found again by that name in Bind, so the two must change together. The
// template ends up inactive so that it does not show as a cell itself.
GameObject* BuildButtonTemplate(Transform* parent) {
  RectTransform* rt = UIBuilder::CreateRect("LevelTemplate", parent, kCell);
  Image* face = rt->gameObject()->AddComponent<Image>();
  face->shape = ImageShape::RoundedRect;
  face->cornerRadius = Theme::RadiusPanel;
  face->color = level_grid::kLockedLook;
  rt->gameObject()->AddComponent<Button>()->SetTargetGraphic(face);
  Text* t = UIBuilder::Label("Text", rt, "", Theme::FontTitle, Color::White(), TextAnchor::MiddleCenter, true,
                             Theme::DisplayFont);
  // The label and the lock let touches through to the face, which is the button's target.
  t->raycastTarget = false;
  Image* lock = screen_kit::Icon("Lock", rt, "icons/lock", {80, 80});
  lock->raycastTarget = false;
  rt->gameObject()->AddComponent<SelectLevelButton>();
  rt->gameObject()->SetActive(false);
  return rt->gameObject();
}

}  // namespace

// ---- SelectLevelButton

void SelectLevelButton::Awake() {
  Bind();
  if (auto* b = GetComponent<Button>()) b->onClick.AddListener(this, [this] { OnTap(); });
}

// Runs from both Awake and SetUp, so a button can be set up whichever comes first. References
// already filled are kept.
void SelectLevelButton::Bind() {
  if (!levelTextlevelText)
    if (Transform* t = transform()->Find("Text")) levelTextlevelText = t->GetComponent<Text>();
  if (!btnImg) btnImg = GetComponent<Image>();
}

// Can be called again on a button in use: index, object name and look are all rewritten. Without
// user data the cell is painted as for level 0.
void SelectLevelButton::SetUp(int index) {
  Bind();
  levelIndex = index;
  gameObject()->SetName("Level_" + std::to_string(index));
  const UserData* u = DataManager::UserData();
  const int f = u ? u->level : 0;
  level_grid::PaintLevelCell(transform(), levelTextlevelText.get(), btnImg.get(), index, f);
}

// With the player at level 7, index 8 only shows a toast naming level 9, index 3 starts a replay
// and index 7 plays the frontier.
void SelectLevelButton::OnTap() {
  UserData* u = DataManager::UserData();
  if (!u || GameStateManager::CurrentState() != GameState::Idle) return;
  const int f = u->level;
  if (levelIndex > f) {
    UIToast::ShowError(screen_kit::Tr("base_ToastLevelNotUnlocked", std::to_string(levelIndex + 1)));
    return;
  }
  // A list start plays the main levels, never a premium story left selected.
  u->selectedStory = -1;
  u->isInPremiumProgress = false;
  if (levelIndex < f) {
    u->selectedLevel = levelIndex;
    PostEvent(this, EventID::OnSelectLevel, levelIndex);
  } else {
    // A replay left over from an earlier visit must not stand in for the frontier.
    u->selectedLevel = -1;
    PostEvent(this, EventID::OnSelectLevel);
  }
  // Mode and selection are both written before LoadGame, so loading starts from this choice.
  DataManager::flags().playMode = PlayMode::ABChoice;
  GameStateManager::LoadGame();
}

// ---- UILevelSelection

UILevelSelection* UILevelSelection::Create(Transform& canvas) {
  using namespace screen_kit;
  UIAnimation* anim = ScreenPanel("LevelSelection", canvas, UIAnimation::NavigationType::Popup);
  Transform* root = anim->transform();
  // 35 levels in rows of five under the title: seven rows fit the card without scrolling.
  const level_grid::GridCard ui =
      level_grid::BuildGridCard(root, "base_Levels", "Stages", {{900, 1260}, kCell, {20, 20}, 5});
  Transform* templates = level_grid::Templates(root);

  auto* screen = Attach(anim, ui.back);
  screen->stagesRect = ui.grid;
  screen->levelButtonTemplate = BuildButtonTemplate(templates);
  return screen;
}

void UILevelSelection::OnEnable() {
  RegisterListener(this, EventID::OnSelectLevel, Callback::Of(this, &UILevelSelection::OnSelectLevel));
}

void UILevelSelection::OnDisable() {
  RemoveListener(this, EventID::OnSelectLevel, Callback::Of(this, &UILevelSelection::OnSelectLevel));
}

void UILevelSelection::OnSelectLevel(const EventParam&) { Hide(); }

void UILevelSelection::FillData() {
  // A negative configured count must stop at zero here, since the cast to size_t would make it
  // enormous.
  const int count = std::max(0, MaximumLevel());
  level_grid::FillPooled(selectLevelButtons, levelButtonTemplate.get(), stagesRect.get(), static_cast<size_t>(count),
                         [](SelectLevelButton& b, size_t i) { b.SetUp(static_cast<int>(i)); });
}

void UILevelSelection::UnlockAllLevels() {
  UserData* u = DataManager::UserData();
  if (!u) return;
  // The last level becomes the frontier: a count of 35 gives level 34. The buttons are then set up
  // again with their own index to show it.
  u->level = std::max(0, MaximumLevel() - 1);
  for (auto& b : selectLevelButtons)
    if (b) b->SetUp(b->levelIndex);
  // A story's progress becomes its level count, while the drag level below stops at its last
  // index. Story indexes outside the fixed arrays are skipped, as they would write out of bounds.
  if (tt::PremiumStoryAsset* stories = DataManager::PremiumAsset())
    for (const auto& s : stories->allStories)
      if (s && s->index >= 0 && s->index < PremiumStory::kMaxStories) {
        u->isStoryUnlocked[static_cast<size_t>(s->index)] = true;
        u->premiumLevels[static_cast<size_t>(s->index)] = static_cast<int32_t>(s->premiumLevels.size());
      }
  if (tt::DOPLevelAsset* dop = DataManager::DOPLevelAsset())
    u->dopLevel = std::max(0, static_cast<int>(dop->allDopLevels.size()) - 1);
  // Posted last, so that listeners read the finished progress.
  PostEvent(this, EventID::OnUnlockedAllLevel);
}

}  // namespace tt
