#pragma once
// Drives the UI from a test (or the autoplay bot) as a player would: finds a widget by its object
// path, works out where it is on screen and injects touches there over the next frames.
//
//   UITestDriver ui(app);
//   ASSERT_TRUE(ui.Tap("Canvas/MainScreen/BtnPlay"));  // down next frame, up the frame after
//   app.RunFrames(2);
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/input/key.h"

namespace tt {

class App;
class GameObject;
class InputSystem;

class UITestDriver {
 public:
  // Uses the App's input module, adding one if it has none.
  explicit UITestDriver(App& app);

  // The active object at "Root/Child/..." (or the first active one of that name).
  GameObject* Find(std::string_view path) const;
  // The centre of the object's rect in screen pixels (origin bottom-left); none when the object
  // is missing, inactive or has no rect.
  std::optional<Vec2> ScreenCenter(std::string_view path) const;
  // Whether a press at the object's centre would reach it (or a child): it is the topmost
  // raycast target there, so nothing covers it.
  bool IsTappable(std::string_view path) const;

  // Queues a press at the object's centre for the next frame and the release for the frame after
  // (gestures queued before go first, so taps in a row stay separate taps). False (with a log
  // line) when the object is not there; nothing is queued then.
  bool Tap(std::string_view path);
  // Taps only what a press would reach now (IsTappable); false, and nothing queued, otherwise.
  bool TapIfTappable(std::string_view path);
  // The same for a button that also takes taps now (interactable).
  bool TapIfEnabled(std::string_view path);
  // Tap, then steps frames until every queued gesture has been delivered.
  bool TapAndStep(std::string_view path);
  void StepUntilDelivered();
  void TapAt(Vec2 screenPoint);
  // Presses on the object, moves by screenDelta over `frames` frames, releases.
  bool Drag(std::string_view path, Vec2 screenDelta, int frames = 10);
  void DragAt(Vec2 from, Vec2 to, int frames = 10);
  // Down next frame, up the frame after (the back key is Key::Escape).
  void PressKey(Key key);

  // The plain text of the Text on the object (or its first Text child); empty when none.
  std::string GetText(std::string_view path) const;
  // Active in the hierarchy and not faded out by canvas groups.
  bool IsVisible(std::string_view path) const;

 private:
  // Frames from now at which the next gesture may start.
  int NextStart() const;
  void Reserve(int start, int frames);

  App& _app;
  InputSystem& _input;
  int _finger = 0;
  int64_t _freeFrame = 0;  // the input frame from which no gesture of this driver is queued
};

}  // namespace tt
