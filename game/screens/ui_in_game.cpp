/*
 * Builds the in-level overlay and keeps it in step with the game through bus events and state
 * changes. OnLevelReady makes the step markers, OnLevelLoaded fills the answer row and the level
 * numbers, and OnPrologueDone opens the row. An answer locks the buttons and schedules the row to
 * shrink, a right one also filling a marker; OnNextStep then rebuilds the row. Buttons request
 * state changes from GameStateManager, and OnStateChanged switches their visibility in reply. The
 * lists of pooled copies and their two "created" flags are shared by these handlers and must
 * change together.
 */
#include "game/screens/ui_in_game.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_effects.h"
#include "engine/ui/ui_tweens.h"
#include "game/bus/event_dispatcher.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/levels/option_button.h"
#include "game/levels/steps.h"
#include "game/screens/screen_kit.h"
#include "game/ui/popup_mes.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_toast.h"
#include "game/util/enum_names.h"
#include "game/util/object_pool.h"

namespace tt {

using namespace screen_kit;

namespace {

struct InGameStatics {
  UIInGame* instance = nullptr;
};
InGameStatics& S() { return App::Current().Statics<InGameStatics>(); }

// Names the delayed call that starts the shrink after an answer. Killing this id cancels a shrink
// that has not begun; one already running is a tween on the options box and needs its own Kill.
constexpr const char* kShrinkId = "UIInGame.shrink";

// The look of one answer: a white card with a coloured rim, the option's picture in the middle,
// and the marks for a right, a wrong and the ad answer.
GameObject* BuildOptionTemplate(Transform* parent) {
  RectTransform* rt = UIBuilder::CreateRect("OptionTemplate", parent, {300, 300});
  // The card and its darker edge are one image, so a pooled copy is one object to tint.
  Image* main = rt->gameObject()->AddComponent<Image>();
  main->shape = ImageShape::RoundedRect;
  main->cornerRadius = Theme::RadiusPanel;
  main->color = Theme::Card;
  main->outlineWidth = 8;
  main->outlineColor = Theme::Blue.face;
  auto* edge = rt->gameObject()->AddComponent<Shadow>();
  edge->effectColor = Theme::Blue.edge;
  edge->effectDistance = {0, -Theme::ButtonEdge};
  Button* b = rt->gameObject()->AddComponent<Button>();
  // The button tints its target graphic, so the disabled colour below acts on the card image.
  b->SetTargetGraphic(main);
  // Answered cards dim but stay solid over the scene.
  b->colors.disabledColor = Color(0.85f, 0.85f, 0.88f, 1);
  // Copies find their parts by these names (the pool does not carry references over).
  Image* picture = UIBuilder::RoundedImage("OptionImg", rt, {256, 256}, Color::White(), 0);
  picture->preserveAspect = true;
  // The picture lies over most of the card and must let taps through to the button beneath.
  picture->raycastTarget = false;
  Image* trueIcon = Icon("TrueIcon", rt, "icons/check", {110, 110});
  // Anchored to the card's top right corner by its own centre, 20 units in on both axes. Half of
  // 110 is 55, so the mark sticks out 35 units past each of the two edges.
  UIBuilder::Place(static_cast<RectTransform*>(trueIcon->transform()), {1, 1}, {0.5f, 0.5f}, {-20, -20});
  Image* falseIcon = Icon("FalseIcon", rt, "icons/cross", {110, 110});
  UIBuilder::Place(static_cast<RectTransform*>(falseIcon->transform()), {1, 1}, {0.5f, 0.5f}, {-20, -20});
  Image* adsIcon = Icon("AdsIcon", rt, "icons/ads", {96, 96});
  UIBuilder::Place(static_cast<RectTransform*>(adsIcon->transform()), {0, 1}, {0.5f, 0.5f}, {20, -20});
  // All three marks start hidden, so a fresh copy shows just the card and its picture until
  // something turns a mark on.
  trueIcon->gameObject()->SetActive(false);
  falseIcon->gameObject()->SetActive(false);
  adsIcon->gameObject()->SetActive(false);
  rt->gameObject()->AddComponent<OptionButton>();
  rt->gameObject()->SetActive(false);
  return rt->gameObject();
}

// A step marker: a sunk pill whose first child is the fill that shows a passed step.
GameObject* BuildMarkerTemplate(Transform* parent) {
  Image* well = UIBuilder::RoundedImage("StepTemplate", parent, {76, 30}, Theme::Well, 15);
  well->outlineWidth = 4;
  well->outlineColor = Color(1, 1, 1, 0.9f);
  Image* fill = UIBuilder::RoundedImage("Fill", well->transform(), {76, 30}, Color::White(), 15);
  // Stretched to the well, and the well's first child: MarkerFill looks for the fill at index 0,
  // so nothing may be put in front of it.
  static_cast<RectTransform*>(fill->transform())->Stretch();
  fill->gradient = Theme::Vertical(Theme::Green.light, Theme::Green.face);
  // A filled image draws the share given by its fill amount, which OnSelectTrueEnding animates
  // from 0 to 1 to sweep the marker full.
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  well->gameObject()->SetActive(false);
  return well->gameObject();
}

// Gives null for a dead marker, one without children, or a first child without an Image; callers
// test the result before using it.
Image* MarkerFill(GameObject* marker) {
  if (!marker || marker->transform()->childCount() == 0) return nullptr;
  return marker->transform()->GetChild(0)->gameObject()->GetComponent<Image>();
}

// The step a level posts, as a record or a pointer to one.
const Steps* StepsOf(const EventParam& p) {
  // Tried as a value first, then as a plain and as a const pointer, since the payload's stored
  // type must match. A null pointer in the payload comes back as null, the same as no step at all.
  if (const auto* s = p.TryGet<Steps>()) return s;
  if (const auto* s = p.TryGet<Steps*>()) return *s;
  if (const auto* s = p.TryGet<const Steps*>()) return *s;
  return nullptr;
}

}  // namespace

UIInGame* UIInGame::instance() { return S().instance; }

UIInGame* UIInGame::Create(Transform& canvas) {
  UIAnimation* anim = ScreenPanel("InGame", canvas, UIAnimation::NavigationType::Screen);
  auto* root = static_cast<RectTransform*>(anim->transform());

  // Under everything else, so the buttons take their own taps.
  Image* touch = UIBuilder::RoundedImage("TouchPanel", root, {0, 0}, Color::Clear(), 0);
  static_cast<RectTransform*>(touch->transform())->Stretch();

  // ---- top bar: pause (or resume and home while paused), level numbers and step markers
  RectTransform* top = UIBuilder::CreateRect("TopBar", root, {0, 170});
  top->SetAnchors({0, 1}, {1, 1});
  top->SetPivot({0.5f, 1});
  // The anchors span the parent's width, so the x value is a difference from it: the bar is the
  // parent's width less two margins plus 20, reaching 10 units into the margin on each side.
  top->SetSizeDelta({-2 * Theme::ScreenMargin + 20, 170});
  top->SetAnchoredPosition({0, -40});
  Button* pause = UIBuilder::RoundButton("BtnPause", top, "", Theme::Purple, 130);
  Icon("Icon", pause->transform()->Find("Face"), "icons/pause", {76, 76});
  UIBuilder::Place(pause->rectTransform(), {0, 0.5f}, {0, 0.5f}, {0, 0});
  Button* resume = UIBuilder::RoundButton("BtnResume", top, "", Theme::Green, 130);
  Icon("Icon", resume->transform()->Find("Face"), "icons/play", {76, 76});
  // Resume takes the same place as pause; OnStateChanged swaps the two, so they must not be active
  // together.
  UIBuilder::Place(resume->rectTransform(), {0, 0.5f}, {0, 0.5f}, {0, 0});
  Button* back = UIBuilder::RoundButton("BtnBack", top, "", Theme::Orange, 130);
  Icon("Icon", back->transform()->Find("Face"), "icons/home", {76, 76});
  UIBuilder::Place(back->rectTransform(), {1, 0.5f}, {1, 0.5f}, {0, 0});

  Image* levelCard = UIBuilder::RoundedImage("Level", top, {600, 140}, Color::White(), 70);
  levelCard->gradient = Theme::Vertical(Theme::Card, Theme::CardTint);
  levelCard->raycastTarget = false;
  auto* cardEdge = levelCard->gameObject()->AddComponent<Shadow>();
  cardEdge->effectColor = Color(0.16f, 0.09f, 0.30f, 0.25f);
  cardEdge->effectDistance = {0, -8};
  UIBuilder::Place(static_cast<RectTransform*>(levelCard->transform()), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  // "5 ● ● ● 6": this level, one marker per step, the next level.
  Image* current = UIBuilder::RoundedImage("Current", levelCard->transform(), {96, 96}, Color::White(), 48);
  current->shape = ImageShape::Ellipse;
  current->gradient = Theme::Vertical(Theme::Green.light, Theme::Green.face);
  current->outlineWidth = 5;
  current->outlineColor = Theme::Green.edge;
  UIBuilder::Place(static_cast<RectTransform*>(current->transform()), {0, 0.5f}, {0, 0.5f}, {24, 0});
  Text* currentText = UIBuilder::ShadowLabel("Text", current->transform(), "1", Theme::FontBody, Theme::OnColor);
  Image* next = UIBuilder::RoundedImage("Next", levelCard->transform(), {96, 96}, Color::White(), 48);
  next->shape = ImageShape::Ellipse;
  next->gradient = Theme::Vertical(Theme::Grey.light, Theme::Grey.face);
  next->outlineWidth = 5;
  next->outlineColor = Theme::Grey.edge;
  UIBuilder::Place(static_cast<RectTransform*>(next->transform()), {1, 0.5f}, {1, 0.5f}, {-24, 0});
  Text* nextText = UIBuilder::ShadowLabel("Text", next->transform(), "2", Theme::FontBody, Theme::OnColor);
  // The side insets keep the markers off the number circles: 24 offset plus 96 width ends at 120,
  // and 136 leaves a gap of 16.
  RectTransform* progress = UIBuilder::CreateStretched("Progress", levelCard->transform(), 136, 136, 40, 40);
  auto* row = progress->gameObject()->AddComponent<HorizontalLayoutGroup>();
  row->spacing = 10;
  row->childAlignment = TextAnchor::MiddleCenter;
  // With expansion off, markers keep their own width and sit centred as a group, whatever the
  // number of steps.
  row->childForceExpandWidth = false;
  row->childForceExpandHeight = false;

  // ---- the answers, along the bottom
  RectTransform* options = UIBuilder::CreateRect("Options", root, {0, 340});
  options->SetAnchors({0, 0}, {1, 0});
  options->SetPivot({0.5f, 0});
  // Again relative to the parent's width, with a margin on each side. The row starts 150 above the
  // bottom and is 340 high, so it ends at 490, clear of the play button at 560.
  options->SetSizeDelta({-2 * Theme::ScreenMargin, 340});
  options->SetAnchoredPosition({0, 150});
  auto* optionRow = options->gameObject()->AddComponent<HorizontalLayoutGroup>();
  optionRow->spacing = 36;
  optionRow->childAlignment = TextAnchor::MiddleCenter;
  optionRow->childForceExpandWidth = false;
  optionRow->childForceExpandHeight = false;

  Button* play = UIBuilder::PillButton("BtnPlay", root, "", Theme::Green, {420, Theme::ButtonHeightLarge});
  Localize(UIBuilder::ButtonLabel(play), "base_Play");
  UIBuilder::Place(play->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 560});

  // Templates live on the screen, inactive; the pool keeps their copies.
  RectTransform* templates = UIBuilder::CreateRect("Templates", root, {0, 0});
  // The templates' parent is inactive as well, so a template can't appear on screen even if its
  // own active flag is set.
  templates->gameObject()->SetActive(false);

  auto* screen = root->gameObject()->AddComponent<UIInGame>();
  // Reachable before its first showing (the object stays inactive until then).
  S().instance = screen;
  screen->anim = anim;
  screen->touchPanel = touch->gameObject();
  screen->pauseButton = pause;
  screen->resumeButton = resume;
  screen->backButton = back;
  screen->playButton = play;
  screen->optionsSelections = options;
  screen->optionButtonTemplate = BuildOptionTemplate(templates);
  screen->levelProgress = progress;
  screen->stepMarkerTemplate = BuildMarkerTemplate(templates);
  screen->currentLevel = currentText;
  screen->nextlevel = nextText;
  // The row stays closed until OnPrologueDone opens it, even when its buttons are already spawned.
  options->gameObject()->SetActive(false);
  return screen;
}

void UIInGame::Awake() {
  S().instance = this;
  if (!anim) anim = GetComponent<UIAnimation>();
}

void UIInGame::Start() {
  // These handlers change the game state and leave the buttons alone; OnStateChanged then shows
  // and hides them, so a state change from elsewhere gives the same picture.
  if (pauseButton) pauseButton->onClick.AddListener(this, [] { GameStateManager::Pause(); });
  if (resumeButton) resumeButton->onClick.AddListener(this, [] { GameStateManager::Play(); });
  if (backButton)
    backButton->onClick.AddListener(this, [] {
      // Home counts just while paused, so a tap that arrives after play has resumed doesn't leave
      // the level.
      if (GameStateManager::CurrentState() == GameState::Pause) GameStateManager::Idle();
    });
  // A level waiting for its first touch starts from here too.
  if (playButton)
    playButton->onClick.AddListener(this, [] {
      if (GameStateManager::CurrentState() == GameState::Ready) GameStateManager::Play();
    });
  SetActive(resumeButton, false);
  SetActive(backButton, false);
  SetActive(playButton, false);
}

// Listening lasts as long as the object is enabled. Each registration here needs its matching
// removal in OnDisable, with the same event and method, or the bus would keep calling a disabled
// screen.
void UIInGame::OnEnable() {
  auto* bus = EventDispatcher::Instance();
  bus->RegisterListener(EventID::OnPrologueDone, Callback::Of(this, &UIInGame::OnPrologueDone));
  bus->RegisterListener(EventID::OnLevelLoaded, Callback::Of(this, &UIInGame::OnLevelLoaded));
  bus->RegisterListener(EventID::OnSelectTrueEnding, Callback::Of(this, &UIInGame::OnSelectTrueEnding));
  // A wrong answer and a watched ad share one handler: they lock and shrink the row like a right
  // answer but fill no marker.
  bus->RegisterListener(EventID::OnSelectFalseEnding, Callback::Of(this, &UIInGame::OnAnswerGiven));
  bus->RegisterListener(EventID::OnWatchAds, Callback::Of(this, &UIInGame::OnAnswerGiven));
  bus->RegisterListener(EventID::OnNextStep, Callback::Of(this, &UIInGame::OnNextStep));
  bus->RegisterListener(EventID::OnLevelReady, Callback::Of(this, &UIInGame::OnLevelReady));
  bus->RegisterListener(EventID::OnPassLevel, Callback::Of(this, &UIInGame::OnPassLevel));
  GameStateManager::OnStateChanged().Subscribe(
      this, [this](GameState current, GameState last, const EventParam& data) { OnStateChanged(current, last, data); });
}

void UIInGame::OnDisable() {
  // The bus may be gone already during shutdown, so it is checked here, unlike in OnEnable.
  if (auto* bus = EventDispatcher::Existing()) {
    bus->RemoveListener(EventID::OnPrologueDone, Callback::Of(this, &UIInGame::OnPrologueDone));
    bus->RemoveListener(EventID::OnLevelLoaded, Callback::Of(this, &UIInGame::OnLevelLoaded));
    bus->RemoveListener(EventID::OnSelectTrueEnding, Callback::Of(this, &UIInGame::OnSelectTrueEnding));
    bus->RemoveListener(EventID::OnSelectFalseEnding, Callback::Of(this, &UIInGame::OnAnswerGiven));
    bus->RemoveListener(EventID::OnWatchAds, Callback::Of(this, &UIInGame::OnAnswerGiven));
    bus->RemoveListener(EventID::OnNextStep, Callback::Of(this, &UIInGame::OnNextStep));
    bus->RemoveListener(EventID::OnLevelReady, Callback::Of(this, &UIInGame::OnLevelReady));
    bus->RemoveListener(EventID::OnPassLevel, Callback::Of(this, &UIInGame::OnPassLevel));
  }
  GameStateManager::OnStateChanged().Unsubscribe(this);
}

void UIInGame::OnDestroy() {
  if (S().instance == this) S().instance = nullptr;
  // A shrink still waiting out its delay is dropped along with the screen.
  Tweens::Kill(kShrinkId);
}

// A screen without its animation reports itself as hidden.
UIAnimStatus UIInGame::Status() const { return anim ? anim->Status() : UIAnimStatus::IsHide; }

void UIInGame::Show() {
  if (!anim) return;
  // The callbacks can outlive this call, so they hold the screen weakly and do nothing once it is
  // destroyed.
  WeakRef<UIInGame> self(this);
  anim->Show(
      [self] {
        if (!self) return;
        SetActive(self->resumeButton, false);
        SetActive(self->backButton, false);
        SetActive(self->playButton, false);
        // Touches stay off while the screen comes in; the second callback turns the panel back on.
        SetShown(self->touchPanel.get(), false);
      },
      [self] {
        if (!self) return;
        // Play is usually requested at once; the button is only for a level still waiting.
        const bool waiting = GameStateManager::CurrentState() == GameState::Ready;
        // In Ready the player gets the play button and no pause button; in other states it is the
        // reverse.
        SetActive(self->playButton, waiting);
        // A level left through the pause hid this button, and the Play that follows a new load is
        // announced before the screen is back to hear it.
        SetActive(self->pauseButton, !waiting);
        SetShown(self->touchPanel.get(), true);
      },
      false);
}

void UIInGame::Hide() {
  if (anim) anim->Hide();
}

void UIInGame::Ins_BtnBack() { GameStateManager::Idle(); }

void UIInGame::Ins_Toast() { UIToast::ShowNotice("This is toast!!"); }

void UIInGame::Ins_Popup() {
  PopupMes::Show("This is Popup", "This is popup description", "OK", [] { Log::Info("Popup -> OK"); }, "Cancel",
                 [] { Log::Info("Popup -> Cancel"); }, true);
}

// Dead entries are left out, so an index here need not match the one in allOptionBtns.
std::vector<OptionButton*> UIInGame::OptionButtons() const {
  std::vector<OptionButton*> out;
  for (const auto& b : allOptionBtns)
    if (b) out.push_back(b.get());
  return out;
}

void UIInGame::SetActive(const WeakRef<Button>& b, bool on) {
  if (b) b->gameObject()->SetActive(on);
}

void UIInGame::OnLevelLoaded(const EventParam& data) {
  const PlayMode mode = DataManager::flags().playMode;
  Log::Info("Level loaded with mode: " + std::string(EnumName(mode)));
  // A repeated load event must not spawn a second set of buttons. ClearOptions resets the flag, so
  // it has to run before another step can be shown.
  if (isListOptionCreated) return;
  isListOptionCreated = true;
  UserData* user = DataManager::UserData();
  if (!user) return;
  // 64-bit: the saved progress is outside input and may sit at the int limit.
  int64_t current = 0;
  if (mode == PlayMode::DOP) {
    // A selected level of -1 means none was picked, and the saved progress is used. Levels count
    // from 0 and are shown from 1: dopLevel 4 with nothing selected shows 5, and 6 as the next.
    // This mode spawns no answer buttons.
    current = int64_t{user->selectedDopLevel == -1 ? user->dopLevel : user->selectedDopLevel} + 1;
  } else {
    // A payload without a step, or a missing row or template, leaves the row empty, but the level
    // numbers are still updated.
    if (const Steps* step = StepsOf(data); step && optionsSelections && optionButtonTemplate) {
      for (const OptionData& option : step->optionDatas) {
        GameObject* obj = ObjectPool::Spawn(optionButtonTemplate.get(), optionsSelections.get());
        if (!obj) continue;
        // Numbered by the buttons kept so far, so a failed spawn leaves no gap in the names.
        obj->SetName("Option" + std::to_string(allOptionBtns.size()));
        obj->transform()->SetLocalScale({1, 1, 1});
        // A reused copy may already sit somewhere among the siblings; moving each one to the end
        // makes the layout follow the step's order.
        obj->transform()->SetAsLastSibling();
        if (auto* button = obj->GetComponent<OptionButton>()) {
          button->Init(option);
          allOptionBtns.emplace_back(button);
        }
      }
    }
    // Premium progress uses its selected level directly, with no -1 case; normal progress follows
    // the same fallback as above.
    current = int64_t{user->isInPremiumProgress ? user->selectedPremiumLevel
                                                : (user->selectedLevel == -1 ? user->level : user->selectedLevel)} + 1;
  }
  if (currentLevel) currentLevel->text = std::to_string(current);
  if (nextlevel) nextlevel->text = std::to_string(current + 1);
}

void UIInGame::OnLevelReady(const EventParam& data) {
  // The payload is the number of steps. A missing or negative value becomes 0, which gives a level
  // without markers.
  const int steps = std::max(0, data.ValueOr<int>(0));
  // Just the count is compared: after a lost try at a three-step level the three markers are
  // emptied and reused rather than spawned again.
  if (isSpawnProgress && int(allProgress.size()) == steps) {
    // Markers kept from a lost try of the same level start empty again.
    for (const auto& m : allProgress)
      if (Image* fill = MarkerFill(m.get())) fill->gameObject()->SetActive(false);
    _answered = 0;
    return;
  }
  // A different count means the old markers belong to another level, so they go back to the pool
  // before new ones are made.
  if (isSpawnProgress) OnPassLevel();
  if (!levelProgress || !stepMarkerTemplate) return;
  for (int i = 0; i < steps; ++i) {
    GameObject* marker = ObjectPool::Spawn(stepMarkerTemplate.get(), levelProgress.get());
    if (!marker) continue;
    // Each new marker goes to the front, so the list runs right to left: with three steps,
    // allProgress[2] is the leftmost and allProgress[0] the rightmost. OnSelectTrueEnding relies
    // on this order.
    marker->transform()->SetAsFirstSibling();
    // A pooled marker may come back with its fill still showing from an earlier level.
    if (Image* fill = MarkerFill(marker)) fill->gameObject()->SetActive(false);
    allProgress.emplace_back(marker);
  }
  // Named by where they stand, left to right.
  for (size_t i = 0; i < allProgress.size(); ++i)
    if (GameObject* m = allProgress[allProgress.size() - 1 - i].get()) m->SetName("Step" + std::to_string(i));
  isSpawnProgress = true;
  _answered = 0;
}

void UIInGame::OnPrologueDone() {
  Transform* box = optionsSelections.get();
  if (!box) return;
  // Both kills are needed: the first stops a shrink still waiting from the previous answer, the
  // second one already running. Either would close the row again just after it opened.
  Tweens::Kill(kShrinkId);
  Tweens::Kill(box);
  // Starts from nothing in x and y, before the box is activated, so the row is never seen at its
  // old size. OutBack then carries it slightly past full size before it settles.
  box->SetLocalScale({0, 0, 1});
  box->gameObject()->SetActive(true);
  DOScale(box, 1.f, timeShowAnimPopup).SetEase(Ease::OutBack);
}

void UIInGame::OnSelectTrueEnding() {
  // The markers of the steps answered so far, from the left; the new one fills up. Each marker
  // went in first among its siblings, so the last one made is the leftmost.
  ++_answered;
  const int n = int(allProgress.size());
  // With three markers and a second right answer, steps 0 and 1 map to indices 2 and 1; the first
  // is simply shown and the second is animated. The min keeps the index in range if there are more
  // right answers than markers.
  for (int step = 0; step < std::min(_answered, n); ++step) {
    Image* fill = MarkerFill(allProgress[size_t(n - 1 - step)].get());
    if (!fill) continue;
    fill->gameObject()->SetActive(true);
    if (step == _answered - 1) {
      Tweens::Kill(fill);
      // Resetting a marker hides its fill but leaves the amount as it was, so a reused one could
      // still be full; it is set to 0 before the one-second sweep.
      fill->SetFillAmount(0);
      DOFillAmount(fill, 1.f, 1.f);
    }
  }
  OnAnswerGiven();
}

void UIInGame::OnAnswerGiven() {
  // The whole row is locked at once, so a second card can't be tapped while the answer is still on
  // view.
  for (OptionButton* b : OptionButtons()) b->ActiveInteract(false);
  WeakRef<Transform> box(optionsSelections.get());
  const float time = timeShowAnimPopup;
  // The row stays for 1 s so the marks can be seen, then shrinks over timeShowAnimPopup: at the
  // default 0.5 it is gone about 1.5 s after the answer. The callback takes a weak box and a
  // copied time, so it needs nothing from this screen.
  DelayedCall(1.f, [box, time] {
    if (box) DOScale(box.get(), 0.f, time).SetEase(Ease::InBack);
  }).SetId(kShrinkId);
}

void UIInGame::OnNextStep(const EventParam& data) {
  // Clearing comes first because it resets isListOptionCreated; otherwise OnLevelLoaded would
  // return early and the new step would get no buttons. The row is left closed until the next
  // OnPrologueDone.
  ClearOptions();
  HideOptionsNow();
  OnLevelLoaded(data);
}

void UIInGame::OnPassLevel() {
  for (const auto& m : allProgress)
    if (m) ObjectPool::Recycle(m.get());
  // Sweeps up copies of the template that the list no longer tracks, such as entries whose
  // reference has died.
  if (stepMarkerTemplate) ObjectPool::RecycleAll(stepMarkerTemplate.get());
  allProgress.clear();
  // With the flag down, the next OnLevelReady spawns markers afresh, even for the same number of
  // steps.
  isSpawnProgress = false;
  _answered = 0;
}

void UIInGame::ClearOptions() {
  for (const auto& b : allOptionBtns)
    if (b) ObjectPool::Recycle(b->gameObject());
  // The list and the flag are reset together, so an empty list is always ready to be filled by the
  // next OnLevelLoaded.
  allOptionBtns.clear();
  isListOptionCreated = false;
}

// Closes the row at once, without the animation, and cancels a pending or running shrink so that
// it can't act on the next step's row.
void UIInGame::HideOptionsNow() {
  Tweens::Kill(kShrinkId);
  if (Transform* box = optionsSelections.get()) {
    Tweens::Kill(box);
    box->SetLocalScale({0, 0, 1});
    box->gameObject()->SetActive(false);
  }
}

void UIInGame::OnStateChanged(GameState current, GameState last, const EventParam&) {
  switch (current) {
    case GameState::Idle:
      // Going home from a pause abandons the level halfway, so its answers are dropped here;
      // reaching Idle from another state changes nothing on this screen.
      if (last == GameState::Pause) {
        HideOptionsNow();
        ClearOptions();
      }
      break;
    case GameState::Play:
      SetActive(playButton, false);
      SetActive(resumeButton, false);
      SetActive(backButton, false);
      SetActive(pauseButton, true);
      SetShown(touchPanel.get(), true);
      break;
    // The answer row and the markers are left as they are, so resuming finds the step unchanged.
    case GameState::Pause:
      SetActive(playButton, false);
      SetActive(pauseButton, false);
      SetActive(resumeButton, true);
      SetActive(backButton, true);
      break;
    // A loss also takes away the paused pair of buttons, then shares the clean-up of a completed
    // level. The markers are not touched here: OnLevelReady reuses them for a retry, and
    // OnPassLevel returns them.
    case GameState::GameOver:
      SetActive(resumeButton, false);
      SetActive(backButton, false);
      [[fallthrough]];
    case GameState::Complete:
      ClearOptions();
      HideOptionsNow();
      break;
    default:
      break;
  }
}

}  // namespace tt
