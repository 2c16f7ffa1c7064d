#pragma once
// The drag level list: one button a drag level, from the pool. Levels up to the player's drag
// frontier can be played (below it as a replay); later ones are dimmed and say they are locked.
//
// Object paths (under the canvas given to Create):
//   DOPLevelSelection/Card/Stages/DOPLevel_<i>   the button of drag level i (its text: .../Text)
//   DOPLevelSelection/Card/BtnBack               back to the main screen
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/screens/level_grid.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class EventParam;
class GameObject;
class Image;
class Text;
class Transform;
struct DOPLevelData;

class DOPLevelButton : public Component {
 public:
  int levelIndex = 0;
  WeakRef<Text> levelText;
  WeakRef<Image> imgAvatar;

  static constexpr Color kLockedTint{0.5f, 0.5f, 0.5f, 1};

  void SetUp(const DOPLevelData& data);
  // Plays the level (a replay below the frontier) or says it is locked.
  void OnTap();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;

 private:
  void Bind();
};

// The live screen, its panel and the panel's show and hide come from LevelListScreen.
class UIDOPLevelSelection : public LevelListScreen<UIDOPLevelSelection> {
 public:
  WeakRef<Transform> stagesRect;
  WeakRef<GameObject> levelButtonTemplate;
  std::vector<WeakRef<DOPLevelButton>> selectLevelButtons;

  static UIDOPLevelSelection* Create(Transform& canvas);

  void FillData();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnSelectDOPLevel(const EventParam&);
};

}  // namespace tt
