#pragma once
// The UI scene's root: an overlay canvas above every screen holding the UI manager, the message
// popup and the toast (toasts draw over popups). Screens are built on canvases of their own.
//
//   UIRoot ui = UIRoot::Build();
//   UIToast::ShowNotice("Not enough money!");
#include <string>

namespace tt {

class GameObject;
class PopupMes;
class UIManager;
class UIToast;

struct UIRoot {
  GameObject* canvas = nullptr;
  UIManager* manager = nullptr;
  PopupMes* popup = nullptr;
  UIToast* toast = nullptr;

  static constexpr int kSortingOrder = 100;
  static UIRoot Build(const std::string& name = "UIRoot", int sortingOrder = kSortingOrder);
};

}  // namespace tt
