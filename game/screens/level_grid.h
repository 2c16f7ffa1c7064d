#pragma once
// What the level lists have in common: a dimmed card with a title, a grid of buttons under the
// title with a back button below, the buttons drawn from a template's pool, and one live screen
// of each list shown and hidden by its panel.
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "game/ui/theme.h"
#include "game/ui/ui_animation.h"
#include "game/util/object_pool.h"

namespace tt {

class Image;
class RectTransform;
class Text;
class Transform;

// The base of a level list's screen: the one live instance, and its panel's show and hide.
template <class Screen>
class LevelListScreen : public Component {
 public:
  WeakRef<UIAnimation> anim;

  static Screen* Instance() { return Live().instance; }

  void Show() {
    if (anim) anim->Show();
  }
  void Hide() {
    if (anim) anim->Hide();
  }
  UIAnimStatus Status() const { return anim ? anim->Status() : UIAnimStatus::IsHide; }

 protected:
  // Puts the screen on its panel, the live one before Awake comes; back hides it.
  static Screen* Attach(UIAnimation* anim, Button* back) {
    auto* screen = anim->gameObject()->AddComponent<Screen>();
    Live().instance = screen;
    screen->anim = anim;
    back->onClick.AddListener(screen, [screen] { screen->Hide(); });
    return screen;
  }

  void Awake() override {
    Live().instance = static_cast<Screen*>(this);
    if (!anim) anim = GetComponent<UIAnimation>();
  }
  void OnDestroy() override {
    if (Live().instance == this) Live().instance = nullptr;
  }

 private:
  struct Statics {
    Screen* instance = nullptr;
  };
  static Statics& Live() { return App::Current().Statics<Statics>(); }
};

namespace level_grid {

// A card under root, its grid and its back button, as a list lays them out.
struct GridCard {
  RectTransform* card = nullptr;
  RectTransform* grid = nullptr;
  Button* back = nullptr;
  Text* title = nullptr;
};

struct GridLook {
  Vec2 size;
  Vec2 cell;
  Vec2 spacing;
  int columns = 1;
};

// A dim over root, the card in its middle titled by titleKey (none when empty), the grid named
// gridName under the title and the back button at the card's foot.
GridCard BuildGridCard(Transform* root, const std::string& titleKey, const char* gridName, const GridLook& look);

// An inactive holder under root for the templates the pool copies.
Transform* Templates(Transform* root);

inline constexpr Color kUnlockedLook = Theme::Green.face;
inline constexpr Color kCurrentLook = Theme::Orange.face;
inline constexpr Color kLockedLook = Theme::Grey.face;

// The look of a numbered level cell: a number and the played or current colour up to the
// frontier, the lock past it.
void PaintLevelCell(Transform* cell, Text* text, Image* face, int index, int frontier);

// Sets up count buttons in parent: the buttons shown already when there are as many, otherwise the
// template's copies all recycled and count of them spawned. setUp(button, i) readies button i.
template <class B, class SetUp>
void FillPooled(std::vector<WeakRef<B>>& buttons, GameObject* templ, Transform* parent, size_t count, SetUp setUp) {
  std::erase_if(buttons, [](const WeakRef<B>& b) { return !b; });
  if (!buttons.empty() && buttons.size() == count) {
    for (size_t i = 0; i < count; ++i) setUp(*buttons[i], i);
    return;
  }
  if (templ) ObjectPool::RecycleAll(templ);
  buttons.clear();
  for (size_t i = 0; i < count; ++i) {
    GameObject* obj = ObjectPool::Spawn(templ, parent);
    if (!obj) continue;
    obj->SetActive(true);
    if (auto* b = obj->GetComponent<B>()) {
      setUp(*b, i);
      buttons.emplace_back(b);
    }
  }
}

}  // namespace level_grid
}  // namespace tt
