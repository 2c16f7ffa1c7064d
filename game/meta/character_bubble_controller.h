#pragma once
// The home character dreams of decoration: every few seconds a thought bubble with a random item
// appears beside its head (one side, the other, or both) and goes after a while. Tapping a bubble
// opens the shop once the player has reached the level where the shop opens.
#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"

namespace tt {

class Camera;
class ShapeRenderer;
class SpriteRenderer;

enum class AppearType { Scale = 0, Fade = 1 };

class CharacterBubbleController : public Component {
 public:
  static constexpr int kShopLevel = 4;  // the shop opens from a bubble from this level on

  AppearType animType = AppearType::Scale;
  float timeDelayAppear = 4;
  float bubbleDuration = 8;
  float timeAnimation = 0.25f;
  std::string tweenBubbleShow = "tweenBubbleShow";
  std::string tweenBubbleHide = "tweenBubbleHide";
  WeakRef<Camera> idleCam;

  // Builds the two bubbles under this object, right and (mirrored) left of the point given.
  void Build(Vec2 headRight, Vec2 headLeft);

  bool shown(int bubble) const { return _shown[bubble]; }
  const std::string& dreamed(int bubble) const { return _dreamed[bubble]; }
  // The pictures a bubble may show: every item but the first of six catalogs.
  static std::vector<std::string> DreamPictures();
  // A tap at a world point: true when it hit a shown bubble (and the shop was asked for).
  bool TapAt(Vec2 world);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Bubble {
    WeakRef<GameObject> root;
    WeakRef<SpriteRenderer> picture;
    float side = 1;  // -1: mirrored
  };
  Sequence Cycle();
  void ShowBubble(int i);
  void HideBubble(int i, bool now);
  void SetAlpha(int i, float a);
  std::array<Bubble, 2> _bubbles;
  std::array<bool, 2> _shown{};
  std::array<std::string, 2> _dreamed;
  SequenceHandle _cycle;
};

}  // namespace tt
