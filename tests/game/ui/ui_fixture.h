#pragma once
// A fresh App with input and UI on a 1080 × 1920 screen, the UI root (manager, popup, toast) built,
// and the log lines collected, for the UI library's tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/ui/ui_animation.h"
#include "game/ui/ui_builder.h"
#include "game/ui/ui_root.h"
#include "tests/engine/core/test_app.h"

namespace tt::test {

class UIFixture : public AppTest {
 protected:
  UIFixture() {
    input.SetScreenSize(1080, 1920);
    app.logger().AddListener([this](const LogLine& l) { log.push_back(l.text); });
  }

  // Builds the UI root and runs its first frame, so the manager has started.
  void BuildRoot() {
    root = UIRoot::Build();
    app.Step();
  }

  // A panel filling a canvas of its own, active and resting at (0, 0).
  UIAnimation* MakePanel(const std::string& name, Transform* parent = nullptr) {
    if (!parent) {
      if (!screens) screens = UIBuilder::CreateCanvas("Screens");
      parent = screens->transform();
    }
    RectTransform* rt = UIBuilder::CreateRect(name, parent, {600, 400});
    auto* anim = rt->gameObject()->AddComponent<UIAnimation>();
    anim->hideAtStart = false;
    return anim;
  }

  bool Logged(const std::string& text) const {
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  int CountLogged(const std::string& text) const {
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // Steps until the unscaled clock has moved by `seconds` (whole frames).
  void Run(double seconds) { app.RunFrames(static_cast<int64_t>(seconds * 60 + 0.5)); }

  InputSystem& input = app.AddModule<InputSystem>();
  UISystem& ui = app.AddModule<UISystem>(app);
  UIRoot root;
  GameObject* screens = nullptr;
};

}  // namespace tt::test
