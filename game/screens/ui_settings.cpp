/*
 * Builds the settings popup in code and keeps its controls in step with the stored settings.
 * Create assembles the card and hands the controls to the component; Start later attaches the
 * listeners that lead taps to the Set and Next methods. A switch tap is written to PlayerPrefs,
 * announced with an event and then shown in the row's icon. Refresh goes the other way, from the
 * current state to the controls, and runs on creation, on each Show and after a language change.
 * The live popup is kept in the current App's statics and is cleared when that popup is destroyed.
 */
#include "game/screens/ui_settings.h"

#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/screens/screen_kit.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/ui_builder.h"

namespace tt {

using namespace screen_kit;

namespace {
struct SettingsStatics {
  UISettings* instance = nullptr;
};
SettingsStatics& S() { return App::Current().Statics<SettingsStatics>(); }

constexpr const char* kMusicKey = "BtnMusic";
constexpr const char* kSoundKey = "BtnSound";
constexpr Vec2 kCard{860, 720};
constexpr float kRowHeight = 130;

// Stores the switch the way the music and sound players read it (1 for off) and tells them.
void StoreOn(const Component* self, const char* key, EventID changed, bool wasOn, bool on) {
  // Setting a switch to the state it already has saves nothing and posts no event.
  if (wasOn == on) return;
  PlayerPrefs::SetInt(key, on ? 0 : 1);
  PlayerPrefs::Save();
  Log::Info(std::string(key) + (on ? " on" : " off"));
  // Posted after the save, so a listener that reads the key finds the new value. The event carries
  // the stored number, not the switch's bool: 0 for on, 1 for off.
  PostEvent(self, changed, PlayerPrefs::GetInt(key));
}

// A row of the card: an icon and a caption on the left; the control goes on its right.
RectTransform* Row(RectTransform* card, const std::string& name, const std::string& icon, const std::string& key,
                   float top) {
  RectTransform* row = UIBuilder::CreateRect(name, card, {0, kRowHeight});
  // The row spans the card's width and hangs from its top edge, so the width in SetSizeDelta is an
  // inset, not a size, and top counts downward from the card's top.
  row->SetAnchors({0, 1}, {1, 1});
  row->SetPivot({0.5f, 1});
  row->SetSizeDelta({-2 * Theme::SpaceL - 20, kRowHeight});
  row->SetAnchoredPosition({0, -top});
  // The language row passes no icon and so has no "Icon" child.
  if (!icon.empty()) {
    Image* img = Icon("Icon", row, icon, {96, 96});
    img->raycastTarget = false;
    UIBuilder::Place(static_cast<RectTransform*>(img->transform()), {0, 0.5f}, {0, 0.5f}, {0, 0});
  }
  RectTransform* labelRt = UIBuilder::CreateStretched("Label", row, 120, 330, 0, 0);
  Text* label = UIBuilder::Label("Text", labelRt, "", Theme::FontHeading - 6, Theme::Ink, TextAnchor::MiddleLeft);
  label->raycastTarget = false;
  Localize(label, key);
  return row;
}

// The icon is a sibling of the switch, so the search starts from their shared row. If the art is
// not found the old picture stays.
void SetIcon(Toggle* sw, const char* onKey, const char* offKey, bool on) {
  if (!sw) return;
  if (Transform* t = sw->transform()->parent()->Find("Icon"))
    if (auto* img = t->gameObject()->GetComponent<Image>())
      if (auto sprite = Art(on ? onKey : offKey)) img->sprite = sprite;
}
}  // namespace

UISettings* UISettings::instance() { return S().instance; }

UISettings* UISettings::Create(Transform& canvas) {
  UIAnimation* anim = ScreenPanel("Settings", canvas, UIAnimation::NavigationType::Popup);
  Transform* root = anim->transform();
  // The backdrop takes every touch, so the main screen stays still under the card.
  Image* dim = UIBuilder::RoundedImage("Dim", root, {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(dim->transform())->Stretch();

  RectTransform* card = UIBuilder::Card("Card", root, kCard);
  UIBuilder::Place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 20});
  RectTransform* titleRt = UIBuilder::CreateRect("Title", card, {600, 110});
  UIBuilder::Place(titleRt, {0.5f, 1}, {0.5f, 1}, {0, -50});
  Localize(UIBuilder::Label("Text", titleRt, "", Theme::FontTitle, Theme::Ink, TextAnchor::MiddleCenter, true,
                            Theme::DisplayFont),
           "base_Settings");
  Button* close = UIBuilder::RoundButton("BtnClose", card, "✕", Theme::Red, Theme::ButtonHeightSmall);
  // The pivot is the button's centre, which sits 40 in from the card's top right corner, so the
  // button overlaps the edges.
  UIBuilder::Place(close->rectTransform(), {1, 1}, {0.5f, 0.5f}, {-40, -40});

  // Rows start 200 below the card's top and step by 130 + 20, giving 200, 350 and 500. The last
  // one ends at 630 of the card's 720, so a fourth row needs a taller card.
  RectTransform* musicRow = Row(card, "RowMusic", "icons/music_on", "base_Music", 200);
  Toggle* music = UIBuilder::Switch("Switch", musicRow, true);
  UIBuilder::Place(music->rectTransform(), {1, 0.5f}, {1, 0.5f}, {0, 0});
  RectTransform* soundRow = Row(card, "RowSound", "icons/sound_on", "base_Sound", 200 + kRowHeight + 20);
  Toggle* sound = UIBuilder::Switch("Switch", soundRow, true, Theme::Blue);
  UIBuilder::Place(sound->rectTransform(), {1, 0.5f}, {1, 0.5f}, {0, 0});

  RectTransform* langRow = Row(card, "RowLanguage", "", "base_Language", 200 + 2 * (kRowHeight + 20));
  auto* langLabel = static_cast<RectTransform*>(langRow->Find("Label"));
  // The language button is 360 wide, wider than a switch, so this label gives up 380 on its right.
  langLabel->SetOffsetMax({-380, 0});
  Button* lang = UIBuilder::PillButton("BtnLanguage", langRow, "", Theme::Purple, {360, Theme::ButtonHeightSmall});
  UIBuilder::Place(lang->rectTransform(), {1, 0.5f}, {1, 0.5f}, {0, 0});

  auto* settings = anim->gameObject()->AddComponent<UISettings>();
  // Reachable before its first showing (the object stays inactive until then).
  S().instance = settings;
  settings->anim = anim;
  settings->musicSwitch = music;
  settings->soundSwitch = sound;
  settings->languageButton = lang;
  settings->languageText = UIBuilder::ButtonLabel(lang);
  settings->closeButton = close;
  // The language's own name is a name, not a key: written again whenever the language changes.
  LocalizedManager::onSetLocalized().Subscribe(settings, [settings] { settings->Refresh(); });
  // The switches were built on and the language button without a label; this puts in the real
  // state before the first showing.
  settings->Refresh();
  return settings;
}

// Create has already set both of these; a popup made another way becomes the live one here and
// takes the panel on its own object.
void UISettings::Awake() {
  S().instance = this;
  if (!anim) anim = GetComponent<UIAnimation>();
}

// Refresh moves the switches without notifying, so these listeners hear only changes made through
// the switch itself.
void UISettings::Start() {
  if (musicSwitch) musicSwitch->onValueChanged.AddListener(this, [this](bool on) { SetMusicOn(on); });
  if (soundSwitch) soundSwitch->onValueChanged.AddListener(this, [this](bool on) { SetSoundOn(on); });
  if (languageButton) languageButton->onClick.AddListener(this, [this] { NextLanguage(); });
  if (closeButton) closeButton->onClick.AddListener(this, [this] { Hide(); });
}

void UISettings::LateUpdate() {
  // The key counts only once the popup is fully shown; a press during the show or hide animation
  // does nothing.
  if (Input::GetKeyDown(Key::Escape) && Status() == UIAnimStatus::IsShow) Hide();
}

void UISettings::OnDestroy() {
  // Another popup may have taken the place since; its entry must survive this one's end.
  if (S().instance == this) S().instance = nullptr;
  // The subscription made in Create holds a plain pointer to this component, so it must end with
  // it.
  LocalizedManager::onSetLocalized().UnsubscribeAll(this);
}

void UISettings::Show() {
  // The settings may have changed while the popup was hidden, so the controls are brought up to
  // date before they appear.
  Refresh();
  if (anim) anim->Show();
}

void UISettings::Hide() {
  if (anim) anim->Hide();
}

// Without a panel the popup counts as hidden, so the back key has no effect either.
UIAnimStatus UISettings::Status() const { return anim ? anim->Status() : UIAnimStatus::IsHide; }

void UISettings::Refresh() {
  const bool musicOn = MusicManager::IsOn();
  const bool soundOn = SoundManager::IsOn();
  // A notifying set would run SetMusicOn from here, although Refresh only displays what is already
  // stored.
  if (musicSwitch) musicSwitch->SetIsOnWithoutNotify(musicOn);
  if (soundSwitch) soundSwitch->SetIsOnWithoutNotify(soundOn);
  SetIcon(musicSwitch.get(), "icons/music_on", "icons/music_off", musicOn);
  SetIcon(soundSwitch.get(), "icons/sound_on", "icons/sound_off", soundOn);
  if (Text* t = languageText.get()) {
    const LocalizedManager* m = LocalizedManager::instance();
    const LocalizationCode* current = m ? m->Current() : nullptr;
    // With no manager or no current language the button shows the language code instead of a name.
    t->text = current ? current->name : LocalizedManager::stringCode();
  }
}

void UISettings::SetMusicOn(bool on) {
  // IsOn is read as an argument, before StoreOn writes, so it is still the old state. The switch
  // itself is not moved: a call from code changes the setting and the icon, and the switch follows
  // at the next Refresh.
  StoreOn(this, kMusicKey, EventID::OnMusicChange, MusicManager::IsOn(), on);
  SetIcon(musicSwitch.get(), "icons/music_on", "icons/music_off", on);
}

void UISettings::SetSoundOn(bool on) {
  StoreOn(this, kSoundKey, EventID::OnSoundChange, SoundManager::IsOn(), on);
  SetIcon(soundSwitch.get(), "icons/sound_on", "icons/sound_off", on);
}

void UISettings::NextLanguage() {
  if (LocalizedManager* m = LocalizedManager::instance()) m->NextLanguage();
  // Called directly, so the label is right even if no language event arrives.
  Refresh();
}

}  // namespace tt
