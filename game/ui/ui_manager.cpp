/*
 * Runs the UI-wide services around one current UIManager whose shared state lives in the App's
 * ManagerStatics. Awake publishes the instance and installs the hooks through which UIAnimation
 * panels register themselves and start tweens; Start then applies the platform settings and
 * launches two startup sequences. From then on LateUpdate compares the UI rectangle with the
 * stored one and, on a change, refreshes the ratio, scales and orientation before raising the size
 * event. Static calls made without an instance fall back to defaults or do nothing. Screenshots,
 * sharing and mail are passed on to helper classes.
 */
#include "game/ui/ui_manager.h"

#include <algorithm>
#include <optional>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"
#include "engine/platform/device_info.h"
#include "engine/render/screen.h"
#include "engine/render/display.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/game_info.h"
#include "game/ui/ui_feedback_mail.h"
#include "game/ui/ui_screenshot.h"
#include "game/ui/ui_share.h"
#include "game/ui/ui_toast.h"

namespace tt {

namespace {

// State that outlives a single UIManager: when the instance goes away, the registry, events and
// last measured screen values stay. Panels are held weakly, so being listed here does not keep
// them alive.
struct ManagerStatics {
  WeakRef<UIManager> instance;
  std::string shareUrl;
  WeakRef<UIAnimation> curScreen, curPopup;
  std::vector<WeakRef<UIAnimation>> listScreen, listPopup;
  Event<> onSizeChanged;
  Event<UIManager::Orientation> onOrientationChanged;
  bool firstPass = true;
  std::optional<UIManager::UIScreenRect> uiScreenRect;
  float screenRatio = 1.78f;
  UIManager::Orientation currentOrientation = UIManager::Orientation::Unknown;
  std::unique_ptr<UrlOpener> opener;
};

ManagerStatics& Statics() { return App::Current().Statics<ManagerStatics>(); }

// Returns a snapshot of plain pointers without the dead entries. Use it at once and do not store
// it, since the pointers do not follow a panel's destruction.
std::vector<UIAnimation*> Alive(const std::vector<WeakRef<UIAnimation>>& list) {
  std::vector<UIAnimation*> out;
  for (auto& p : list)
    if (p) out.push_back(p.get());
  return out;
}

bool AnyShowing(const std::vector<WeakRef<UIAnimation>>& list, UIAnimation::NavigationType n) {
  return std::any_of(list.begin(), list.end(), [n](const WeakRef<UIAnimation>& p) {
    return p && p->navigation == n && p->Status() == UIAnimStatus::IsAnimationShow;
  });
}

// Dead entries are dropped first, so the list does not grow as panels come and go. A panel
// registered again keeps its first place, which means list order is order of first registration,
// not of showing.
void Register(std::vector<WeakRef<UIAnimation>>& list, UIAnimation* p) {
  std::erase_if(list, [](const WeakRef<UIAnimation>& r) { return !r; });
  bool known = std::any_of(list.begin(), list.end(), [p](const WeakRef<UIAnimation>& r) { return r.get() == p; });
  if (!known) list.emplace_back(p);
}

}  // namespace

// ---- class-wide state

UIManager* UIManager::instance() { return Statics().instance.get(); }

RectTransform* UIManager::UIContainer() {
  UIManager* m = instance();
  if (!m) return nullptr;
  // Without a container set, the manager's own transform is used and remembered. If that is not a
  // RectTransform the cast gives null, and the next call tries again.
  if (!m->uiContainer) m->uiContainer = dynamic_cast<RectTransform*>(m->transform());
  return m->uiContainer.get();
}

void UIManager::SetUIContainer(RectTransform* rt) {
  if (UIManager* m = instance()) m->uiContainer = rt;
}

std::string UIManager::appVersion() { return GameVersion(); }

std::string UIManager::appVerstionDetail() {
  // With no instance, a temporary UIManager supplies the default build number, so the line reads
  // "build 100000" whatever the scene would have set.
  int build = instance() ? instance()->bundleVersion : UIManager().bundleVersion;
  return "ver " + appVersion() + " build " + std::to_string(build);
}

std::string UIManager::UrlAndroid() {
  std::string id = instance() ? instance()->appIdDROI : UIManager().appIdDROI;
  std::string host = PlayerPrefs::GetString(kStoreHostAndroidKey, kDefaultStoreHostAndroid);
  // Only the id is escaped. The host must keep its "://" and should carry no trailing slash, as
  // the path added here begins with one.
  return host + "/store/apps/details?id=" + EscapeMailField(id);
}

std::string UIManager::UrlIOS() {
  std::string id = instance() ? instance()->appIdIOS : UIManager().appIdIOS;
  std::string host = PlayerPrefs::GetString(kStoreHostIOSKey, kDefaultStoreHostIOS);
  return host + "/app/id" + EscapeMailField(id);
}

// Empty until Start has run, because the link depends on the storePlatform set on the instance.
const std::string& UIManager::shareUrl() { return Statics().shareUrl; }

UIAnimation* UIManager::CurScreen() { return Statics().curScreen.get(); }
void UIManager::SetCurScreen(UIAnimation* p) {
  if (Statics().curScreen.get() != p) Statics().curScreen = p;
}
UIAnimation* UIManager::CurPopup() { return Statics().curPopup.get(); }
void UIManager::SetCurPopup(UIAnimation* p) {
  if (Statics().curPopup.get() != p) Statics().curPopup = p;
}
std::vector<UIAnimation*> UIManager::listScreen() { return Alive(Statics().listScreen); }
std::vector<UIAnimation*> UIManager::listPopup() { return Alive(Statics().listPopup); }

Event<>& UIManager::OnSizeChanged() { return Statics().onSizeChanged; }
Event<UIManager::Orientation>& UIManager::OnOrientationChanged() { return Statics().onOrientationChanged; }
bool UIManager::firstPass() { return Statics().firstPass; }
// Null until the first UpdateUIScreenRect. The pointer refers to the shared state, so a later
// update changes the values behind it; copy the struct to compare old with new.
const UIManager::UIScreenRect* UIManager::uiScreenRect() {
  auto& r = Statics().uiScreenRect;
  return r ? &*r : nullptr;
}
float UIManager::screenRatio() { return Statics().screenRatio; }
UIManager::Orientation UIManager::currentOrientation() { return Statics().currentOrientation; }

const char* UIManager::OrientationName(Orientation o) {
  switch (o) {
    case Orientation::Landscape: return "Landscape";
    case Orientation::Portrait: return "Portrait";
    case Orientation::Unknown: return "Unknown";
  }
  return "Unknown";
}

// Takes height divided by width and returns at the first limit that fits, so the limits must stay
// in rising order. A 3:4 portrait screen gives 1.333 and scale 1.12, 9:16 gives 1.778 and scale 1,
// and 1:2 gives 2 and scale 0.96. Above 2.06 the scale goes back to 1.
float UIManager::ScaleRatioFor(float r) {
  if (r <= 1.f) return 1.22f;
  if (r <= 1.34f) return 1.12f;
  if (r <= 1.67f) return 1.02f;
  if (r <= 1.78f) return 1.f;
  if (r <= 2.f) return 0.96f;
  if (r <= 2.06f) return 0.95f;
  return 1.f;
}

float UIManager::scaleRatio() { return ScaleRatioFor(screenRatio()); }

// ---- lifecycle

void UIManager::Awake() {
  // Set before anything else, since the static operations find the manager through it. If a second
  // manager wakes, it takes over.
  Statics().instance = this;
  ScreenState& s = Screen::state();
  // Keeps the two portrait settings as they are and switches both landscape ones off;
  // SupportLandScape can turn them on again.
  Screen::SetAutorotation(s.autorotateToPortrait, s.autorotateToPortraitUpsideDown, false, false);
  InstallAnimationHooks();
}

void UIManager::Start() {
  App::Current().time().targetFrameRate = 60;
  Screen::SetNeverSleep(true);

  auto& s = Statics();
  // Each list holds the objects to switch off on its own platform: an Android build deactivates
  // androidList and leaves iOSList untouched.
  auto& hidden = storePlatform == StorePlatform::Android ? androidList : iOSList;
  for (auto& obj : hidden)
    if (obj) obj->SetActive(false);
  s.shareUrl = storePlatform == StorePlatform::Android ? UrlAndroid() : UrlIOS();

  std::string version = appVerstionDetail();
  for (auto& t : versionBuildTexts)
    if (t) t->text = version;

  if (takeScreenshot) {
    // The button starts hidden and appears when OnDebugModeChanged(true) is called. Its listener
    // holds the manager weakly, so a click after the manager is gone does nothing.
    takeScreenshot->gameObject()->SetActive(false);
    WeakRef<UIManager> self(this);
    takeScreenshot->onClick.AddListener(this, [self] {
      if (self) self->TakeScreenshotAndShare();
    });
  }

  StartSequence(ScreenSizeSequence());
  StartSequence(OrientationSequence());
}

void UIManager::OnDestroy() {
  auto& s = Statics();
  // Clears the reference only if it still points here. When a newer manager has already taken
  // over, destroying the old one must not unset it.
  if (s.instance.raw() == this) s.instance = nullptr;
}

void UIManager::LateUpdate() {
  if (!uiRect) return;
  auto& s = Statics();
  RectF r = uiRect->rect();
  Vec2 size{r.width, r.height}, pos{r.x, r.y};
  auto sq = [](Vec2 v) { return v.x * v.x + v.y * v.y; };
  // Squared differences below 1e-10 mean less than 0.00001 units, so rounding noise does not count
  // as a resize. With no stored rectangle yet the test fails, and the first measurement is handled
  // as a change.
  if (s.uiScreenRect && sq(s.uiScreenRect->size - size) < 1e-10f && sq(s.uiScreenRect->position - pos) < 1e-10f) return;
  UpdateUIScreenRect();
  CheckDeviceOrientation();
  // Raised last, so listeners already read the new rectangle, ratio, scales and orientation.
  s.onSizeChanged.Raise();
}

Sequence UIManager::ScreenSizeSequence() {
  // Measures again once the frame has ended, and only then clears firstPass. Code that runs
  // earlier in that frame still sees firstPass as true.
  co_await WaitEndOfFrame{};
  UpdateUIScreenRect();
  Statics().firstPass = false;
}

Sequence UIManager::OrientationSequence() {
  if (currentOrientation() != Orientation::Unknown) {
    Log::Info(std::string("DeviceOrientation_") + OrientationName(currentOrientation()));
    co_return;
  }
  // The check maps every device value to landscape or portrait, so the first round normally
  // settles it. The 1000 frames are only an upper limit on the wait.
  for (int frame = 0; frame < 1000 && currentOrientation() == Orientation::Unknown; ++frame) {
    CheckDeviceOrientation();
    if (currentOrientation() != Orientation::Unknown) break;
    co_await WaitFrame{};
  }
}

// Fills UIAnimation's hook table, which lets panels use tweens, sequences and the registry without
// calling UIManager directly. The lambdas capture nothing and look up Statics() when called, so
// they stay valid when the manager is replaced.
void UIManager::InstallAnimationHooks() {
  auto& h = UIAnimation::hooks();
  h.SlideAnim = [](RectTransform* rt, Vec2 target, float time, float delay, Action onStart, Action onDone, Ease ease) {
    DOAnchorPos(rt, target, time).SetDelay(delay).SetEase(ease).SetUpdate(true).OnStart(std::move(onStart)).OnComplete(std::move(onDone));
  };
  h.FadeCanvasAnim = [](CanvasGroup* g, float time, float delay, float end, Action onStart, Action onDone, Ease ease) {
    DOFade(g, end, time).SetDelay(delay).SetEase(ease).SetUpdate(true).OnStart(std::move(onStart)).OnComplete(std::move(onDone));
  };
  h.FadeImageAnim = [](Image* img, float time, float delay, float end, Action onStart, Action onDone, Ease ease) {
    // With no image there is nothing to tween, so the call is only logged and neither onStart nor
    // onDone runs.
    if (!img) {
      Log::Error("[UIAnimation] FadeImageAnim: the image is missing");
      return;
    }
    // Stops tweens already running on this image; otherwise an older fade would keep writing the
    // same alpha as the new one.
    Tweens::Kill(img, false);
    DOFade(img, end, time).SetEase(ease).SetDelay(delay).OnStart(std::move(onStart)).OnComplete(std::move(onDone));
  };
  h.DoStartSequence = [](Sequence seq) { DoStartSequence(std::move(seq)); };
  h.CheckScreenExist = [](UIAnimation::NavigationType n) { return AnyShowing(Statics().listScreen, n); };
  h.CheckPopupExist = [](UIAnimation::NavigationType n) { return AnyShowing(Statics().listPopup, n); };
  // Registering and becoming current go together, so the newest panel added is the one CurScreen
  // returns. Popups follow the same pattern with their own list and CurPopup.
  h.AddNewScreen = [](UIAnimation* p) {
    Register(Statics().listScreen, p);
    SetCurScreen(p);
  };
  h.AddNewPopup = [](UIAnimation* p) {
    Register(Statics().listPopup, p);
    SetCurPopup(p);
  };
  h.GetUIParent = nullptr;  // the game has no fallback parent
  h.startAnchoredPosition2D = startAnchoredPosition2D();
  h.SoundPlay = [](const std::string& name) { Log::Warning("Play sound '" + name + "'"); };
}

// ---- operations

void UIManager::ResetAllUIAnimaion(Action actionOnDone) {
  // The loops run over snapshots, so a change to the registry during Hide cannot upset the
  // iteration.
  for (auto* p : listPopup()) p->Hide();
  for (auto* p : listScreen()) p->Hide();
  if (actionOnDone) actionOnDone();
}

Vec2 UIManager::GetPosition(RectTransform* rectTransform, Position position) {
  // The cast relies on Position and UIAnimation::MovePosition giving the same numbers to the same
  // places. Change both enums together.
  return UIAnimation::ComputePosition(rectTransform, static_cast<UIAnimation::MovePosition>(position), UIContainer());
}

void UIManager::UpdateUIScreenRect() {
  UIManager* m = instance();
  auto& s = Statics();
  UIScreenRect r;
  if (m && m->uiRect) {
    RectF rect = m->uiRect->rect();
    r.size = {rect.width, rect.height};
    r.position = {rect.x, rect.y};
  }
  // Stored even when there is no manager or uiRect, in which case it is all zeros and
  // uiScreenRect() still stops being null.
  s.uiScreenRect = r;
  // A zero width would divide by zero, so the last good ratio is kept. A 1080 by 1920 rectangle
  // gives 1.778.
  if (r.size.x > 0) s.screenRatio = r.size.y / r.size.x;
  if (!m) return;
  // Read after the ratio is updated, as scaleRatio() works from the stored value. The result
  // replaces each transform's local scale rather than multiplying it, so repeated updates do not
  // add up.
  float k = scaleRatio();
  for (auto& t : m->scaleRatioTransform)
    if (t) t->SetLocalScale({k, k, k});
}

void UIManager::CheckDeviceOrientation() { CheckDeviceOrientation(Screen::orientation()); }

// Both landscape and both portrait directions fold into one value each, so turning the device from
// one landscape side to the other raises no event.
void UIManager::CheckDeviceOrientation(DeviceOrientation device) {
  Orientation now = currentOrientation();
  switch (device) {
    case DeviceOrientation::LandscapeLeft:
    case DeviceOrientation::LandscapeRight:
      if (now != Orientation::Landscape) ChangeOrientation(Orientation::Landscape);
      break;
    case DeviceOrientation::Portrait:
    case DeviceOrientation::PortraitUpsideDown:
      if (now != Orientation::Portrait) ChangeOrientation(Orientation::Portrait);
      break;
    default:
      // Lying flat (or unknown) counts as landscape.
      if (now != Orientation::Landscape) ChangeOrientation(Orientation::Landscape);
      break;
  }
}

void UIManager::ChangeOrientation(Orientation value) {
  auto& s = Statics();
  Log::Info(std::string("OnOrientationChanged: ") + OrientationName(s.currentOrientation) + " " + OrientationName(value));
  if (value == s.currentOrientation) return;
  // Stored before the event is raised, so a listener that asks currentOrientation() gets the new
  // value. Setting the same value again is logged but raises nothing.
  s.currentOrientation = value;
  s.onOrientationChanged.Raise(value);
}

SequenceHandle UIManager::DoStartSequence(Sequence sequence) {
  UIManager* m = instance();
  // Sequences run on the manager, so without one the sequence is dropped and the caller gets an
  // empty handle.
  if (!m) {
    Log::Warning("[UIManager] instance NULL: the sequence is not started");
    return {};
  }
  return m->StartSequence(std::move(sequence));
}

void UIManager::DoStopSequence(const SequenceHandle& sequence) {
  if (UIManager* m = instance()) m->StopSequence(sequence);
}

void UIManager::SupportLandScape(bool toggle) {
  ScreenState& s = Screen::state();
  Screen::SetAutorotation(s.autorotateToPortrait, s.autorotateToPortraitUpsideDown, toggle, toggle);
  // Checks the orientation right away, so a change the new settings have already caused is
  // reported without waiting for the next resize.
  CheckDeviceOrientation();
  UIToast::ShowNotice(std::string("Support LandScape: ") + DeviceOrientationName(Screen::orientation()));
}

void UIManager::OpenUrl(const std::string& url) {
  std::string error;
  if (!urlOpener().Open(url, &error)) Log::Error("Unable to open URL: " + error);
}

void UIManager::OnDebugModeChanged(bool on) {
  if (on && takeScreenshot) takeScreenshot->gameObject()->SetActive(true);
}

void UIManager::SetUrlLauncher(UrlOpener::Launcher launcher) {
  // Replaces the opener, which destroys the previous one. Do not hold on to a reference from
  // urlOpener() across this call.
  Statics().opener = std::make_unique<UrlOpener>(std::move(launcher));
}

UrlOpener& UIManager::urlOpener() {
  auto& s = Statics();
  // Created on first use with the default launcher, unless SetUrlLauncher has supplied one before.
  if (!s.opener) s.opener = std::make_unique<UrlOpener>();
  return *s.opener;
}

// ---- screenshots, sharing and the feedback mail: forwarded to their helpers

std::string UIManager::ScreenshotFileName() { return UIScreenshot::FileName(); }
std::string UIManager::ScreenshotPath() { return UIScreenshot::Path(); }
const std::shared_ptr<Texture>& UIManager::screenshotTexture() { return UIScreenshot::texture(); }
std::shared_ptr<Sprite> UIManager::SpriteScreenshotInGame() { return UIScreenshot::SpriteInGame(); }

void UIManager::TakeScreenshotAndShare() {
  // Sharing starts from the done callback instead of after the call, so it follows the capture
  // even when that finishes later. The shot is saved, and destroyOnDone is off.
  UIScreenshot::Take(0, true, [](bool) { UIScreenshot::ShareInGame("Screenshot", ""); }, false);
}

void UIManager::TakeScreenShot(float delayTime, bool save, std::function<void(bool)> onDone, bool destroyOnDone) {
  UIScreenshot::Take(delayTime, save, std::move(onDone), destroyOnDone);
}

void UIManager::SaveScreenShot(std::function<void(bool)> onDone, bool destroyOnDone) {
  UIScreenshot::Save(std::move(onDone), destroyOnDone);
}

void UIManager::GetScreenShot(std::function<void(std::shared_ptr<Sprite>)> callback) { UIScreenshot::Get(std::move(callback)); }
void UIManager::DelScreenShot() { UIScreenshot::Delete(); }

void UIManager::ShareScreenshotInGame(const std::string& subject, const std::string& shareDescription) {
  UIScreenshot::ShareInGame(subject, shareDescription);
}

void UIManager::TakeAndShareScreenshot(const std::string& subject, const std::string& description) {
  UIScreenshot::TakeAndShare(subject, description);
}

void UIManager::Share(const std::string& title, const std::string& shareSubject, const std::string& shareMessage,
                      const std::string& filePath, const std::string& fileType, const std::string& shareUrl) {
  UIShare::Share(title, shareSubject, shareMessage, filePath, fileType, shareUrl);
}

void UIManager::CallSocialShareAdvanced(const std::string& subject, const std::string& message, const std::string& img,
                                        const std::string& url) {
  UIShare::CallSocialShareAdvanced(subject, message, img, url);
}

std::string UIManager::EscapeMailField(const std::string& text) { return UIFeedbackMail::EscapeField(text); }
std::string UIManager::FeedbackSubject() { return UIFeedbackMail::Subject(); }

std::string UIManager::FeedbackBody(const std::string& data, const DeviceInfo& device) {
  return UIFeedbackMail::Body(data, device, appVerstionDetail());
}

std::string UIManager::FeedbackUrl(const std::string& data, const DeviceInfo& device) {
  UIManager* m = instance();
  // Without a manager the recipient is empty, which Url rejects, so the result is an empty string.
  return UIFeedbackMail::Url(m ? m->email : "", m ? m->emailCC : "", data, device, appVerstionDetail());
}

void UIManager::Feedback(const std::string& data) {
  Display* display = Display::Find(App::Current());
  std::string url = FeedbackUrl(data, QueryDeviceInfo(display ? display->renderer() : nullptr));
  // Url has already logged the reason for an empty link, so nothing more is reported here.
  if (url.empty()) return;
  std::string error;
  if (!urlOpener().Open(url, &error)) Log::Error("Unable to open URL: " + error);
}

}  // namespace tt
