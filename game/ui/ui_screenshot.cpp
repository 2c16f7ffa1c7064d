/*
 * Captures the screen into a texture held in the App's statics, and saves, reloads, deletes or
 * shares it as one PNG. Take and Save start sequences on the UI manager; a capture that must be
 * saved hands its callback on to SaveSequence, which reads the texture back from the statics.
 * Sharing works from the file at Path(), not from that texture.
 */
#include "game/ui/ui_screenshot.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/screen_capture.h"
#include "engine/render/display.h"
#include "engine/render/screenshot_recorder.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "game/game_info.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_share.h"
#include "game/util/file_extend.h"
#include "game/util/main_thread_dispatcher.h"

namespace tt {

namespace {

struct ScreenshotStatics {
  std::shared_ptr<Texture> texture;
};

ScreenshotStatics& Statics() { return App::Current().Statics<ScreenshotStatics>(); }

}  // namespace

std::string UIScreenshot::FileName() {
  // Spaces become underscores and letters lower case: a title "My Game" gives "my_game.png".
  std::string name = GameTitle();
  std::replace(name.begin(), name.end(), ' ', '_');
  // tolower is undefined for negative values, hence the cast to unsigned char first.
  for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + ".png";
}

std::string UIScreenshot::Path() { return (App::Current().dataDir() / FileName()).string(); }

const std::shared_ptr<Texture>& UIScreenshot::texture() { return Statics().texture; }

std::shared_ptr<Sprite> UIScreenshot::SpriteInGame() {
  const auto& tex = texture();
  // Null until a capture has been taken, and again once Delete or a save with destroyOnDone has
  // dropped the texture.
  if (!tex) return nullptr;
  return Sprite::Create(tex, RectF(0, 0, float(tex->width()), float(tex->height())), {0.5f, 0.5f}, 100.f);
}

void UIScreenshot::Take(float delayTime, bool save, std::function<void(bool)> onDone, bool destroyOnDone) {
  UIManager::DoStartSequence(CaptureSequence(delayTime, save, std::move(onDone), destroyOnDone));
}

void UIScreenshot::Save(std::function<void(bool)> onDone, bool destroyOnDone) {
  UIManager::DoStartSequence(SaveSequence(std::move(onDone), destroyOnDone));
}

Sequence UIScreenshot::CaptureSequence(float delayTime, bool save, std::function<void(bool)> onDone, bool destroyOnDone) {
  co_await WaitSeconds{delayTime};
  co_await WaitEndOfFrame{};
  Display* display = Display::Find(App::Current());
  // Only a save reports the failure; a plain capture just logs it.
  if (!display || !display->renderer()) {
    Log::Error("[UIManager] TakeScreenShot: there is no screen to capture");
    if (save && onDone) onDone(false);
    co_return;
  }
  display->DrawNow(App::Current());  // a headless run draws only the frames it captures
  Statics().texture = Texture::FromImage(CaptureScreen(*display->renderer()));
  // The save runs as a sequence of its own and waits for another frame end, so this one finishes
  // before the file exists.
  if (save) UIManager::DoStartSequence(SaveSequence(std::move(onDone), destroyOnDone));
}

Sequence UIScreenshot::SaveSequence(std::function<void(bool)> onDone, bool destroyOnDone) {
  if (!Statics().texture) co_return;
  co_await WaitEndOfFrame{};
  auto& s = Statics();
  // Tested again because the texture may have been dropped during the wait.
  if (!s.texture) co_return;
  std::string path = Path();
  // The PNG is written beside the target and then renamed over it, so a failed write leaves the
  // previous screenshot whole and Path() never holds half a file.
  std::string tmp = path + ".tmp";
  std::string error;
  bool ok = s.texture->ReadPixels().SavePng(tmp, &error);
  if (ok) {
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
      ok = false;
      // The message is copied first, since the remove below overwrites ec.
      error = ec.message();
      std::filesystem::remove(tmp, ec);
    }
  }
  if (!ok) {
    Log::Error("[UIManager] DOSaveScreenShot failed: " + error);
    if (onDone) onDone(false);
    co_return;
  }
  Log::Debug("DOSaveScreenShot: " + path);
  // Reached only after a successful save; a failed one keeps the texture, so Save can be called
  // again.
  if (destroyOnDone) s.texture.reset();
  if (onDone) onDone(true);
}

void UIScreenshot::Get(std::function<void(std::shared_ptr<Sprite>)> callback) {
  Log::Debug(" GetScreenShot");
  UIManager::DoStartSequence(FileExtend::DOLoadSprite(std::move(callback), "file://" + Path(), /*allowLocalFile=*/true));
}

void UIScreenshot::Delete() {
  auto work = [] {
    std::error_code ec;
    // With an error code, remove does not throw, and a file that is already gone counts as no
    // error.
    std::filesystem::remove(Path(), ec);
    Statics().texture.reset();
  };
  if (MainThreadDispatcher::Exists()) MainThreadDispatcher::Instance().Enqueue(work);
  else App::Current().PostToMainThread(work);
}

void UIScreenshot::ShareInGame(const std::string& subject, const std::string& shareDescription) {
  // An existing file is shared as it is, without a new capture.
  if (std::filesystem::exists(Path())) {
    UIShare::Share("", subject, shareDescription, Path(), "image/png", UIManager::shareUrl());
    return;
  }
  TakeAndShare(subject, shareDescription);
}

void UIScreenshot::TakeAndShare(const std::string& subject, const std::string& description) {
  UIManager::DoStartSequence(WaitAndShareSequence(subject, description));
}

// The strings are taken by value because the sequence outlives the call that passed them.
Sequence UIScreenshot::WaitAndShareSequence(std::string subject, std::string description) {
  co_await WaitEndOfFrame{};
  SaveScreenshot(App::Current(), Path());
  float waited = 0;
  while (!std::filesystem::exists(Path()) && waited <= 1.f) {
    co_await WaitSeconds{0.1};
    waited += Time::deltaTime();
  }
  if (std::filesystem::exists(Path())) UIShare::Share("", subject, description, Path(), "image/png", UIManager::shareUrl());
}

}  // namespace tt
