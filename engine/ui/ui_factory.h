#pragma once
// Small builders for screens made in code: every UI object is a GameObject with a RectTransform.
//
//   GameObject* canvas = CreateCanvas("Canvas");
//   RectTransform* screen = CreateUIObject("MainScreen", canvas->transform());
//   screen->Stretch();
//   auto* play = CreateUIObject<Image>("BtnPlay", screen);
//   play->shape = ImageShape::RoundedRect;
#include <string>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace tt {

RectTransform* CreateUIObject(std::string name, Transform* parent = nullptr);

// The object with a component of type T, which is returned.
template <class T>
T* CreateUIObject(std::string name, Transform* parent = nullptr) {
  return CreateUIObject(std::move(name), parent)->gameObject()->AddComponent<T>();
}

// A root canvas scaled from the 1080 × 1920 reference, matching the width (0) or height (1).
GameObject* CreateCanvas(std::string name = "Canvas", int sortingOrder = 0, float matchWidthOrHeight = 0);

inline RectTransform* RectOf(GameObject* obj) { return obj ? dynamic_cast<RectTransform*>(obj->transform()) : nullptr; }
inline RectTransform* RectOf(const Component* c) { return c ? dynamic_cast<RectTransform*>(c->transform()) : nullptr; }

}  // namespace tt
