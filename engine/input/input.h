#pragma once
// Pointer, touch and key input, sampled once per frame. Events (from SDL through the platform's
// hook, or injected by tests and replays) queue up between frames and are applied at the start of
// the next one, so "went down this frame" is true for exactly one frame.
//
// Screen positions are in output pixels with the origin at the bottom-left and y up, as the game's
// code expects of touch positions. The primary finger also drives mouse button 0, so code that
// reads the mouse works on a phone; the mouse itself never makes touches.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/math.h"
#include "engine/input/key.h"

namespace tt {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;   // since the previous frame
  Vec2 rawPosition;     // where the finger went down
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

// One pointer change of this frame, in arrival order: what the UI's event system consumes so a
// press and release inside one frame still make a click.
struct PointerSample {
  enum class Kind { Down, Move, Up, Cancel };
  Kind kind = Kind::Move;
  int pointerId = -1;   // touches: the finger id (0, 1, ...); mouse buttons: -1 left, -2 right, -3 middle
  Vec2 position;
  bool fromTouch = false;
  bool simulated = false;  // the mouse mirror of the primary finger
};

// A raw event waiting for its frame (the input module's own form of SDL's events).
struct RawInput {
  enum class Kind { MouseMove, MouseButton, MouseWheel, Touch, Key, CancelAll };
  Kind kind = Kind::MouseMove;
  Vec2 position;   // y-up pixels; the wheel's delta for MouseWheel
  int button = 0;  // mouse: 0 left, 1 right, 2 middle; touch: finger id
  bool down = false;
  TouchPhase phase = TouchPhase::Began;
  Key key = Key::None;
};

class InputSystem : public AppModule {
 public:
  static constexpr int kMouseButtons = 3;

  // The running App's input module, or null when it has none.
  static InputSystem* Get();

  InputSystem() = default;
  ~InputSystem() override;

  // Starts the frame: the previous frame's edges are cleared and queued events applied. The first
  // call also subscribes to the display's SDL events (add the display first, so a frame sees the
  // events pumped for it).
  void PollInput(App& app) override;

  // Every SDL event comes here; the ones that are input are queued.
  void HandleSdlEvent(const SDL_Event& e);
  // The screen in output pixels (the platform's Screen, which the display keeps current), used
  // to flip y and to scale touch coordinates. Tests without a display set it here.
  void SetScreenSize(int width, int height);
  Vec2 screenSize() const;
  // Window points, when they differ from pixels (high-DPI), scale mouse coordinates.
  void SetWindowSize(int width, int height);

  // Injection for tests and replays; applied at the start of frame + framesFromNow (0: the next).
  void Queue(const RawInput& e, int framesFromNow = 0);
  void InjectMouseMove(Vec2 position, int framesFromNow = 0);
  void InjectMouseButton(int button, bool down, Vec2 position, int framesFromNow = 0);
  void InjectTouch(int fingerId, TouchPhase phase, Vec2 position, int framesFromNow = 0);
  void InjectKey(Key key, bool down, int framesFromNow = 0);
  // Lifts every finger and button (focus loss), reporting them as ended/cancelled.
  void InjectCancelAll(int framesFromNow = 0);
  bool hasQueuedInput() const { return !_queue.empty(); }

  // ---- this frame's state
  bool GetKey(Key k) const { return _keysHeld.count(k) != 0; }
  bool GetKeyDown(Key k) const { return _keysDown.count(k) != 0; }
  bool GetKeyUp(Key k) const { return _keysUp.count(k) != 0; }
  bool anyKey() const { return !_keysHeld.empty() || _mouseHeld[0] || _mouseHeld[1] || _mouseHeld[2]; }
  bool anyKeyDown() const;
  bool GetMouseButton(int b) const { return ValidButton(b) && _mouseHeld[b]; }
  bool GetMouseButtonDown(int b) const { return ValidButton(b) && _mouseDown[b]; }
  bool GetMouseButtonUp(int b) const { return ValidButton(b) && _mouseUp[b]; }
  Vec2 mousePosition() const { return _mousePosition; }
  Vec2 mouseScrollDelta() const { return _scrollDelta; }
  int touchCount() const { return static_cast<int>(_touches.size()); }
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return _touches; }
  const std::vector<PointerSample>& pointerSamples() const { return _samples; }
  int64_t frame() const { return _frame; }

  // Raised at the end of each frame start, once this frame's input is in (the UI's event pass).
  Event<const InputSystem&> onFrame;
  // Every event as it is applied, with the frame it lands in (the input recorder listens here).
  Event<int64_t, const RawInput&> onApplied;

 private:
  struct Pending {
    int64_t frame;
    RawInput event;
  };
  static bool ValidButton(int b) { return b >= 0 && b < kMouseButtons; }
  void Apply(const RawInput& e);
  void ApplyMouseButton(int button, bool down, Vec2 pos, bool simulated);
  void ApplyTouch(int fingerId, TouchPhase phase, Vec2 pos);
  Vec2 FromWindow(int x, int y) const;

  int _windowW = 0, _windowH = 0;
  bool _hookedDisplay = false;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  int64_t _frame = 0;
  std::vector<Pending> _queue;

  std::unordered_set<Key> _keysHeld, _keysDown, _keysUp;
  bool _mouseHeld[kMouseButtons] = {}, _mouseDown[kMouseButtons] = {}, _mouseUp[kMouseButtons] = {};
  Vec2 _mousePosition;
  Vec2 _scrollDelta;
  std::vector<Touch> _touches;
  int _primaryFinger = -1;  // the finger that mirrors mouse button 0
  std::vector<PointerSample> _samples;
  std::vector<std::pair<SDL_FingerID, int>> _sdlFingers;
};

// Class-wide queries, named as the game calls them; with no input module they read as idle.
struct Input {
  static bool GetKey(Key k);
  static bool GetKeyDown(Key k);
  static bool GetKeyUp(Key k);
  static bool anyKey();
  static bool anyKeyDown();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vec3 mousePosition();
  static Vec2 mouseScrollDelta();
  static int touchCount();
  // Out of range gives an idle touch (and a warning), never a crash.
  static Touch GetTouch(int index);
  static Vec2 screenSize();
};

}  // namespace tt
