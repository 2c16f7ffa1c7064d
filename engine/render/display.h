#pragma once
// The window (or, headless, the offscreen surface) as an App module. In the input phase it pumps
// SDL's events: every event goes to the listeners (the input system registers one), focus and
// visibility changes become the App's focus and pause, and a window close or SIGTERM (SDL's quit
// event) becomes App::Quit. In the render phase it draws the frame and presents it.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/render/font_library.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/text_renderer.h"
#include "engine/render/texture.h"

namespace tt {

struct DisplayOptions {
  bool headless = true;
  int width = 540;
  int height = 960;
  std::string title = "Tale Tap";
  bool vsync = true;
};

class Display : public AppModule {
 public:
  explicit Display(DisplayOptions options = {});
  ~Display() override;

  // False when no window or surface could be made (see error()); the module then does nothing.
  bool ok() const { return _renderer != nullptr; }
  const std::string& error() const { return _error; }
  bool headless() const { return _options.headless; }

  Renderer* renderer() const { return _renderer.get(); }
  RenderSystem* renderSystem() const { return _system.get(); }
  TextRenderer* text() const { return _text.get(); }
  FontLibrary& fonts() { return *_fonts; }
  TextureCache& textures() { return _textures; }

  using EventListener = std::function<void(const SDL_Event&)>;
  int AddEventListener(EventListener listener);
  void RemoveEventListener(int id);

  void PollInput(App& app) override;
  void Render(App& app) override;
  // Draws this frame now if it has not been drawn yet (a screenshot of a frame that was skipped).
  void DrawNow(App& app);
  // False skips drawing the frames (a headless run nobody looks at); screenshots still draw theirs.
  bool drawFrames = true;
  // Handles one event as if it had been pumped (tests inject events this way).
  void HandleEvent(App& app, const SDL_Event& e);
  // The window's own part of an event (focus, visibility, size, quit), without the listeners:
  // how a replay applies the window changes it recorded.
  void ApplyWindowEvent(App& app, const SDL_Event& e);
  // When set, pumped events it refuses are dropped before anyone sees them (a replay in a window
  // keeps the viewer's mouse out of the recorded session).
  std::function<bool(const SDL_Event&)> pumpFilter;

  // Draws the current scene again, off screen, at another size (store images at a multiple of
  // the screen resolution); the screen itself is left as it was. Empty on failure.
  PixelImage RenderAtSize(App& app, int width, int height);

  // Headless only: a new surface size (tests of portrait and landscape layouts).
  bool ResizeHeadless(int width, int height);

  bool focused() const { return _focused; }
  bool visible() const { return _visible; }

  // The running App's display, or null.
  static Display* Find(App& app) { return app.GetModule<Display>(); }

 private:
  void UpdatePause(App& app);

  DisplayOptions _options;
  std::string _error;
  std::unique_ptr<FontLibrary> _fonts;
  std::unique_ptr<Renderer> _renderer;
  std::unique_ptr<TextRenderer> _text;
  TextureCache _textures;
  std::unique_ptr<RenderSystem> _system;
  std::vector<std::pair<int, EventListener>> _listeners;
  int _nextListener = 1;
  bool _focused = true;
  bool _visible = true;
  bool _paused = false;
  int64_t _drawnFrame = -1;
};

}  // namespace tt
