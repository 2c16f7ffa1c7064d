/*
 * Renders the current frame off screen at a multiple of its size, encodes it as PNG in memory and
 * hands the bytes to WriteDevFile. SaveScreenshot runs that whole path and reports failure with an
 * error line and an empty string; the space key and the sequence over objects both go through it.
 * Capture needs a current App with a working display.
 */
#include "game/devtools/camera_take_screen_shot1.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/screen.h"
#include "engine/render/screenshot_recorder.h"
#include "game/devtools/dev_files.h"
#include "game/util/date_time_converter.h"

namespace tt {

namespace {

constexpr const char* kTag = "[ScreenShot] ";

// PNG bytes in memory, so the file can be written the confined way.
bool EncodePng(const PixelImage& image, std::vector<uint8_t>& out) {
  // The PNG encoder writes to an SDL stream, so this one appends to out instead of a file; out
  // must outlive the save call.
  SDL_Surface* surface = image.WrapAsSurface();
  if (!surface) return false;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    SDL_FreeSurface(surface);
    return false;
  }
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
  rw->seek = [](SDL_RWops* ctx, Sint64, int) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size());
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  // SDL counts objects, not bytes: size 4 and n 3 append 12 bytes and return 3.
  rw->write = [](SDL_RWops* ctx, const void* p, size_t size, size_t n) -> size_t {
    auto* bytes = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
    const auto* from = static_cast<const uint8_t*>(p);
    bytes->insert(bytes->end(), from, from + size * n);
    return n;
  };
  rw->close = [](SDL_RWops* ctx) -> int {
    SDL_FreeRW(ctx);
    return 0;
  };
  // With freedst set, SDL_image closes the stream, which runs the close callback above and frees
  // rw; freeing it here too would be a double free.
  const bool ok = IMG_SavePNG_RW(surface, rw, /*freedst=*/1) == 0;
  SDL_FreeSurface(surface);
  return ok && !out.empty();
}

std::string Two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

std::filesystem::path CameraTakeScreenShot1::OutputFolder(App& app) {
  if (app.config().headless)
    if (auto* recorder = app.GetModule<ScreenshotRecorder>()) return recorder->dir();
  if (const char* desktop = std::getenv("XDG_DESKTOP_DIR"); desktop && *desktop) {
    std::filesystem::path p(desktop);
    std::error_code ec;
    // The error code overload doesn't throw, so a folder that can't be checked falls through to
    // the data folder.
    if (p.is_absolute() && std::filesystem::is_directory(p, ec)) return p;
  }
  return app.dataDir();
}

// Zero padding keeps the names of one year in time order; two calls within the same second give
// the same name.
std::string CameraTakeScreenShot1::DefaultFileName(const DateTime& t) {
  return "SS-" + std::to_string(t.Year()) + "." + Two(t.Month()) + "." + Two(t.Day()) + "." + Two(t.Hour()) + "." +
         Two(t.Minute()) + "." + Two(t.Second()) + ".png";
}

PixelImage CameraTakeScreenShot1::Capture() {
  App& app = App::Current();
  Display* display = Display::Find(app);
  if (!display || !display->ok()) return {};
  int w = Screen::width(), h = Screen::height();
  if (Camera* cam = cameraMain.get()) {
    w = cam->pixelWidth();
    h = cam->pixelHeight();
  }
  // An UpScale of zero or less counts as 1. A 1080x1920 camera at UpScale 4 renders 4320x7680.
  const int scale = std::max(1, UpScale);
  if (w <= 0 || h <= 0) return {};
  // Remembers just the objects switched off here, so one that was already inactive stays inactive
  // afterwards.
  std::vector<GameObject*> hidden;
  for (auto& obj : hideWhileCapturing)
    if (GameObject* g = obj.get(); g && g->activeSelf()) {
      g->SetActive(false);
      hidden.push_back(g);
    }
  PixelImage image = display->RenderAtSize(app, w * scale, h * scale);
  for (GameObject* g : hidden) g->SetActive(true);
  return image;
}

std::string CameraTakeScreenShot1::SaveScreenshot(const std::string& fileName) {
  const std::string name = fileName.empty() ? DefaultFileName(DateTime::Now()) : fileName;
  // Checked before the capture, so a refused name costs no render.
  if (!IsPlainFileName(name)) {
    Log::Error(std::string(kTag) + "refused the file name '" + name + "': it must be a plain file name");
    return "";
  }
  PixelImage image = Capture();
  std::vector<uint8_t> png;
  if (image.empty() || !EncodePng(image, png)) {
    Log::Error(std::string(kTag) + "nothing to capture for " + name);
    return "";
  }
  const auto dir = folder.empty() ? OutputFolder(App::Current()) : folder;
  std::string why;
  if (!WriteDevFile(dir, name, png.data(), png.size(), &why)) {
    Log::Error(std::string(kTag) + "could not write " + name + ": " + why);
    return "";
  }
  const std::string path = (dir / name).string();
  Log::Info(std::string(kTag) + "saved " + path + " (" + std::to_string(image.width) + "x" +
            std::to_string(image.height) + ")");
  return path;
}

void CameraTakeScreenShot1::Update() {
  if (spaceKey && Input::GetKeyDown(Key::Space)) SaveScreenshot("icon.png");
}

void CameraTakeScreenShot1::SaveAllScreenshot() { StartSequence(DOTakeAllScreenshot()); }

Sequence CameraTakeScreenShot1::DOTakeAllScreenshot() {
  for (auto& obj : objects)
    if (GameObject* g = obj.get()) g->SetActive(false);
  for (size_t i = 0; i < objects.size(); ++i) {
    // Exactly one index is shown per pass: with three objects and i at 1, the second is on and the
    // others off.
    for (size_t j = 0; j < objects.size(); ++j)
      if (GameObject* g = objects[j].get()) g->SetActive(j == i);
    co_await WaitSeconds{waitToTake};
    co_await WaitEndOfFrame{};
    // An object destroyed during the waits is skipped, as its weak reference then gives null.
    if (GameObject* g = objects[i].get()) SaveScreenshot(g->name() + ".png");
    co_await WaitEndOfFrame{};
  }
}

}  // namespace tt
