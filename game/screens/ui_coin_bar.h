#pragma once
// The coin counter bar at the top of the home and result screens. Its number is the counting
// widget (with its tick and stop sounds); the coin manager drives it through CoinBarCounter, and
// flying coins land on its coin icon.
//
// Object paths (under the canvas given to Create):
//   CoinBar/Pill/Amount/Text   the balance
//   CoinBar/Pill/Coin          where won coins fly to
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/data/coin_counter.h"
#include "game/ui/ui_animation.h"

namespace tt {

class CoinManager;
class RectTransform;
class Transform;
class UITextNumber;

// The coin manager's counter, shown through the counting widget of the bar.
class CoinBarCounter : public CoinCounter {
 public:
  WeakRef<UITextNumber> number;

  void DOAnimation(int32_t startValue, int32_t endValue, float timeAnimation, float delayTime,
                   const std::string& format) override;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

class UICoinBar : public Component {
 public:
  WeakRef<UIAnimation> anim;
  WeakRef<UITextNumber> number;
  WeakRef<CoinBarCounter> counter;
  WeakRef<Transform> coinTarget;
  // A full-screen layer over the screens that the flying coins cross.
  WeakRef<RectTransform> flights;

  // Builds the bar, hidden, under canvas.
  static UICoinBar* Create(Transform& canvas);
  static UICoinBar* instance();

  // Makes this bar the coin manager's counter and the target of its flying coins.
  void AttachTo(CoinManager& manager);
  // Coins won at a point of the UI fly over every screen to the bar's coin (the coin manager's
  // emitter draws in the world, under the screens). One coin per coin won, ten at most.
  void FlyCoins(Transform* from, int amount);
  int coinsInFlight() const;
  void Show();
  void Hide();
  UIAnimStatus Status() const;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  uint32_t _seed = 7;
};

}  // namespace tt
