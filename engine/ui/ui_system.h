#pragma once
// The UI as an App module: each frame, once input is in, canvases are scaled to the screen and
// laid out and the frame's pointer events are handed to the widgets; when the frame is drawn, the
// canvases draw over the world in sorting order, each widget in hierarchy order, clipped by masks
// and faded by canvas groups.
//
//   app.AddModule<Display>(options);   // first, so its events reach the input module that frame
//   app.AddModule<InputSystem>();
//   app.AddModule<UISystem>(app);
//   GameObject* canvas = CreateCanvas("Canvas");                       // ui_factory.h
//   auto* play = CreateUIObject<Image>("BtnPlay", canvas->transform());
//   play->gameObject()->AddComponent<Button>()->onClick.AddListener([] { /* ... */ });
#include <memory>

#include "engine/core/app.h"
#include "engine/ui/event_system.h"

namespace tt {

class ShapeBatch;
class TextRenderer;

class UISystem : public AppModule {
 public:
  // Adds the input module too when the App has none yet.
  explicit UISystem(App& app);
  ~UISystem() override;

  static constexpr int kCanvasHookOrder = 0;

  static UISystem* Get();
  EventSystem& events() { return _events; }

  // The frame's UI pass: scale, lay out, deliver pointer events.
  void ProcessFrame(const InputSystem& input);

  // Draws every root canvas (after scaling and laying it out) into batch, in output pixels.
  static void DrawCanvases(ShapeBatch& batch, TextRenderer* text, Vec2 screenSize);

 private:
  App& _app;
  EventSystem _events;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  int _hook = 0;
};

}  // namespace tt
