/*
 * Turns SDL events and injected ones into per-frame input state. HandleSdlEvent and the Inject
 * calls build RawInput values and put them in _queue with a frame number. PollInput advances the
 * frame, clears the last frame's edges and hands the due events to Apply, which updates keys,
 * mouse and touches and appends pointer samples. Gestures and onFrame listeners run after that, so
 * they see the finished frame. A queued event changes no key, mouse or touch state until it is
 * applied, so those queries agree between two polls.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/input/gestures.h"
#include "engine/render/screen.h"
#include "engine/render/display.h"
#include "engine/render/renderer.h"

namespace tt {

InputSystem* InputSystem::Get() {
  App* app = App::TryCurrent();
  return app ? app->GetModule<InputSystem>() : nullptr;
}

InputSystem::~InputSystem() { *_alive = false; }

void InputSystem::PollInput(App& app) {
  if (Display* d = Display::Find(app); d && d->ok()) {
    if (!_hookedDisplay) {
      // The listener can outlive this module, since the destructor does not remove it. It holds a
      // weak_ptr, so lock() gives null once _alive is destroyed and the captured this is not used.
      std::weak_ptr<bool> alive = _alive;
      d->AddEventListener([this, alive](const SDL_Event& e) {
        if (alive.lock()) HandleSdlEvent(e);
      });
      _hookedDisplay = true;
    }
    if (SDL_Window* w = d->renderer()->window()) {
      int ww = 0, wh = 0;
      SDL_GetWindowSize(w, &ww, &wh);
      SetWindowSize(ww, wh);
    }
  }
  ++_frame;
  _keysDown.clear();
  _keysUp.clear();
  for (int b = 0; b < kMouseButtons; ++b) _mouseDown[b] = _mouseUp[b] = false;
  _scrollDelta = {};
  _samples.clear();
  // A touch that ended stays listed for the rest of that frame and is dropped here, at the start
  // of the next. The others count as stationary until an event moves them.
  std::erase_if(_touches, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : _touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // Events for a later frame stay queued; the rest apply in arrival order.
  std::vector<Pending> later;
  std::vector<Pending> now;
  for (auto& p : _queue) (p.frame <= _frame ? now : later).push_back(p);
  // The queue is replaced before anything is applied, so a listener that queues input from
  // onApplied adds to the new _queue and does not disturb the loop over now.
  _queue = std::move(later);
  for (auto& p : now) Apply(p.event);
  TouchGestures::ProcessFrame(*this, app.time().unscaledDeltaTime);
  onFrame.Raise(*this);
}

// A negative delay counts as 0. With _frame at 10, a delay of 0 gives frame 11, which the next
// PollInput reaches, and a delay of 3 gives frame 14.
void InputSystem::Queue(const RawInput& e, int framesFromNow) {
  _queue.push_back({_frame + 1 + std::max(0, framesFromNow), e});
}

void InputSystem::InjectMouseMove(Vec2 position, int framesFromNow) {
  RawInput e;
  e.kind = RawInput::Kind::MouseMove;
  e.position = position;
  Queue(e, framesFromNow);
}

void InputSystem::InjectMouseButton(int button, bool down, Vec2 position, int framesFromNow) {
  RawInput e;
  e.kind = RawInput::Kind::MouseButton;
  e.button = button;
  e.down = down;
  e.position = position;
  Queue(e, framesFromNow);
}

void InputSystem::InjectTouch(int fingerId, TouchPhase phase, Vec2 position, int framesFromNow) {
  RawInput e;
  e.kind = RawInput::Kind::Touch;
  e.button = fingerId;
  e.phase = phase;
  e.position = position;
  Queue(e, framesFromNow);
}

void InputSystem::InjectKey(Key key, bool down, int framesFromNow) {
  RawInput e;
  e.kind = RawInput::Kind::Key;
  e.key = key;
  e.down = down;
  Queue(e, framesFromNow);
}

void InputSystem::InjectCancelAll(int framesFromNow) {
  RawInput e;
  e.kind = RawInput::Kind::CancelAll;
  Queue(e, framesFromNow);
}

void InputSystem::SetScreenSize(int width, int height) { Screen::SetSize(width, height); }

Vec2 InputSystem::screenSize() const {
  return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}

void InputSystem::SetWindowSize(int width, int height) {
  _windowW = width;
  _windowH = height;
}

// Scales window points to pixels and flips y. With a 400 by 300 window on an 800 by 600 screen,
// (100, 50) becomes (200, 500). An unknown window size scales by 1.
Vec2 InputSystem::FromWindow(int x, int y) const {
  Vec2 screen = screenSize();
  float sx = _windowW > 0 ? screen.x / _windowW : 1.f;
  float sy = _windowH > 0 ? screen.y / _windowH : 1.f;
  return {x * sx, screen.y - y * sy};
}

void InputSystem::HandleSdlEvent(const SDL_Event& e) {
  RawInput r;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      // SDL mirrors touches as mouse events; the primary finger is mirrored here instead.
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      r.kind = RawInput::Kind::MouseMove;
      r.position = FromWindow(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) return;
      int b = e.button.button == SDL_BUTTON_LEFT ? 0 : e.button.button == SDL_BUTTON_RIGHT ? 1
            : e.button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
      if (b < 0) return;
      r.kind = RawInput::Kind::MouseButton;
      r.button = b;
      r.down = e.type == SDL_MOUSEBUTTONDOWN;
      r.position = FromWindow(e.button.x, e.button.y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
      float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
      r.kind = RawInput::Kind::MouseWheel;
      r.position = {e.wheel.x * flip, e.wheel.y * flip};
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL's finger ids are large and arbitrary; the game sees small ones, reused once lifted.
      auto it = std::find_if(_sdlFingers.begin(), _sdlFingers.end(),
                             [&](auto& p) { return p.first == e.tfinger.fingerId; });
      int id;
      if (it != _sdlFingers.end()) {
        id = it->second;
      } else {
        // A motion or lift without a known down, such as one that follows a focus loss, is
        // dropped.
        if (e.type != SDL_FINGERDOWN) return;
        // Takes the lowest free number: with 0 and 1 held and 0 lifted, the next finger gets 0.
        id = 0;
        while (std::any_of(_sdlFingers.begin(), _sdlFingers.end(), [id](auto& p) { return p.second == id; })) ++id;
        _sdlFingers.push_back({e.tfinger.fingerId, id});
      }
      if (e.type == SDL_FINGERUP)
        std::erase_if(_sdlFingers, [&](auto& p) { return p.first == e.tfinger.fingerId; });
      r.kind = RawInput::Kind::Touch;
      r.button = id;
      r.phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
      // SDL gives finger positions as fractions of the window with y down: on an 800 by 600
      // screen, (0.5, 0.25) becomes (400, 450).
      r.position = {e.tfinger.x * screenSize().x, (1.f - e.tfinger.y) * screenSize().y};
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) return;
      r.kind = RawInput::Kind::Key;
      r.key = KeyFromSdl(e.key.keysym.sym);
      r.down = e.type == SDL_KEYDOWN;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        r.kind = RawInput::Kind::CancelAll;
        _sdlFingers.clear();
        break;
      }
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) SetWindowSize(e.window.data1, e.window.data2);
      return;
    default:
      return;
  }
  Queue(r);
}

void InputSystem::Apply(const RawInput& e) {
  // Listeners run before the state changes and are told of events that turn out to have no effect
  // below, such as a second press of a held button.
  onApplied.Raise(_frame, e);
  switch (e.kind) {
    case RawInput::Kind::MouseMove:
      _mousePosition = e.position;
      _samples.push_back({PointerSample::Kind::Move, -1, e.position, false, false});
      break;
    case RawInput::Kind::MouseButton:
      ApplyMouseButton(e.button, e.down, e.position, false);
      break;
    case RawInput::Kind::MouseWheel:
      _scrollDelta += e.position;
      break;
    case RawInput::Kind::Touch:
      ApplyTouch(e.button, e.phase, e.position);
      break;
    case RawInput::Kind::Key:
      if (e.key == Key::None) break;
      if (e.down) {
        // insert tells whether the key was new, so a repeated press makes no second edge. A
        // release of a key that is not held is ignored too.
        if (_keysHeld.insert(e.key).second) _keysDown.insert(e.key);
      } else if (_keysHeld.erase(e.key)) {
        _keysUp.insert(e.key);
      }
      break;
    case RawInput::Kind::CancelAll: {
      for (Key k : _keysHeld) _keysUp.insert(k);
      _keysHeld.clear();
      std::vector<std::pair<int, Vec2>> fingers;
      for (auto& t : _touches)
        if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) fingers.push_back({t.fingerId, t.position});
      // Touches go before buttons: cancelling the primary finger releases button 0 as a simulated
      // Up, so the loop below finds just the buttons that are still held.
      for (auto& [id, pos] : fingers) ApplyTouch(id, TouchPhase::Canceled, pos);
      for (int b = 0; b < kMouseButtons; ++b)
        if (_mouseHeld[b]) ApplyMouseButton(b, false, _mousePosition, false);
      break;
    }
  }
}

void InputSystem::ApplyMouseButton(int button, bool down, Vec2 pos, bool simulated) {
  if (!ValidButton(button)) return;
  // The position is taken even when the button is already in the requested state and no edge or
  // sample follows.
  _mousePosition = pos;
  if (down == _mouseHeld[button]) return;
  _mouseHeld[button] = down;
  (down ? _mouseDown : _mouseUp)[button] = true;
  // The id works out as -1, -2 or -3 for buttons 0, 1 and 2, which keeps them apart from finger
  // ids counted from 0.
  _samples.push_back({down ? PointerSample::Kind::Down : PointerSample::Kind::Up, -1 - button, pos, false, simulated});
}

void InputSystem::ApplyTouch(int fingerId, TouchPhase phase, Vec2 pos) {
  // Ended touches are skipped because one that ended earlier in this frame is still listed, and
  // its id may already belong to a new finger.
  auto it = std::find_if(_touches.begin(), _touches.end(), [&](const Touch& t) {
    return t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
  });
  bool primary = fingerId == _primaryFinger;
  if (phase == TouchPhase::Began) {
    if (it != _touches.end()) phase = TouchPhase::Moved;  // a repeated down: the finger just moved
    else {
      Touch t;
      t.fingerId = fingerId;
      t.position = t.rawPosition = pos;
      t.phase = TouchPhase::Began;
      _touches.push_back(t);
      _samples.push_back({PointerSample::Kind::Down, fingerId, pos, true, false});
      // A finger that goes down while there is no primary one takes the role. When it lifts,
      // fingers still down do not inherit it; the next new finger does.
      if (_primaryFinger < 0) {
        _primaryFinger = fingerId;
        ApplyMouseButton(0, true, pos, true);
      }
      return;
    }
  }
  if (it == _touches.end()) return;  // a move or lift of a finger we never saw go down
  // Movement adds up within a frame: going from x 10 to 13 and then to 18 gives a delta of 8.
  it->deltaPosition += pos - it->position;
  it->position = pos;
  if (phase == TouchPhase::Moved || phase == TouchPhase::Stationary) {
    // Began outlasts moves in the same frame, so readers of the touch list still learn that the
    // finger is new.
    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
    _samples.push_back({PointerSample::Kind::Move, fingerId, pos, true, false});
    if (primary) {
      _mousePosition = pos;
      _samples.push_back({PointerSample::Kind::Move, -1, pos, false, true});
    }
    return;
  }
  // A touch that begins and ends within one frame reads as ended in the list, while _samples keeps
  // both its Down and its Up or Cancel.
  it->phase = phase;
  bool cancel = phase == TouchPhase::Canceled;
  _samples.push_back({cancel ? PointerSample::Kind::Cancel : PointerSample::Kind::Up, fingerId, pos, true, false});
  if (primary) {
    _primaryFinger = -1;
    ApplyMouseButton(0, false, pos, true);
  }
}

bool InputSystem::anyKeyDown() const {
  return !_keysDown.empty() || _mouseDown[0] || _mouseDown[1] || _mouseDown[2];
}

// The reference points into _touches, so do not keep it across a PollInput, which erases and adds
// entries.
const Touch& InputSystem::GetTouch(int index) const {
  static const Touch idle{};
  if (index < 0 || index >= touchCount()) return idle;
  return _touches[static_cast<size_t>(index)];
}

// ---- class-wide queries

bool Input::GetKey(Key k) { auto* s = InputSystem::Get(); return s && s->GetKey(k); }
bool Input::GetKeyDown(Key k) { auto* s = InputSystem::Get(); return s && s->GetKeyDown(k); }
bool Input::GetKeyUp(Key k) { auto* s = InputSystem::Get(); return s && s->GetKeyUp(k); }
bool Input::anyKey() { auto* s = InputSystem::Get(); return s && s->anyKey(); }
bool Input::anyKeyDown() { auto* s = InputSystem::Get(); return s && s->anyKeyDown(); }
bool Input::GetMouseButton(int b) { auto* s = InputSystem::Get(); return s && s->GetMouseButton(b); }
bool Input::GetMouseButtonDown(int b) { auto* s = InputSystem::Get(); return s && s->GetMouseButtonDown(b); }
bool Input::GetMouseButtonUp(int b) { auto* s = InputSystem::Get(); return s && s->GetMouseButtonUp(b); }
Vec3 Input::mousePosition() { auto* s = InputSystem::Get(); return s ? Vec3(s->mousePosition()) : Vec3{}; }
Vec2 Input::mouseScrollDelta() { auto* s = InputSystem::Get(); return s ? s->mouseScrollDelta() : Vec2{}; }
int Input::touchCount() { auto* s = InputSystem::Get(); return s ? s->touchCount() : 0; }
Vec2 Input::screenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

Touch Input::GetTouch(int index) {
  auto* s = InputSystem::Get();
  if (!s || index < 0 || index >= s->touchCount()) {
    Log::Warning("[Input] no touch at index " + std::to_string(index));
    return {};
  }
  return s->GetTouch(index);
}

}  // namespace tt
