#pragma once
// The global UI services: installs the panel-animation hooks and keeps the registry of screens and
// popups; watches the UI rectangle and the device orientation; scales chosen transforms to the
// screen's aspect; shows the version line; knows the store pages. Screenshots, sharing and the
// feedback mail keep their calls here and forward to their helpers (UIScreenshot, UIShare,
// UIFeedbackMail). One instance lives in the UI scene; most operations are static.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/platform/device_info.h"
#include "engine/platform/url_opener.h"
#include "game/ui/ui_animation.h"
#include "game/ui/ui_feedback_mail.h"

namespace tt {

class Button;
class RectTransform;
class Sprite;
class Text;
class Texture;
struct DeviceInfo;

class UIManager : public Component {
 public:
  enum class Orientation { Landscape = 0, Portrait = 1, Unknown = 2 };
  enum class Position { ParentPosition = 0, LocalPosition = 1, TopScreenEdge = 2, RightScreenEdge = 3, BottomScreenEdge = 4, LeftScreenEdge = 5 };
  // Which store this build belongs to; the desktop build stands in for the Android one.
  enum class StorePlatform { Android, IOS };
  struct UIScreenRect {
    Vec2 size{0, 0};
    Vec2 position{0, 0};
  };
  using ScreenSizeChangedDelegate = std::function<void()>;
  using OrientationChangedDelegate = std::function<void(Orientation)>;
  using Action = std::function<void()>;

  // Stored-setting keys of the store hosts (the page paths are fixed by the stores).
  static constexpr const char* kStoreHostAndroidKey = "StoreHostAndroid";
  static constexpr const char* kStoreHostIOSKey = "StoreHostIOS";
  static constexpr const char* kDefaultStoreHostAndroid = "https://play.google.com";
  static constexpr const char* kDefaultStoreHostIOS = "https://apps.apple.com";

  // ---- set when the UI scene is built
  WeakRef<RectTransform> uiContainer;
  int bundleVersion = 100000;
  std::vector<WeakRef<Text>> versionBuildTexts;
  std::string appIdDROI = "com.taletap.game";
  std::string appIdIOS = "123456789";
  std::string email;
  std::string emailCC;
  WeakRef<Button> takeScreenshot;
  std::vector<WeakRef<GameObject>> androidList;
  std::vector<WeakRef<GameObject>> iOSList;
  std::vector<WeakRef<Transform>> scaleRatioTransform;
  WeakRef<RectTransform> uiRect;
  StorePlatform storePlatform = StorePlatform::Android;

  // ---- class-wide state
  static UIManager* instance();
  static RectTransform* UIContainer();
  static void SetUIContainer(RectTransform* rt);
  int BundleVersion() const { return bundleVersion; }
  const std::string& AppId() const { return appIdDROI; }
  static std::string appVersion();
  // "ver 0.1.0 build 100000".
  static std::string appVerstionDetail();
  // The store pages of this application; the hosts come from the stored settings.
  static std::string UrlAndroid();
  static std::string UrlIOS();
  static const std::string& shareUrl();

  static UIAnimation* CurScreen();
  static void SetCurScreen(UIAnimation* p);
  static UIAnimation* CurPopup();
  static void SetCurPopup(UIAnimation* p);
  static std::vector<UIAnimation*> listScreen();
  static std::vector<UIAnimation*> listPopup();
  static Vec2 startAnchoredPosition2D() { return {0, 0}; }

  static Event<>& OnSizeChanged();
  static Event<Orientation>& OnOrientationChanged();
  static bool firstPass();
  static const UIScreenRect* uiScreenRect();
  static float screenRatio();
  static Orientation currentOrientation();
  static const char* OrientationName(Orientation o);
  // The uniform scale for the screen's height-to-width ratio.
  static float scaleRatio();
  static float ScaleRatioFor(float screenRatio);

  // ---- operations
  // Hides every registered popup, then every screen; actionOnDone runs at once.
  static void ResetAllUIAnimaion(Action actionOnDone);
  static Vec2 GetPosition(RectTransform* rectTransform, Position position);
  static void UpdateUIScreenRect();
  static void CheckDeviceOrientation();
  static void CheckDeviceOrientation(DeviceOrientation device);
  static void ChangeOrientation(Orientation value);
  static SequenceHandle DoStartSequence(Sequence sequence);
  static void DoStopSequence(const SequenceHandle& sequence);

  // Bound to a developer toggle.
  void SupportLandScape(bool toggle);
  // Bound to buttons; only web and mail addresses open.
  void OpenUrl(const std::string& url);
  // Shows the screenshot button while debug mode is on (the debug mode calls this when it changes).
  void OnDebugModeChanged(bool on);

  // ---- screenshots (one file in the data folder, named after the product)
  static std::string ScreenshotFileName();
  static std::string ScreenshotPath();
  static const std::shared_ptr<Texture>& screenshotTexture();
  static std::shared_ptr<Sprite> SpriteScreenshotInGame();
  void TakeScreenshotAndShare();
  static void TakeScreenShot(float delayTime, bool save, std::function<void(bool)> onDone, bool destroyOnDone);
  static void SaveScreenShot(std::function<void(bool)> onDone, bool destroyOnDone);
  static void GetScreenShot(std::function<void(std::shared_ptr<Sprite>)> callback);
  static void DelScreenShot();
  static void ShareScreenshotInGame(const std::string& subject, const std::string& shareDescription);
  static void TakeAndShareScreenshot(const std::string& subject, const std::string& description);
  static void Share(const std::string& title, const std::string& shareSubject, const std::string& shareMessage,
                    const std::string& filePath, const std::string& fileType, const std::string& shareUrl);
  static void CallSocialShareAdvanced(const std::string& subject, const std::string& message, const std::string& img,
                                      const std::string& url);

  // ---- feedback mail
  // Percent-escaping of mail fields: every byte but letters, digits and "-_.~" as %XX, so no text
  // can end the field or add a header.
  static std::string EscapeMailField(const std::string& text);
  static std::string FeedbackSubject();
  static std::string FeedbackBody(const std::string& data, const DeviceInfo& device);
  // The mailto: address; empty when the recipient is not a plain address.
  static std::string FeedbackUrl(const std::string& data, const DeviceInfo& device);
  static void Feedback(const std::string& data);

  // How addresses are opened (tests record them instead).
  static void SetUrlLauncher(UrlOpener::Launcher launcher);
  static UrlOpener& urlOpener();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  static void InstallAnimationHooks();
  static Sequence ScreenSizeSequence();
  static Sequence OrientationSequence();
};

}  // namespace tt
