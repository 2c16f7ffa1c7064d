/*
 * Shows the premium stories as cards and, in a second panel, the level buttons of the chosen
 * story. A tap on a card selects an unlocked story, or plays a rewarded video first, and posts
 * OnSelectStory; the screen then finds the story in the catalog and fills in its levels. A tap on
 * an open level records the choice in the user data and posts OnSelectLevelPremium, on which the
 * screen hides its panels and loads the game. Cards and buttons reach the screen only through
 * these events, which it hears while enabled. Unlocks and progress sit in arrays of the player
 * record, and Slot checks a story's index before they are read or written.
 */
#include "game/screens/ui_special_level_selection.h"

#include <algorithm>
#include <cmath>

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
#include "game/screens/screen_ads.h"
#include "game/screens/screen_kit.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_toast.h"
#include "game/util/object_pool.h"

namespace tt {

namespace {
constexpr Vec2 kStoryCell{400, 400};
constexpr Vec2 kLevelCell{220, 220};

// A story's slot in the player record; -1 when the catalog gives an index the record cannot hold.
int Slot(const PremiumStory* story) {
  if (!story || story->index < 0 || story->index >= PremiumStory::kMaxStories) return -1;
  return story->index;
}

// Reads 0 when there is no player record or no slot, so such a story looks not yet started.
int Progress(const PremiumStory* story) {
  const UserData* u = DataManager::UserData();
  const int slot = Slot(story);
  return u && slot >= 0 ? u->premiumLevels[static_cast<size_t>(slot)] : 0;
}

// A reference that is already set is kept, which lets Bind run from both Awake and SetUp. A path
// that is not there leaves the reference empty, and the users of these references test for that.
template <class T>
void Find(WeakRef<T>& ref, Transform* root, const char* path) {
  if (ref) return;
  if (Transform* t = root->Find(path)) ref = t->GetComponent<T>();
}
void FindObject(WeakRef<GameObject>& ref, Transform* root, const char* path) {
  if (ref) return;
  if (Transform* t = root->Find(path)) ref = t->gameObject();
}

// The face is the graphic the button reacts with. The pictures and texts laid over it turn their
// raycastTarget off, so a touch anywhere on the card goes to the face.
Image* Face(RectTransform* rt, Color outline) {
  Image* face = rt->gameObject()->AddComponent<Image>();
  face->shape = ImageShape::RoundedRect;
  face->cornerRadius = Theme::RadiusPanel;
  face->color = Theme::Card;
  face->outlineWidth = 6;
  face->outlineColor = outline;
  rt->gameObject()->AddComponent<Button>()->SetTargetGraphic(face);
  return face;
}

Text* Caption(const char* name, Transform* parent, Vec2 size, Vec2 at, int font) {
  RectTransform* rt = UIBuilder::CreateRect(name, parent, size);
  UIBuilder::Place(rt, {0.5f, 0}, {0.5f, 0}, at);
  Text* t = UIBuilder::Label("Text", rt, "", font, Theme::Ink, TextAnchor::MiddleCenter, true);
  t->raycastTarget = false;
  return t;
}

// The child names here are the paths SelectPremiumStoryButton::Bind looks up, such as "Name/Text"
// and "Progress/Fill"; renaming one silently leaves that part of the card unset.
GameObject* BuildStoryTemplate(Transform* parent) {
  RectTransform* rt = UIBuilder::CreateRect("StoryTemplate", parent, kStoryCell);
  Face(rt, Theme::Purple.face);
  Image* avatar = UIBuilder::RoundedImage("Avatar", rt, {236, 236}, Color::White(), Theme::RadiusPanel);
  avatar->preserveAspect = true;
  avatar->raycastTarget = false;
  UIBuilder::Place(static_cast<RectTransform*>(avatar->transform()), {0.5f, 1}, {0.5f, 1}, {0, -16});
  Caption("Name", rt, {380, 60}, {0, 80}, Theme::FontCaption);
  RectTransform* bar = UIBuilder::CreateRect("Progress", rt, {320, 44});
  UIBuilder::Place(bar, {0.5f, 0}, {0.5f, 0}, {0, 22});
  // Track, fill and percent are created in drawing order: the fill covers the track and the text
  // stays readable on top.
  UIBuilder::RoundedImage("Track", bar, {320, 44}, Theme::Grey.face, 22)->raycastTarget = false;
  Image* fill = UIBuilder::RoundedImage("Fill", bar, {320, 44}, Theme::Green.face, 22);
  fill->raycastTarget = false;
  // A filled image is cut off by its fill amount, from 0 to 1, so the bar grows without changing
  // its size.
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->SetFillAmount(0);
  Text* pct = UIBuilder::Label("Text", bar, "", Theme::FontSmall, Theme::Ink, TextAnchor::MiddleCenter, true);
  pct->raycastTarget = false;
  Image* ads = screen_kit::Icon("AdsIcon", rt, "icons/ads", {96, 96});
  UIBuilder::Place(static_cast<RectTransform*>(ads->transform()), {1, 1}, {0.5f, 0.5f}, {-30, -30});
  ads->raycastTarget = false;
  rt->gameObject()->AddComponent<SelectPremiumStoryButton>();
  // The template itself must not show or take taps; copies made from it are switched on when they
  // are used.
  rt->gameObject()->SetActive(false);
  return rt->gameObject();
}

// SelectLevelStoryButton::Bind finds the label by the name "Text". Like the story card, the
// template stays inactive.
GameObject* BuildLevelTemplate(Transform* parent) {
  RectTransform* rt = UIBuilder::CreateRect("StoryLevelTemplate", parent, kLevelCell);
  Face(rt, Theme::Blue.face);
  Text* t = UIBuilder::Label("Text", rt, "", Theme::FontTitle, Color::White(), TextAnchor::MiddleCenter, true,
                             Theme::DisplayFont);
  t->raycastTarget = false;
  Image* lock = screen_kit::Icon("Lock", rt, "icons/lock", {110, 110});
  lock->raycastTarget = false;
  rt->gameObject()->AddComponent<SelectLevelStoryButton>();
  rt->gameObject()->SetActive(false);
  return rt->gameObject();
}

}  // namespace

// ---- a story's card in the list

std::string SelectPremiumStoryButton::ProgressText(int counter, int levelCount) {
  // Also keeps the division below from dividing by zero.
  if (levelCount <= 0) return "0 %";
  // A counter past the story's end (an old or edited save) reads as the whole story.
  counter = std::clamp(counter, 0, levelCount);
  // Integer division, so 100 % appears only for a finished story: 199 of 200 gives 19900 / 200 =
  // 99.
  return std::to_string(counter * 100 / levelCount) + " %";
}

void SelectPremiumStoryButton::Awake() {
  Bind();
  // Attached once for the card's life. OnTap reads premiumStory at the moment of the tap, so a
  // reused card acts for the story it was last given.
  if (auto* b = GetComponent<Button>()) b->onClick.AddListener(this, [this] { OnTap(); });
}

void SelectPremiumStoryButton::Bind() {
  Find(storyNameTxt, transform(), "Name/Text");
  Find(storyProgressTxt, transform(), "Progress/Text");
  Find(imgAvatar, transform(), "Avatar");
  Find(progressImg, transform(), "Progress/Fill");
  FindObject(adsIcon, transform(), "AdsIcon");
  FindObject(levelProgressObj, transform(), "Progress");
}

void SelectPremiumStoryButton::SetUp(std::shared_ptr<PremiumStory> story) {
  // Binding here as well means SetUp does not depend on Awake having run.
  Bind();
  premiumStory = std::move(story);
  // Without a story the card keeps its look, and a tap ends in OnTap because Slot gives -1.
  if (!premiumStory) return;
  gameObject()->SetName("Story_" + std::to_string(premiumStory->index));
  const UserData* u = DataManager::UserData();
  const int counter = Progress(premiumStory.get());
  const int count = static_cast<int>(premiumStory->premiumLevels.size());
  if (Text* t = storyNameTxt.get()) t->text = screen_kit::StoryTitle(*premiumStory);
  screen_kit::SetShown(levelProgressObj.get(), counter != 0);
  // While no story has ever been chosen (currentStory is -1) the percent stays blank and the bar
  // empty, whatever the counter says.
  const bool noStory = !u || u->currentStory == -1;
  if (Text* t = storyProgressTxt.get()) t->text = noStory ? std::string() : ProgressText(counter, count);
  // Uses the same clamp as ProgressText, so bar and text agree: 3 of 12 levels fill 0.25 beside
  // "25 %".
  if (Image* fill = progressImg.get())
    fill->SetFillAmount(noStory || count == 0 ? 0.f : static_cast<float>(std::clamp(counter, 0, count)) / static_cast<float>(count));
  if (Image* img = imgAvatar.get()) img->sprite = screen_kit::Art(premiumStory->storyAvatar);
  const int slot = Slot(premiumStory.get());
  // A story whose unlock cannot be looked up, for want of a record or a slot, is shown as locked.
  screen_kit::SetShown(adsIcon.get(), !(u && slot >= 0 && u->isStoryUnlocked[static_cast<size_t>(slot)]));
}

void SelectPremiumStoryButton::OnTap() {
  UserData* u = DataManager::UserData();
  const int slot = Slot(premiumStory.get());
  // Outside the Idle state the tap is dropped, so a story cannot be opened while the game is busy
  // with something else.
  if (!u || slot < 0 || GameStateManager::CurrentState() != GameState::Idle) return;
  if (u->isStoryUnlocked[static_cast<size_t>(slot)]) {
    Select();
    return;
  }
  // The video may end after this card is gone. The callback holds the card weakly and the slot by
  // value, so the unlock is still recorded and only the selection is skipped.
  WeakRef<SelectPremiumStoryButton> self(this);
  ScreenAds::ShowVideoReward(
      [self, slot](int adEvent) {
        // Every result other than success leaves the story locked and tells the player why.
        if (adEvent != ScreenAds::kShowSuccess) {
          ScreenAds::ShowNotice(adEvent);
          return;
        }
        // The player record is fetched again, not carried over from before the video.
        if (UserData* user = DataManager::UserData()) user->isStoryUnlocked[static_cast<size_t>(slot)] = true;
        if (self) self->Select();
      },
      "unlock_premium_story_" + premiumStory->storyName, "default");
}

void SelectPremiumStoryButton::Select() {
  UserData* u = DataManager::UserData();
  if (!u || !premiumStory) return;
  // Both are set before the event, so its listeners see the new choice. Closing the level list
  // later resets only selectedStory; currentStory keeps the last story chosen.
  u->selectedStory = u->currentStory = premiumStory->index;
  // The card is not set up again after an unlock, so its icon is taken away here.
  screen_kit::SetShown(adsIcon.get(), false);
  PostEvent(this, EventID::OnSelectStory, premiumStory->index);
}

// ---- a level of the open story

void SelectLevelStoryButton::Awake() {
  Bind();
  if (auto* b = GetComponent<Button>()) b->onClick.AddListener(this, [this] { OnTap(); });
}

void SelectLevelStoryButton::Bind() {
  Find(levelText, transform(), "Text");
  if (!btnImg) btnImg = GetComponent<Image>();
}

void SelectLevelStoryButton::SetUp(int index, std::shared_ptr<PremiumStory> story) {
  Bind();
  levelIndex = index;
  premiumStory = std::move(story);
  const int c = Progress(premiumStory.get());
  level_grid::PaintLevelCell(transform(), levelText.get(), btnImg.get(), index, c);
}

void SelectLevelStoryButton::OnTap() {
  UserData* u = DataManager::UserData();
  if (!u || !premiumStory || GameStateManager::CurrentState() != GameState::Idle) return;
  // Progress is the index of the furthest open level: at 3, levels 0 to 3 can be played and level
  // 4 gives the notice.
  if (levelIndex > Progress(premiumStory.get())) {
    UIToast::ShowNotice(screen_kit::Tr("base_ToastStoryLevelLocked"));
    return;
  }
  // The level, the start flag and the progress mode must all be set before the event, because the
  // screen answers it by loading the game.
  u->selectedPremiumLevel = levelIndex;
  DataManager::flags().startPremiumFromLevelSelect = true;
  u->isInPremiumProgress = true;
  PostEvent(this, EventID::OnSelectLevelPremium, levelIndex);
}

// ---- the premium stories screen

UISpecialLevelSelection* UISpecialLevelSelection::Create(Transform& canvas) {
  using namespace screen_kit;
  UIAnimation* anim = ScreenPanel("PremiumStories", canvas, UIAnimation::NavigationType::Popup);
  Transform* root = anim->transform();
  const level_grid::GridCard storyUi =
      level_grid::BuildGridCard(root, "base_PremiumStory", "Stories", {{860, 1280}, kStoryCell, {30, 30}, 2});

  // The level panel is a child of the whole screen, so it lies over the story list and goes away
  // with it.
  UIAnimation* levelsAnim = SubPanel("Levels", root);
  static_cast<RectTransform*>(levelsAnim->transform())->Stretch();
  // The title is the open story's, set when its levels are filled in.
  const level_grid::GridCard levelUi =
      level_grid::BuildGridCard(levelsAnim->transform(), "", "Stages", {{860, 1280}, kLevelCell, {30, 30}, 3});

  Transform* templates = level_grid::Templates(root);

  auto* screen = Attach(anim, storyUi.back);
  screen->levelSelectAnim = levelsAnim;
  screen->stagesRect = storyUi.grid;
  screen->levelStagesRect = levelUi.grid;
  screen->storyTitle = levelUi.title;
  screen->storyButtonTemplate = BuildStoryTemplate(templates);
  screen->levelButtonTemplate = BuildLevelTemplate(templates);
  // This back button closes only the level panel and returns to the stories; the other one was
  // given to Attach for the screen itself.
  levelUi.back->onClick.AddListener(screen, [screen] { screen->HideListLevel(); });
  return screen;
}

void UISpecialLevelSelection::OnEnable() {
  RegisterListener(this, EventID::OnSelectStory, Callback::Of(this, &UISpecialLevelSelection::OnSelectStory));
  RegisterListener(this, EventID::OnSelectLevelPremium,
                   Callback::Of(this, &UISpecialLevelSelection::OnSelectLevelPremium));
}

// Mirrors OnEnable: each listener is removed with the same event and method it was registered
// with. A new one needs a line in both.
void UISpecialLevelSelection::OnDisable() {
  RemoveListener(this, EventID::OnSelectStory, Callback::Of(this, &UISpecialLevelSelection::OnSelectStory));
  RemoveListener(this, EventID::OnSelectLevelPremium,
                 Callback::Of(this, &UISpecialLevelSelection::OnSelectLevelPremium));
}

void UISpecialLevelSelection::FillData() {
  tt::PremiumStoryAsset* catalog = DataManager::PremiumAsset();
  if (!catalog) {
    Log::Warning("[PremiumStories] no premium story catalog");
    return;
  }
  const auto& stories = catalog->allStories;
  // Cards follow the order of the catalog, and each shares ownership of its story.
  level_grid::FillPooled(selectLevelButtons, storyButtonTemplate.get(), stagesRect.get(), stories.size(),
                         [&](SelectPremiumStoryButton& b, size_t i) { b.SetUp(stories[i]); });
}

void UISpecialLevelSelection::OnSelectStory(const EventParam& data) {
  const int index = data.ValueOr<int>(-1);
  // Cleared first, so a failed search does not leave the previous story open for FillLevels.
  premiumStory.reset();
  // Matched by the story's own index, not its place in the catalog. If two stories share an index,
  // the later one is taken.
  if (tt::PremiumStoryAsset* catalog = DataManager::PremiumAsset())
    for (const auto& s : catalog->allStories)
      if (s && s->index == index) premiumStory = s;
  if (!premiumStory) {
    Log::Warning("[PremiumStories] no premium story " + std::to_string(index));
    return;
  }
  // The filling is handed to Show as a callback; without a panel it is done at once.
  if (UIAnimation* a = levelSelectAnim.get()) a->Show([this] { FillLevels(); }, nullptr, false);
  else FillLevels();
}

void UISpecialLevelSelection::FillLevels() {
  // Buttons destroyed in the meantime are dropped first: the count below must cover live ones
  // only, and the recycling loop uses each entry without a test.
  std::erase_if(levelButtons, [](const auto& b) { return !b; });
  if (!premiumStory) return;
  const int count = static_cast<int>(premiumStory->premiumLevels.size());
  // Buttons left from the last visit (a level started from here keeps them) may belong to
  // another story or show its old progress: set them up again for this one.
  if (!levelButtons.empty() && static_cast<int>(levelButtons.size()) != count) {
    for (auto& b : levelButtons) ObjectPool::Recycle(b->gameObject());
    levelButtons.clear();
  }
  for (int i = 0; i < count; ++i) {
    SelectLevelStoryButton* b = nullptr;
    if (i < static_cast<int>(levelButtons.size())) {
      b = levelButtons[static_cast<size_t>(i)].get();
    } else {
      GameObject* obj = ObjectPool::Spawn(levelButtonTemplate.get(), levelStagesRect.get());
      if (!obj) continue;
      // The copy comes from an inactive template and would otherwise stay hidden.
      obj->SetActive(true);
      b = obj->GetComponent<SelectLevelStoryButton>();
      if (!b) continue;
      levelButtons.emplace_back(b);
    }
    b->SetUp(i, premiumStory);
    b->gameObject()->SetName(premiumStory->storyName + " button " + std::to_string(i));
  }
  if (Text* t = storyTitle.get()) t->text = screen_kit::StoryTitle(*premiumStory);
}

void UISpecialLevelSelection::OnSelectLevelPremium(const EventParam&) {
  // A plain Hide, not HideListLevel: that one would set selectedStory to -1 just as the story's
  // level is about to start.
  if (UIAnimation* a = levelSelectAnim.get()) a->Hide();
  Hide();
  // Set before LoadGame, so the load begins with the right mode.
  DataManager::flags().playMode = PlayMode::ABChoice;
  GameStateManager::LoadGame();
}

void UISpecialLevelSelection::HideListLevel() {
  // Runs after the panel's hide, or at once without a panel. The list is emptied after recycling,
  // since the pool may hand those buttons out again.
  auto done = [this] {
    if (UserData* u = DataManager::UserData()) u->selectedStory = -1;
    for (auto& b : levelButtons)
      if (b) ObjectPool::Recycle(b->gameObject());
    levelButtons.clear();
  };
  if (UIAnimation* a = levelSelectAnim.get()) a->Hide(done);
  else done();
}

void UISpecialLevelSelection::UnlockAllStory() {
  Log::Info("Coming Soon");
  UserData* u = DataManager::UserData();
  tt::PremiumStoryAsset* catalog = DataManager::PremiumAsset();
  if (!u || !catalog) return;
  for (const auto& s : catalog->allStories) {
    const int slot = Slot(s.get());
    if (slot < 0) continue;
    u->isStoryUnlocked[static_cast<size_t>(slot)] = true;
    // The level count is one past the last index, so every level passes the check in OnTap and the
    // card reads 100 %.
    u->premiumLevels[static_cast<size_t>(slot)] = static_cast<int32_t>(s->premiumLevels.size());
  }
  // Repaints each card from the story it already holds. SetUp takes its argument by value, so
  // passing the card's own pointer is a copy and the move inside does not empty it first.
  for (auto& b : selectLevelButtons)
    if (b) b->SetUp(b->premiumStory);
  PostEvent(this, EventID::OnUnlockedAllLevel);
}

}  // namespace tt
