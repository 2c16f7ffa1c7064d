/*
 * Turns a press on a full-screen invisible image into an app-wide event. The UI event system calls
 * OnPointerDown, which raises the shared event with the position. Subscribers need no reference to
 * the panel and can subscribe before one has been created.
 */
#include "game/flow/touch_panel_event_script.h"

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/ui_builder.h"

namespace tt {

namespace {
struct TouchPanelStatics {
  Event<Vec2> onPointerDown;
};
}  // namespace

Event<Vec2>& TouchPanelEventScript::OnPointerDownEvent() { return App::Current().Statics<TouchPanelStatics>().onPointerDown; }

void TouchPanelEventScript::OnPointerDown(PointerEventData& e) { OnPointerDownEvent().Raise(e.position); }

TouchPanelEventScript* TouchPanelEventScript::Create(Transform& canvas) {
  RectTransform* rt = UIBuilder::CreateStretched("TouchPanel", &canvas);
  // Clear but hit: the panel catches every touch nothing above it takes.
  auto* img = rt->gameObject()->AddComponent<Image>();
  img->color = Color::Clear();
  img->raycastTarget = true;
  return rt->gameObject()->AddComponent<TouchPanelEventScript>();
}

}  // namespace tt
