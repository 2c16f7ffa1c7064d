/*
 * Owns the renderer and what draws with it, and turns SDL events into App focus, pause and quit
 * calls. PollInput feeds pumped events through HandleEvent, which calls the listeners before
 * applying the window's own part, then copies the renderer's size to Screen. Render leads to
 * DrawNow, which draws and presents at most once per frame count. RenderAtSize borrows the global
 * Screen state for a capture and puts it back afterwards.
 */
#include "engine/render/display.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/render/screen.h"

namespace tt {

Display::Display(DisplayOptions options) : _options(std::move(options)) {
  RendererOptions ro;
  ro.width = _options.width;
  ro.height = _options.height;
  ro.headless = _options.headless;
  ro.title = _options.title;
  ro.vsync = _options.vsync;
  _renderer = Renderer::Create(ro, &_error);
  if (!_renderer && !ro.headless) {
    // No window here (no display, a broken driver): the game goes on drawing off screen.
    Log::Error("[Display] no window (" + _error + "); drawing off screen instead");
    // SDL reads this hint when its video subsystem starts, so it is set ahead of the second
    // attempt.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // sound keeps its own driver
    ro.headless = _options.headless = true;
    _renderer = Renderer::Create(ro, &_error);
  }
  // Returning here leaves the fonts, text renderer and render system null; the ok() checks in the
  // drawing and polling methods keep them from being used.
  if (!_renderer) {
    Log::Error("[Display] " + _error);
    return;
  }
  _fonts = std::make_unique<FontLibrary>();
  if (!_fonts->usable()) Log::Warning("[Display] No fonts found under the font folders; texts will not show");
  _text = std::make_unique<TextRenderer>(*_renderer, *_fonts);
  _system = std::make_unique<RenderSystem>(*_renderer, *_fonts, *_text, _textures);
  Screen::SetSize(_renderer->width(), _renderer->height());
}

Display::~Display() {
  // Text textures belong to the renderer: drop them first.
  _system.reset();
  _text.reset();
  _renderer.reset();
}

int Display::AddEventListener(EventListener listener) {
  int id = _nextListener++;
  _listeners.emplace_back(id, std::move(listener));
  return id;
}

void Display::RemoveEventListener(int id) {
  std::erase_if(_listeners, [id](const auto& l) { return l.first == id; });
}

// Losing either focus or visibility pauses, and both are needed to resume. Only a change is sent:
// losing focus and then being minimised gives one pause, and restoring without focus does not end
// it.
void Display::UpdatePause(App& app) {
  bool paused = !(_focused && _visible);
  if (paused == _paused) return;
  _paused = paused;
  app.SendPause(paused);
}

void Display::HandleEvent(App& app, const SDL_Event& e) {
  // Because the loop runs over the copy, a listener removed during this event is still called for
  // it, and one added meanwhile first hears the next.
  auto listeners = _listeners;  // a listener may remove itself
  for (auto& [id, fn] : listeners) fn(e);
  ApplyWindowEvent(app, e);
}

void Display::ApplyWindowEvent(App& app, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      app.Quit(0);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      _visible = false;
      UpdatePause(app);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      _visible = true;
      UpdatePause(app);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // The flag filters repeated focus events, so the App hears each change once.
          if (_focused) {
            _focused = false;
            app.SendFocus(false);
          }
          UpdatePause(app);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (!_focused) {
            _focused = true;
            app.SendFocus(true);
          }
          UpdatePause(app);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          _visible = false;
          UpdatePause(app);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          _visible = true;
          UpdatePause(app);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          if (_renderer && _renderer->RefreshSize()) Screen::SetSize(_renderer->width(), _renderer->height());
          break;
        case SDL_WINDOWEVENT_CLOSE:
          app.Quit(0);
          break;
        default: break;
      }
      break;
    default: break;
  }
}

PixelImage Display::RenderAtSize(App& app, int width, int height) {
  if (!ok()) return {};
  auto target = Renderer::Create({width, height, true});
  if (!target) return {};
  ScreenState saved = Screen::state();
  // Cameras and the canvas size themselves from the screen, so it takes the capture's size.
  Screen::SetSize(width, height);
  {
    TextRenderer text(*target, *_fonts);
    RenderSystem system(*target, *_fonts, text, _textures);
    // The new system does not share the display's settings, so the clear colour is carried over to
    // match the background.
    system.clearColor = _system->clearColor;
    system.DrawFrame(app);
  }
  // The text renderer and system are already destroyed here, while the target they draw with is
  // still alive.
  PixelImage img = target->ReadPixels();
  Screen::state() = saved;
  return img;
}

bool Display::ResizeHeadless(int width, int height) {
  if (!ok() || !_renderer->ResizeHeadless(width, height)) return false;
  Screen::SetSize(width, height);
  return true;
}

void Display::PollInput(App& app) {
  if (!ok()) return;
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!pumpFilter || pumpFilter(e)) HandleEvent(app, e);
  _renderer->RefreshSize();
  // Every frame, so the running App's screen is right even when it was made after this display.
  Screen::SetSize(_renderer->width(), _renderer->height());
}

void Display::Render(App& app) {
  if (drawFrames) DrawNow(app);
}

void Display::DrawNow(App& app) {
  // Keyed on the frame count, so a screenshot followed by Render in the same frame draws once; the
  // initial -1 lets frame 0 through. The count is stored before drawing, so a nested call returns
  // at once.
  if (!ok() || _drawnFrame == app.time().frameCount) return;
  _drawnFrame = app.time().frameCount;
  _system->DrawFrame(app);
  _renderer->Present();
  _textures.Prune();
}

}  // namespace tt
