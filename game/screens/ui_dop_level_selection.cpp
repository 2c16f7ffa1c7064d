#include "game/screens/ui_dop_level_selection.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/level_catalogs.h"
#include "game/data/user_data.h"
#include "game/screens/screen_kit.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_toast.h"
#include "game/util/object_pool.h"

namespace tt {

namespace {
struct DopSelectionStatics {
  UIDOPLevelSelection* instance = nullptr;
};
DopSelectionStatics& S() { return App::Current().Statics<DopSelectionStatics>(); }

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
  Bind();
  if (auto* b = GetComponent<Button>()) b->onClick.AddListener(this, [this] { OnTap(); });
}

void DOPLevelButton::Bind() {
  if (!levelText)
    if (Transform* t = transform()->Find("Caption/Text")) levelText = t->GetComponent<Text>();
  if (!imgAvatar)
    if (Transform* t = transform()->Find("Avatar")) imgAvatar = t->GetComponent<Image>();
}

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

UIDOPLevelSelection* UIDOPLevelSelection::Instance() { return S().instance; }

UIDOPLevelSelection* UIDOPLevelSelection::Create(Transform& canvas) {
  using namespace screen_kit;
  UIAnimation* anim = ScreenPanel("DOPLevelSelection", canvas, UIAnimation::NavigationType::Popup);
  Transform* root = anim->transform();
  Image* dim = UIBuilder::RoundedImage("Dim", root, {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(dim->transform())->Stretch();

  RectTransform* card = UIBuilder::Card("Card", root, {960, 1640});
  UIBuilder::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  RectTransform* titleRt = UIBuilder::CreateRect("Title", card, {860, 110});
  UIBuilder::Place(titleRt, {0.5f, 1}, {0.5f, 1}, {0, -40});
  Localize(UIBuilder::Label("Text", titleRt, "", Theme::FontTitle, Theme::Ink, TextAnchor::MiddleCenter, true,
                            Theme::DisplayFont),
           "base_DOPMode");

  RectTransform* stages = UIBuilder::CreateRect("Stages", card, {860, 1280});
  UIBuilder::Place(stages, {0.5f, 1}, {0.5f, 1}, {0, -170});
  auto* grid = stages->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = kCell;
  grid->spacing = {30, 30};
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = 3;
  grid->childAlignment = TextAnchor::UpperCenter;

  Button* back = Pill("BtnBack", card, "base_Back", Theme::Orange, {500, Theme::ButtonHeight});
  UIBuilder::Place(back->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 50});

  RectTransform* templates = UIBuilder::CreateRect("Templates", root, {0, 0});
  templates->gameObject()->SetActive(false);

  auto* screen = anim->gameObject()->AddComponent<UIDOPLevelSelection>();
  S().instance = screen;
  screen->anim = anim;
  screen->stagesRect = stages;
  screen->levelButtonTemplate = BuildButtonTemplate(templates);
  back->onClick.AddListener(screen, [screen] { screen->Hide(); });
  return screen;
}

void UIDOPLevelSelection::Awake() {
  S().instance = this;
  if (!anim) anim = GetComponent<UIAnimation>();
}

void UIDOPLevelSelection::OnDestroy() {
  if (S().instance == this) S().instance = nullptr;
}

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
  std::erase_if(selectLevelButtons, [](const WeakRef<DOPLevelButton>& b) { return !b; });
  if (!selectLevelButtons.empty() && selectLevelButtons.size() == levels.size()) {
    for (size_t i = 0; i < levels.size(); ++i) selectLevelButtons[i]->SetUp(*levels[i]);
    return;
  }
  if (levelButtonTemplate) ObjectPool::RecycleAll(levelButtonTemplate.get());
  selectLevelButtons.clear();
  for (const auto& level : levels) {
    GameObject* obj = ObjectPool::Spawn(levelButtonTemplate.get(), stagesRect.get());
    if (!obj) continue;
    obj->SetActive(true);
    auto* button = obj->GetComponent<DOPLevelButton>();
    if (!button) continue;
    button->SetUp(*level);
    selectLevelButtons.emplace_back(button);
  }
}

void UIDOPLevelSelection::Show() {
  if (anim) anim->Show();
}

void UIDOPLevelSelection::Hide() {
  if (anim) anim->Hide();
}

UIAnimStatus UIDOPLevelSelection::Status() const { return anim ? anim->Status() : UIAnimStatus::IsHide; }

}  // namespace tt
