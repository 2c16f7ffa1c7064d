/*
 * Lists the drag levels as buttons and starts the one that is tapped. Create builds the card and
 * one inactive template button; FillData then has the pool supply a copy for each catalog entry,
 * and SetUp fills it in. A tap stores the choice in the user data, posts the selection event and
 * loads the game. The screen closes by hearing that event, so a button needs no reference to the
 * screen.
 */
#include "game/screens/ui_dop_level_selection.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/level_catalogs.h"
#include "game/data/user_data.h"
#include "game/screens/level_grid.h"
#include "game/screens/screen_kit.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_toast.h"

namespace tt {

namespace {
// Used for the template and for the grid's cells, which must have the same size.
constexpr Vec2 kCell{250, 300};

GameObject* BuildButtonTemplate(Transform* parent) {
  RectTransform* rt = UIBuilder::CreateRect("DOPLevelTemplate", parent, kCell);
  Image* face = rt->gameObject()->AddComponent<Image>();
  face->shape = ImageShape::RoundedRect;
  face->cornerRadius = Theme::RadiusPanel;
  face->color = Theme::Card;
  face->outlineWidth = 6;
  face->outlineColor = Theme::Purple.face;
  Button* b = rt->gameObject()->AddComponent<Button>();
  b->SetTargetGraphic(face);
  // Copies find their parts by these names (the pool does not carry references over).
  Image* avatar = UIBuilder::RoundedImage("Avatar", rt, {210, 210}, Color::White(), Theme::RadiusPanel);
  avatar->preserveAspect = true;
  avatar->raycastTarget = false;
  UIBuilder::Place(static_cast<RectTransform*>(avatar->transform()), {0.5f, 1}, {0.5f, 1}, {0, -16});
  RectTransform* textRt = UIBuilder::CreateRect("Caption", rt, {230, 60});
  UIBuilder::Place(textRt, {0.5f, 0}, {0.5f, 0}, {0, 12});
  Text* text = UIBuilder::Label("Text", textRt, "", Theme::FontCaption, Theme::Ink, TextAnchor::MiddleCenter, true);
  text->raycastTarget = false;
  rt->gameObject()->AddComponent<DOPLevelButton>();
  rt->gameObject()->SetActive(false);
  return rt->gameObject();
}

}  // namespace

// ---- DOPLevelButton

void DOPLevelButton::Awake() {
  // SetUp binds as well, so it does not depend on Awake having run. Bind fills only the references
  // that are still empty.
  Bind();
  // Added here and not in SetUp, which may run again on the same button and would add a second
  // listener.
  if (auto* b = GetComponent<Button>()) b->onClick.AddListener(this, [this] { OnTap(); });
}

void DOPLevelButton::Bind() {
  if (!levelText)
    if (Transform* t = transform()->Find("Caption/Text")) levelText = t->GetComponent<Text>();
  if (!imgAvatar)
    if (Transform* t = transform()->Find("Avatar")) imgAvatar = t->GetComponent<Image>();
}

// With a frontier of 3, index 3 is captioned with 4 and drawn in full colour, while index 4 is
// dimmed. The colour is set in both cases because a reused button may still carry the other one.
// Without user data the frontier counts as 0.
void DOPLevelButton::SetUp(const DOPLevelData& data) {
  Bind();
  levelIndex = data.levelIndex;
  gameObject()->SetName("DOPLevel_" + std::to_string(levelIndex));
  const UserData* u = DataManager::UserData();
  const int frontier = u ? u->dopLevel : 0;
  if (Text* t = levelText.get()) t->text = screen_kit::Tr("base_Level", std::to_string(levelIndex + 1));
  if (Image* img = imgAvatar.get()) {
    img->sprite = screen_kit::Art(data.levelAvatar);
    img->color = levelIndex > frontier ? kLockedTint : Color::White();
  }
}

// Taps count only in the idle state. With a frontier of 3, a tap on 5 shows the locked message for
// level 6, a tap on 1 stores 1 as a replay, and a tap on 3 stores -1, which stands for the
// frontier. The play mode is set before the game is loaded.
void DOPLevelButton::OnTap() {
  UserData* u = DataManager::UserData();
  if (!u || GameStateManager::CurrentState() != GameState::Idle) return;
  const int frontier = u->dopLevel;
  if (levelIndex > frontier) {
    UIToast::ShowError(screen_kit::Tr("base_ToastDOPLevelNotUnlocked", std::to_string(levelIndex + 1)));
    return;
  }
  if (levelIndex < frontier) {
    u->selectedDopLevel = levelIndex;
    PostEvent(this, EventID::OnSelectDOPLevel, levelIndex);
  } else {
    // A replay left over from an earlier visit must not stand in for the frontier.
    u->selectedDopLevel = -1;
    PostEvent(this, EventID::OnSelectDOPLevel);
  }
  DataManager::flags().playMode = PlayMode::DOP;
  GameStateManager::LoadGame();
}

// ---- UIDOPLevelSelection

UIDOPLevelSelection* UIDOPLevelSelection::Create(Transform& canvas) {
  using namespace screen_kit;
  UIAnimation* anim = ScreenPanel("DOPLevelSelection", canvas, UIAnimation::NavigationType::Popup);
  Transform* root = anim->transform();
  const level_grid::GridCard ui =
      level_grid::BuildGridCard(root, "base_DOPMode", "Stages", {{860, 1280}, kCell, {30, 30}, 3});
  Transform* templates = level_grid::Templates(root);

  auto* screen = Attach(anim, ui.back);
  screen->stagesRect = ui.grid;
  screen->levelButtonTemplate = BuildButtonTemplate(templates);
  return screen;
}

// Listens only while enabled. OnDisable must name the same object and method, or the registration
// would not be found and removed.
void UIDOPLevelSelection::OnEnable() {
  RegisterListener(this, EventID::OnSelectDOPLevel, Callback::Of(this, &UIDOPLevelSelection::OnSelectDOPLevel));
}

void UIDOPLevelSelection::OnDisable() {
  RemoveListener(this, EventID::OnSelectDOPLevel, Callback::Of(this, &UIDOPLevelSelection::OnSelectDOPLevel));
}

void UIDOPLevelSelection::OnSelectDOPLevel(const EventParam&) { Hide(); }

void UIDOPLevelSelection::FillData() {
  tt::DOPLevelAsset* catalog = DataManager::DOPLevelAsset();
  if (!catalog) {
    Log::Warning("[DOPLevelSelection] no drag level catalog");
    return;
  }
  const auto& levels = catalog->allDopLevels;
  // The buttons made earlier are kept in selectLevelButtons for reuse. An entry must not be null,
  // and its own levelIndex, not its place in the list, decides what the button shows and plays.
  level_grid::FillPooled(selectLevelButtons, levelButtonTemplate.get(), stagesRect.get(), levels.size(),
                         [&](DOPLevelButton& b, size_t i) { b.SetUp(*levels[i]); });
}

}  // namespace tt
