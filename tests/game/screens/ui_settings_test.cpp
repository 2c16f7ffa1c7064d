/*
 * Tests the settings popup as opened from the home screen: its two switches, the language button
 * and the ways to open and close it. The fixture creates the popup on the shared canvas and
 * records the music and sound events, so a test can compare the switch, the stored preference, the
 * audio managers and the announced value. Stored preferences are inverted, with 1 meaning off and
 * 0 meaning on, and the events carry the same value.
 */
#include "game/screens/ui_settings.h"

#include "engine/core/stored_settings.h"
#include "engine/ui/toggle.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_manager.h"
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

constexpr const char* kMusic = "Canvas/Settings/Card/RowMusic/Switch";
constexpr const char* kSound = "Canvas/Settings/Card/RowSound/Switch";
constexpr const char* kLanguage = "Canvas/Settings/Card/RowLanguage/BtnLanguage";

class SettingsTest : public test::ScreensTest {
 protected:
  SettingsTest() {
    settings = UISettings::Create(*canvas->transform());
    // Pins the starting language, so the English captions and the step to German do not depend on
    // the machine.
    LocalizedManager::SetOverrideLanguage("en-UK");
    auto* bus = EventDispatcher::Instance();
    // A payload without an int is recorded as -1, which would show up in the list comparison
    // instead of passing as a real 0 or 1.
    bus->RegisterListener(EventID::OnMusicChange, Callback::Bind(nullptr, [this](const EventParam& p) {
                            music.push_back(p.ValueOr<int>(-1));
                          }));
    bus->RegisterListener(EventID::OnSoundChange, Callback::Bind(nullptr, [this](const EventParam& p) {
                            sound.push_back(p.ValueOr<int>(-1));
                          }));
  }
  // Goes through the real button on the home screen. Both waits let a screen finish appearing
  // before the next tap or check.
  void OpenFromHome() {
    GameStateManager::Idle();
    mainScreen->Show(nullptr, nullptr);
    Run(0.6);
    Tap("Canvas/MainScreen/BtnSettings");
    Run(0.6);
  }
  bool SwitchOn(const char* path) { return driver->Find(path)->GetComponent<Toggle>()->isOn(); }

  UISettings* settings = nullptr;
  std::vector<int> music, sound;
};

TEST_F(SettingsTest, SwitchesShowWhatPlaysAndStoreWhatThePlayersRead) {
  PlayerPrefs::SetInt("BtnSound", 1);  // sound was turned off in an earlier run
  OpenFromHome();
  ASSERT_EQ(settings->Status(), UIAnimStatus::IsShow);
  EXPECT_TRUE(SwitchOn(kMusic));
  EXPECT_FALSE(SwitchOn(kSound));

  Tap(kMusic);
  Tap(kSound);
  EXPECT_FALSE(SwitchOn(kMusic));
  EXPECT_TRUE(SwitchOn(kSound));
  EXPECT_EQ(PlayerPrefs::GetInt("BtnMusic"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("BtnSound"), 0);
  EXPECT_FALSE(MusicManager::IsOn());
  EXPECT_TRUE(SoundManager::IsOn());
  // Switching music off announces 1 and switching sound on announces 0, each exactly once.
  EXPECT_EQ(music, std::vector<int>{1});
  EXPECT_EQ(sound, std::vector<int>{0});

  // Reopened, the popup shows the stored settings, whoever changed them.
  settings->Hide();
  Run(0.6);
  // The preference is written behind the closed popup's back, so the switch can show on only if
  // opening reads the store again.
  PlayerPrefs::SetInt("BtnMusic", 0);
  Tap("Canvas/MainScreen/BtnSettings");
  Run(0.6);
  EXPECT_TRUE(SwitchOn(kMusic));
  EXPECT_EQ(music.size(), 1u);  // showing the setting is not a change
}

TEST_F(SettingsTest, TheLanguageButtonGoesToTheNextLanguageAndNamesIt) {
  OpenFromHome();
  EXPECT_EQ(TextAt(kLanguage), "English");
  EXPECT_EQ(TextAt("Canvas/Settings/Card/Title"), "Settings");
  Tap(kLanguage);
  Run(0.1);
  EXPECT_EQ(LocalizedManager::stringCode(), "de-DE");
  EXPECT_EQ(PlayerPrefs::GetString("localize"), "de-DE");
  EXPECT_EQ(TextAt(kLanguage), "Deutsch");
  EXPECT_EQ(TextAt("Canvas/Settings/Card/Title"), "Einstellungen");
  // The home screen behind the popup is translated as well, without being shown again.
  EXPECT_EQ(TextAt("Canvas/MainScreen/Bottom/BtnPlay"), "Spielen");
}

TEST_F(SettingsTest, OpensOnlyFromTheIdleHomeAndCloses) {
  GameStateManager::Idle();
  mainScreen->Show(nullptr, nullptr);
  Run(0.6);
  GameStateManager::InShop();
  // Calling the handler directly tests its state check: in the shop the popup must stay hidden.
  mainScreen->Ins_BtnSettingsClick();
  Run(0.6);
  EXPECT_EQ(settings->Status(), UIAnimStatus::IsHide);

  GameStateManager::Idle();
  Tap("Canvas/MainScreen/BtnSettings");
  Run(0.6);
  ASSERT_EQ(settings->Status(), UIAnimStatus::IsShow);
  Tap("Canvas/Settings/Card/BtnClose");
  Run(0.6);
  EXPECT_EQ(settings->Status(), UIAnimStatus::IsHide);

  // The device's back key closes it too.
  Tap("Canvas/MainScreen/BtnSettings");
  Run(0.6);
  ASSERT_EQ(settings->Status(), UIAnimStatus::IsShow);
  // Press and release are injected in separate steps, with 0.1 seconds between them for the press
  // to be noticed.
  input->InjectKey(Key::Escape, true);
  Run(0.1);
  input->InjectKey(Key::Escape, false);
  Run(0.6);
  EXPECT_EQ(settings->Status(), UIAnimStatus::IsHide);
  // Once closed, the popup must no longer block taps on the screen beneath it.
  EXPECT_TRUE(driver->IsTappable("Canvas/MainScreen/Bottom/BtnPlay"));
}

}  // namespace
}  // namespace tt
