#pragma once
// The main level list, for replaying won levels: one button a level up to the configured count,
// from the pool; the frontier plays the next level, later ones say they are locked.
//
// Object paths (under the canvas given to Create):
//   LevelSelection/Card/Stages/Level_<i>   the button of main level i
//   LevelSelection/Card/BtnBack            back to the main screen
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/screens/level_grid.h"
#include "game/ui/ui_animation.h"

namespace tt {

class EventParam;
class GameObject;
class Image;
class Text;
class Transform;

class SelectLevelButton : public Component {
 public:
  int levelIndex = 0;
  WeakRef<Text> levelTextlevelText;
  WeakRef<Image> btnImg;

  void SetUp(int index);
  void OnTap();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;

 private:
  void Bind();
};

// The live screen, its panel and the panel's show and hide come from LevelListScreen.
class UILevelSelection : public LevelListScreen<UILevelSelection> {
 public:
  WeakRef<Transform> stagesRect;
  WeakRef<GameObject> levelButtonTemplate;
  std::vector<WeakRef<SelectLevelButton>> selectLevelButtons;

  static UILevelSelection* Create(Transform& canvas);

  void FillData();
  // Developer action: every main level, drag level and premium story opened.
  void UnlockAllLevels();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnSelectLevel(const EventParam&);
};

}  // namespace tt
