/*
 * Builds objects whose transform is created as a RectTransform, which is what the static_cast
 * relies on; a canvas is such an object without a parent, plus Canvas and CanvasScaler.
 */
#include "engine/ui/ui_factory.h"

#include "engine/ui/canvas.h"

namespace tt {

RectTransform* CreateUIObject(std::string name, Transform* parent) {
  return static_cast<RectTransform*>(GameObject::CreateWith<RectTransform>(std::move(name), parent)->transform());
}

GameObject* CreateCanvas(std::string name, int sortingOrder, float matchWidthOrHeight) {
  GameObject* go = CreateUIObject(std::move(name))->gameObject();
  go->AddComponent<Canvas>()->sortingOrder = sortingOrder;
  go->AddComponent<CanvasScaler>()->matchWidthOrHeight = matchWidthOrHeight;
  return go;
}

}  // namespace tt
