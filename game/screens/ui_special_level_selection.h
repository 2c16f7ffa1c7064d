#pragma once
// The premium stories: a list of stories (a locked one opens with a rewarded video), then the
// levels of the chosen story, each open up to the story's own progress. A story level starts
// from here and plays inside that story's progress.
//
// Object paths (under the canvas given to Create):
//   PremiumStories/Card/Stories/Story_<i>            story i (locked: .../AdsIcon shown)
//   PremiumStories/Card/BtnBack                      back to the main screen
//   PremiumStories/Levels/Card/Stages/<name> button <i>   level i of the open story
//   PremiumStories/Levels/Card/BtnBack               back to the story list
#include <memory>
#include <string>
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
struct PremiumStory;

class SelectPremiumStoryButton : public Component {
 public:
  WeakRef<Text> storyNameTxt, storyProgressTxt;
  WeakRef<Image> imgAvatar, progressImg;
  WeakRef<GameObject> adsIcon, levelProgressObj;
  std::shared_ptr<PremiumStory> premiumStory;

  void SetUp(std::shared_ptr<PremiumStory> story);
  // Opens the story, after a rewarded video while it is locked.
  void OnTap();
  // "{percent} %" of a story's progress, the fraction dropped.
  static std::string ProgressText(int counter, int levelCount);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;

 private:
  void Bind();
  void Select();
};

class SelectLevelStoryButton : public Component {
 public:
  int levelIndex = 0;
  WeakRef<Text> levelText;
  WeakRef<Image> btnImg;
  std::shared_ptr<PremiumStory> premiumStory;

  void SetUp(int index, std::shared_ptr<PremiumStory> story);
  void OnTap();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;

 private:
  void Bind();
};

// The live screen, its panel and the panel's show and hide come from LevelListScreen.
class UISpecialLevelSelection : public LevelListScreen<UISpecialLevelSelection> {
 public:
  WeakRef<UIAnimation> levelSelectAnim;
  WeakRef<Transform> stagesRect, levelStagesRect;
  WeakRef<GameObject> storyButtonTemplate, levelButtonTemplate;
  std::vector<WeakRef<SelectPremiumStoryButton>> selectLevelButtons;
  std::vector<WeakRef<SelectLevelStoryButton>> levelButtons;
  WeakRef<Text> storyTitle;
  std::shared_ptr<PremiumStory> premiumStory;

  static UISpecialLevelSelection* Create(Transform& canvas);

  void FillData();
  // Closes the story's level list; its buttons go back to the pool once it is out.
  void HideListLevel();
  // Developer action: every story opened to its end.
  void UnlockAllStory();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnSelectStory(const EventParam& data);
  void OnSelectLevelPremium(const EventParam& data);
  void FillLevels();
};

}  // namespace tt
