/*
 * Checks the UI manager's app-wide work: measuring the screen and its orientation, showing version
 * and store data, building and opening links, resetting panels and taking screenshots. Most of it
 * is reached through static functions that read the current manager, so the tests set fields on
 * root.manager and then call those functions. Where start-up itself is tested, the root is built
 * by hand and filled in before the first frame, since BuildRoot already runs that frame. Tests
 * that open links install a recording opener first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/stored_settings.h"
#include "engine/platform/device_info.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/game_info.h"
#include "game/ui/ui_manager.h"
#include "tests/game/ui/ui_fixture.h"

namespace tt {
namespace {

using O = UIManager::Orientation;

class UIManagerTest : public test::UIFixture {
 protected:
  // Addresses handed to the desktop's opener, instead of opening them.
  void RecordUrls(bool succeed = true) {
    // The address is the last argument of the opener's command line, hence argv.back(). It is
    // recorded even when the launch is set to fail, so a test can tell a failed launch from one
    // that was never tried. `error` may be null and is checked before it is written.
    UIManager::SetUrlLauncher([this, succeed](const std::vector<std::string>& argv, std::string* error) {
      opened.push_back(argv.back());
      if (!succeed && error) *error = "no handler";
      return succeed;
    });
  }
  // Fixed values make the mail body predictable. The model name holds a space and an ampersand, so
  // it also tests escaping inside the device details.
  static DeviceInfo Device() {
    DeviceInfo d;
    d.deviceModel = "Desk & Co";
    d.systemMemorySize = 8000;
    d.graphicsMemorySize = 512;
    d.graphicsDeviceName = "Soft Renderer";
    d.graphicsDeviceVendor = "SDL";
    d.graphicsDeviceVersion = "2.0";
    return d;
  }
  std::vector<std::string> opened;
};

TEST(UIManagerScale, ScaleRatioFollowsTheScreensAspect) {
  struct Case { float ratio; float scale; };
  // The cases sit close to the limits. 1.78 still gives 1 while 1.7801 gives 0.96, so that upper
  // limit is inclusive. From 2.07 on the scale is 1 again and does not shrink further.
  for (auto c : {Case{0.75f, 1.22f}, Case{1.f, 1.22f}, Case{1.2f, 1.12f}, Case{1.34f, 1.12f}, Case{1.5f, 1.02f},
                 Case{1.67f, 1.02f}, Case{1.7f, 1.f}, Case{1.78f, 1.f}, Case{1.7801f, 0.96f}, Case{2.f, 0.96f},
                 Case{2.05f, 0.95f}, Case{2.06f, 0.95f}, Case{2.07f, 1.f}, Case{3.f, 1.f}}) {
    EXPECT_FLOAT_EQ(UIManager::ScaleRatioFor(c.ratio), c.scale) << c.ratio;
  }
}

TEST_F(UIManagerTest, TheScreenRectIsWatchedAndChosenTransformsScaleWithIt) {
  BuildRoot();
  GameObject* scaled = GameObject::Create("Scaled");
  root.manager->scaleRatioTransform.emplace_back(scaled->transform());
  int changes = 0;
  UIManager::OnSizeChanged().Subscribe([&] { ++changes; });
  app.Step();
  EXPECT_FALSE(UIManager::firstPass());
  ASSERT_NE(UIManager::uiScreenRect(), nullptr);
  EXPECT_NEAR(UIManager::screenRatio(), 1920.f / 1080.f, 1e-4f);
  EXPECT_EQ(changes, 0);  // nothing changed since the first frame measured it

  input.SetScreenSize(1080, 2400);  // a taller phone: ratio 2.22
  app.Step();
  EXPECT_EQ(changes, 1);
  EXPECT_NEAR(UIManager::screenRatio(), 2400.f / 1080.f, 1e-3f);
  // A ratio of 2.22 lies beyond the last range and gives 1, the same as an untouched transform.
  // The second size, 2100 / 1080 = 1.94, gives 0.96 and so proves that the transform is really
  // rescaled.
  EXPECT_FLOAT_EQ(scaled->transform()->localScale().x, 1.f);
  input.SetScreenSize(1080, 2100);  // 1.94
  app.Step();
  EXPECT_EQ(changes, 2);
  EXPECT_FLOAT_EQ(scaled->transform()->localScale().x, 0.96f);
  // A frame with the same size must not raise the event again, or listeners would redo their
  // layout all the time.
  app.Step();
  EXPECT_EQ(changes, 2);
}

TEST_F(UIManagerTest, OrientationComesFromTheDeviceAndOnlyChangesRaiseTheEvent) {
  BuildRoot();
  EXPECT_EQ(UIManager::currentOrientation(), O::Portrait);
  std::vector<O> seen;
  UIManager::OnOrientationChanged().Subscribe([&](O o) { seen.push_back(o); });
  UIManager::CheckDeviceOrientation(DeviceOrientation::FaceUp);  // lying flat
  EXPECT_EQ(UIManager::currentOrientation(), O::Landscape);
  // FaceUp has already made the orientation Landscape, so this call changes nothing and raises no
  // event. Three device reports therefore leave two entries in `seen`.
  UIManager::CheckDeviceOrientation(DeviceOrientation::LandscapeRight);
  UIManager::CheckDeviceOrientation(DeviceOrientation::PortraitUpsideDown);
  EXPECT_EQ(seen, (std::vector<O>{O::Landscape, O::Portrait}));

  log.clear();
  // Setting the current orientation again is still logged, with Portrait for both values, but the
  // listeners are not called.
  UIManager::ChangeOrientation(O::Portrait);
  EXPECT_TRUE(Logged("OnOrientationChanged: Portrait Portrait"));
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(UIManagerTest, StartShowsTheVersionHidesPlatformObjectsAndKnowsTheStorePage) {
  // The manager's start reads the texts, lists and ids during its first frame. They have to be
  // filled in between Build and Step; with BuildRoot they would come too late.
  UIRoot r = UIRoot::Build();
  Text* version = UIBuilder::Label("Version", r.canvas->transform(), "", 30, Color::Black());
  GameObject* androidOnly = GameObject::Create("AndroidOnly");
  GameObject* iosOnly = GameObject::Create("IosOnly");
  r.manager->versionBuildTexts.emplace_back(version);
  r.manager->versionBuildTexts.emplace_back(nullptr);  // a missing text is skipped
  r.manager->androidList.emplace_back(androidOnly);
  r.manager->iOSList.emplace_back(iosOnly);
  r.manager->bundleVersion = 1234;
  r.manager->appIdDROI = "com.example.tale";
  app.Step();
  EXPECT_EQ(version->text, "ver " + GameVersion() + " build 1234");
  EXPECT_EQ(UIManager::appVerstionDetail(), version->text);
  EXPECT_FALSE(androidOnly->activeSelf());
  EXPECT_TRUE(iosOnly->activeSelf());
  EXPECT_EQ(UIManager::shareUrl(), "https://play.google.com/store/apps/details?id=com.example.tale");
  EXPECT_EQ(app.time().targetFrameRate, 60);
}

TEST_F(UIManagerTest, StoreHostsComeFromTheSettings) {
  BuildRoot();
  root.manager->appIdIOS = "987654";
  // The hosts are stored after the manager has started and still take effect, so the links are
  // built when they are asked for. No Android id is set here, which is why the first link carries
  // the manager's default one.
  PlayerPrefs::SetString(UIManager::kStoreHostAndroidKey, "https://store.example.org");
  PlayerPrefs::SetString(UIManager::kStoreHostIOSKey, "https://apps.example.org");
  EXPECT_EQ(UIManager::UrlAndroid(), "https://store.example.org/store/apps/details?id=com.taletap.game");
  EXPECT_EQ(UIManager::UrlIOS(), "https://apps.example.org/app/id987654");
  // An identifier cannot add query parameters of its own.
  root.manager->appIdDROI = "a&b=c";
  // The ampersand becomes %26 and the equals sign %3D, so the whole id stays the value of the one
  // `id` parameter.
  EXPECT_EQ(UIManager::UrlAndroid(), "https://store.example.org/store/apps/details?id=a%26b%3Dc");
}

TEST_F(UIManagerTest, FeedbackMailIsEscapedAndOnlyHasACopyAddressWhenOneIsSet) {
  BuildRoot();
  root.manager->email = "help@taletap.example";
  std::string url = UIManager::FeedbackUrl("Level 3 crashed", Device());
  std::string subject = "Feedback%20from%20" + UIManager::EscapeMailField(GameTitle());
  EXPECT_EQ(url.rfind("mailto:help@taletap.example?subject=" + subject + "&body=", 0), 0u) << url;
  EXPECT_EQ(url.find("cc="), std::string::npos);
  EXPECT_EQ(url.find(' '), std::string::npos);
  // In a mailto link a plus sign is not read as a space, so spaces have to be written as %20.
  EXPECT_EQ(url.find('+'), std::string::npos);
  std::string body = url.substr(url.find("&body=") + 6);
  // The body opens with the prompt and five line breaks (%0A), then the message closed by three
  // exclamation marks (%21). The 6 above is the length of "&body=".
  EXPECT_EQ(body.rfind("Please%20enter%20your%20message%20here%0A%0A%0A%0A%0ALevel%203%20crashed%21%21%21", 0), 0u)
      << body;
  EXPECT_NE(body.find("%0ADevice%20Model%3A%20Desk%20%26%20Co%0ASystem%20Memory%3A%208000%0A"), std::string::npos);
  EXPECT_NE(body.find("Graphics%20Version%3A%202.0"), std::string::npos);

  root.manager->emailCC = "boss@taletap.example";
  url = UIManager::FeedbackUrl("", Device());
  // With a copy address set, the cc field comes first and the subject moves from "?" to "&".
  EXPECT_EQ(url.rfind("mailto:help@taletap.example?cc=boss@taletap.example&subject=", 0), 0u) << url;
}

TEST_F(UIManagerTest, FeedbackTextCannotAddFieldsOrHeaders) {
  BuildRoot();
  root.manager->email = "help@taletap.example";
  // The text holds the characters that could end its field: "&" and "=" for a further field, CR LF
  // for a header line, "?" and "#" for other parts of a link, and a "%0A" that is already escaped.
  std::string evil = "hi&cc=spy@evil.example\r\nBcc: spy@evil.example?x=1#%0A+";
  std::string url = UIManager::FeedbackUrl(evil, Device());
  // Exactly the two fields the game writes, and no raw delimiter or line break from the text.
  EXPECT_EQ(std::count(url.begin(), url.end(), '&'), 1);
  EXPECT_EQ(std::count(url.begin(), url.end(), '?'), 1);
  EXPECT_EQ(url.find_first_of("\r\n #"), std::string::npos);
  // The percent sign is escaped too: "%0A" in the text becomes "%250A", which decodes to the same
  // three characters and not to a line break. The real CR LF becomes %0D%0A.
  EXPECT_NE(url.find("hi%26cc%3Dspy%40evil.example%0D%0ABcc%3A%20spy%40evil.example%3Fx%3D1%23%250A%2B"),
            std::string::npos);

  // Recipient addresses are scene data, but still only plain addresses go into the link.
  root.manager->email = "help@taletap.example?bcc=spy@evil.example";
  // A recipient that is more than a plain address yields an empty link, so there is nothing to
  // open. For the copy address the link must merely lack the cc field, with a log line to say why.
  EXPECT_EQ(UIManager::FeedbackUrl("x", Device()), "");
  root.manager->email = "help@taletap.example";
  root.manager->emailCC = "boss@x.example&bcc=spy@evil.example";
  url = UIManager::FeedbackUrl("x", Device());
  EXPECT_EQ(url.find("cc="), std::string::npos);
  EXPECT_TRUE(Logged("copy address is not a plain e-mail address"));
}

TEST_F(UIManagerTest, FeedbackOpensTheMailThroughTheUrlOpener) {
  BuildRoot();
  // The opener has to be replaced before Feedback is called, or the test would start the desktop's
  // mail program.
  RecordUrls();
  root.manager->email = "help@taletap.example";
  UIManager::Feedback("hello");
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("mailto:help@taletap.example?subject=", 0), 0u);

  root.manager->email = "";
  UIManager::Feedback("hello");
  EXPECT_EQ(opened.size(), 1u);  // no recipient: nothing to open
}

TEST_F(UIManagerTest, OpenUrlLogsWhatCouldNotBeOpened) {
  BuildRoot();
  RecordUrls(false);
  root.manager->OpenUrl("https://taletap.example/help");
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(Logged("Unable to open URL: no handler"));
  root.manager->OpenUrl("file:///etc/passwd");
  EXPECT_EQ(opened.size(), 1u);  // refused before any handler runs
  // One line comes from the opener's failure and one from the refused file address. Both share the
  // prefix, while `opened` shows that the second never got as far as the opener.
  EXPECT_EQ(CountLogged("Unable to open URL: "), 2);
}

TEST_F(UIManagerTest, ResetHidesEveryRegisteredPopupAndScreenAndRunsTheActionAtOnce) {
  BuildRoot();
  UIAnimation* screen = MakePanel("Screen");
  UIAnimation* popup = MakePanel("Popup");
  // The navigation kind is set before Show, as showing is what enters a panel in the manager's
  // lists. A panel without it would not be reached by the reset.
  screen->navigation = UIAnimation::NavigationType::Screen;
  popup->navigation = UIAnimation::NavigationType::Popup;
  screen->Show();
  Run(0.5);
  popup->Show();
  Run(0.5);
  EXPECT_EQ(UIManager::CurPopup(), popup);
  bool done = false;
  // The action does not wait for the panels: no frame runs before `done` is checked, and both are
  // still animating out. Code that needs an empty screen cannot rely on this callback.
  UIManager::ResetAllUIAnimaion([&] { done = true; });
  EXPECT_TRUE(done);
  EXPECT_EQ(screen->Status(), UIAnimStatus::IsAnimationHide);
  EXPECT_EQ(popup->Status(), UIAnimStatus::IsAnimationHide);
  Run(0.5);
  EXPECT_EQ(screen->Status(), UIAnimStatus::IsHide);
  EXPECT_EQ(UIManager::listScreen().size(), 1u);  // panels stay registered
}

TEST_F(UIManagerTest, ScreenshotsWithoutSavingNeverReportAndSavingNothingCallsNothing) {
  BuildRoot();
  int calls = 0;
  UIManager::SaveScreenShot([&](bool) { ++calls; }, false);  // nothing captured yet
  // Six frames give a delayed report time to arrive, so a count of 0 means that none comes.
  Run(0.1);
  EXPECT_EQ(calls, 0);
  // No display in this test: the capture fails, and without saving nobody is told.
  UIManager::TakeScreenShot(0, false, [&](bool) { ++calls; }, false);
  Run(0.1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(UIManager::screenshotTexture(), nullptr);
  EXPECT_EQ(UIManager::ScreenshotFileName(), "tale_tap.png");
  EXPECT_EQ(std::filesystem::path(UIManager::ScreenshotPath()).parent_path(), app.dataDir());
}

TEST_F(UIManagerTest, TheScreenshotButtonShowsOnlyInDebugModeAndShareIsLogged) {
  UIRoot r = UIRoot::Build();
  Button* shot = UIBuilder::PillButton("BtnShot", r.canvas->transform(), "Shot", Theme::Blue);
  // The button is handed over before the first frame, because the manager's start is what hides
  // it. Debug mode can then be switched on later and shows it at once.
  r.manager->takeScreenshot = shot;
  app.Step();
  EXPECT_FALSE(shot->gameObject()->activeSelf());
  r.manager->OnDebugModeChanged(true);
  EXPECT_TRUE(shot->gameObject()->activeSelf());
  // The minimum level is lowered before the call so that a line logged at debug level reaches the
  // listener.
  app.logger().SetMinimumLevel(LogLevel::Debug);
  UIManager::Share("", "s", "m", "", "", "");
  EXPECT_TRUE(Logged("No sharing set up for this platform."));
}

}  // namespace
}  // namespace tt
