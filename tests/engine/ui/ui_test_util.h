#pragma once
// A fresh App with input and UI on a 1080 × 1920 screen (scale factor 1 against the reference),
// and small builders for the widgets the tests put on a canvas.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_system.h"
#include "tests/engine/core/test_app.h"

namespace tt::test {

class UITest : public AppTest {
 protected:
  UITest() { input.SetScreenSize(1080, 1920); }

  GameObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
    GameObject* go = CreateCanvas(name, sortingOrder);
    Canvas::ForceUpdateCanvases();
    return go;
  }
  // A rect with its centre at (x, y) from the parent's bottom-left corner.
  static RectTransform* MakeRect(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size) {
    RectTransform* rt = CreateUIObject(name, parent->transform());
    rt->SetAnchors({0, 0}, {0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(centre);
    return rt;
  }
  static Image* MakeImage(const std::string& name, GameObject* parent, Vec2 centre, Vec2 size,
                          Color color = Color::White()) {
    auto* img = MakeRect(name, parent, centre, size)->gameObject()->AddComponent<Image>();
    img->color = color;
    return img;
  }

  InputSystem& input = app.AddModule<InputSystem>();
  UISystem& ui = app.AddModule<UISystem>(app);
};

}  // namespace tt::test
