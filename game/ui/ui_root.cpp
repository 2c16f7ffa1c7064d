/*
 * Builds one canvas, adds the two managers, then puts the popup and the toast under its rect,
 * which also serves the manager as both uiRect and uiContainer. The returned struct holds raw
 * pointers and frees nothing.
 */
#include "game/ui/ui_root.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/popup_mes.h"
#include "game/ui/ui_animation.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_toast.h"

namespace tt {

UIRoot UIRoot::Build(const std::string& name, int sortingOrder) {
  UIRoot r;
  r.canvas = UIBuilder::CreateCanvas(name, sortingOrder);
  r.canvas->AddComponent<UIAnimManager>();
  r.manager = r.canvas->AddComponent<UIManager>();
  auto* rect = static_cast<RectTransform*>(r.canvas->transform());
  r.manager->uiRect = rect;
  r.manager->uiContainer = rect;
  r.popup = PopupMes::Build(rect);
  r.toast = UIToast::Build(rect);
  return r;
}

}  // namespace tt
