#pragma once
// The home screen shown while the game is idle: the level to play, the play button, the shop,
// lucky wheel and random gift buttons, and the two mode buttons (premium stories, drag mode)
// that open with progress. Notices and pulses draw the eye to what is ready.
//
// Object paths (under the canvas given to Create):
//   MainScreen/Bottom/BtnPlay              play the next story level
//   MainScreen/Top/LevelBadge/Level        "Level N" caption
//   MainScreen/Side/BtnShop                decoration shop (its notice: .../BtnShop/Notice)
//   MainScreen/Side/BtnLuckySpin           lucky wheel (its notice: .../BtnLuckySpin/Notice)
//   MainScreen/Side/BtnRandomGift          random gift
//   MainScreen/SideRight/BtnLevels         the main level list, to replay a won level
//   MainScreen/BtnSettings                 the settings popup (music, sound, language)
//   MainScreen/Modes/BtnPremium            premium stories
//   MainScreen/Modes/BtnNewAdventure       drag mode
//   MainScreen/BtnHomeAnim                 the room behind: a tap changes the character's animation
// Buttons whose screen does not exist yet (ScreenFeatures) are hidden.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class GameObject;
class Image;
class Text;
class Transform;

class UIMainScreen : public Component {
 public:
  using Action = std::function<void()>;

  WeakRef<UIAnimation> anim;
  WeakRef<Text> levelText;
  WeakRef<Button> playBtn;
  WeakRef<Button> shopDecorBtn;
  std::vector<WeakRef<Image>> shopDecorBtnImgs;
  WeakRef<Text> shopTxt;
  WeakRef<Button> premiumBtn;
  std::vector<WeakRef<Image>> premiumBtnImgs;
  WeakRef<Text> premiumTxt;
  WeakRef<Button> newAdvantureBtn;
  std::vector<WeakRef<Image>> newAdvantureImgs;
  WeakRef<Text> newAdvantureTxt;
  WeakRef<Button> luckySpinBtn;
  WeakRef<Button> randomGiftBtn;
  WeakRef<Button> levelsBtn;
  WeakRef<Button> settingsBtn;
  WeakRef<GameObject> imgCover, handTut;
  WeakRef<GameObject> iconNoticeLucky, iconNoticeShop;
  int levelToUnlockShop = 3;
  int levelToUnlockBtnPremium = 3;
  int levelToUnlockBtnNewAdvanture = 6;
  // Seconds between the pulses of the play button and of a notice.
  float playPulseDelay = 2;
  float noticePulseDelay = 1;

  // Builds the screen, hidden, under canvas.
  static UIMainScreen* Create(Transform& canvas);
  static UIMainScreen* Instance();

  UIAnimStatus Status() const;
  // onStart runs as the show starts (before the refresh), onCompleted when it is in.
  void Show(Action onStart, Action onCompleted);
  void Hide();

  void Ins_BtnPlayClick();
  void Ins_BtnShopClick();
  void Ins_BtnLuckySpinClick();
  void Ins_BtnRandomGift();
  void Ins_ChangeHomeAnim();
  void Ins_BtnPremiumClick();
  void Ins_BtnNewAdventureClick();
  void Ins_BtnLevelsClick();
  void Ins_BtnSettingsClick();

  // Re-reads the player's progress into the buttons, the caption and the notices.
  void Refresh();
  // A button with unlock level u opens once the player's level is past u.
  static bool IsUnlocked(int unlockLevel, int level) { return unlockLevel < level; }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void RefreshUnlockables();
  void RefreshButton(Button* btn, const std::vector<WeakRef<Image>>& imgs, Text* caption, int unlockLevel,
                     const std::string& unlockedKey, bool available);
  void RefreshShopNotice();
  void RefreshLuckyNotice();
  void OnUnlockedAllLevel();
};

}  // namespace tt
