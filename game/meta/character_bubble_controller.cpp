/*
 * Runs the thought bubbles from a coroutine that waits, picks one or both, shows them, waits again
 * and hides the same ones. ShowBubble draws a random catalog picture, fits it and animates the
 * bubble in by scale or fade, and HideBubble reverses that. Update turns a mouse press into a
 * world point for TapAt, which tests it against the bubbles marked in _shown. Build has to run
 * before anything can appear, since showing and hiding do nothing visible without a root object.
 */
#include "game/meta/character_bubble_controller.h"

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/shape_renderer.h"
#include "engine/render/sprite.h"
#include "engine/ui/event_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/bus/game_state_manager.h"
#include "game/meta/decor_kind.h"

namespace tt {

namespace {

// TapAt uses this size for its hit test as well, so the touch area follows the drawn cloud.
constexpr Vec2 kBubbleSize{2.4f, 2.1f};
constexpr float kPictureSide = 1.45f;  // the dreamed item fits a square of this many units
constexpr int kOrder = 40;            // over the character

ShapeRenderer* Puff(Transform* parent, const char* name, Vec2 pos, Vec2 size, int order) {
  GameObject* go = GameObject::Create(name, parent);
  go->transform()->SetLocalPosition({pos.x, pos.y, 0});
  auto* s = go->AddComponent<ShapeRenderer>();
  s->kind = ShapeKind::Ellipse;
  s->size = size;
  s->fill = Paint(Color::White());
  s->SetSortingOrder(order);
  return s;
}

}  // namespace

std::vector<std::string> CharacterBubbleController::DreamPictures() {
  std::vector<std::string> out;
  // Wall and Floor are left out. A kind whose catalog is missing yields an empty list and adds
  // nothing.
  for (DecorKind kind : {DecorKind::Chair, DecorKind::Window, DecorKind::Carpet, DecorKind::Table,
                         DecorKind::Ceilling, DecorKind::Lamp}) {
    const std::vector<ItemData*> items = decor::Items(kind);
    for (size_t i = 1; i < items.size(); ++i)
      if (!items[i]->main.empty()) out.push_back(items[i]->main);
  }
  return out;
}

void CharacterBubbleController::Build(Vec2 headRight, Vec2 headLeft) {
  for (int i = 0; i < 2; ++i) {
    // ShowBubble applies this sign as the x scale of the root, so a trail puff at x = -1.05 lands
    // at +1.05 in the mirrored bubble.
    const float side = i == 0 ? 1.f : -1.f;
    const Vec2 at = i == 0 ? headRight : headLeft;
    GameObject* root = GameObject::Create(i == 0 ? "Bubble" : "BubbleMirrored", transform());
    root->transform()->SetLocalPosition({at.x, at.y, 0});
    // The trail of small puffs leads back towards the head (drawn in the bubble's own frame, so
    // the mirrored bubble's trail points the other way).
    Puff(root->transform(), "Cloud", {0, 0}, kBubbleSize, kOrder);
    Puff(root->transform(), "Trail", {-1.05f, -1.15f}, {0.5f, 0.45f}, kOrder);
    Puff(root->transform(), "Trail", {-1.4f, -1.55f}, {0.28f, 0.26f}, kOrder);
    GameObject* pic = GameObject::Create("Item", root->transform());
    auto* picture = pic->AddComponent<SpriteRenderer>();
    picture->SetSortingOrder(kOrder + 1);
    _bubbles[i] = {root, picture, side};
    root->SetActive(false);
  }
}

void CharacterBubbleController::OnEnable() {
  // A bubble may still be up from before the component was disabled; hiding it without animation
  // gives the new cycle a clean start.
  for (int i = 0; i < 2; ++i) HideBubble(i, true);
  _cycle = StartSequence(Cycle());
}

void CharacterBubbleController::OnDisable() {
  // The fade tweens call back into this component, so they are ended along with the cycle.
  Tweens::Kill(tweenBubbleShow);
  Tweens::Kill(tweenBubbleHide);
  if (_cycle.IsRunning()) StopSequence(_cycle);
}

Sequence CharacterBubbleController::Cycle() {
  while (true) {
    co_await WaitSeconds{timeDelayAppear};
    // The upper bound is exclusive: 0 shows only the right bubble, 1 only the mirrored one, 2
    // both. The value is kept across the wait so that the same bubbles are hidden again.
    const int k = Random::Range(0, 3);
    if (k != 1) ShowBubble(0);
    if (k != 0) ShowBubble(1);
    co_await WaitSeconds{bubbleDuration};
    if (k != 1) HideBubble(0, false);
    if (k != 0) HideBubble(1, false);
  }
}

void CharacterBubbleController::ShowBubble(int i) {
  Bubble& b = _bubbles[i];
  if (!b.root) return;
  const std::vector<std::string> pictures = DreamPictures();
  // With no pictures to draw from, the key stays empty and the bubble appears without an item.
  _dreamed[i] = pictures.empty() ? std::string() : pictures[static_cast<size_t>(Random::Range(0, int(pictures.size())))];
  std::shared_ptr<Sprite> sprite;
  if (!_dreamed[i].empty())
    if (auto art = Resources::Load<TextureAsset>(_dreamed[i]); art && art->texture) sprite = Sprite::Create(art->texture);
  if (b.picture) {
    b.picture->SetSprite(sprite);
    // The longer side is scaled to the square: a sprite of 2.9 by 1.45 units gets 1.45 / 2.9 = 0.5
    // and keeps its proportions.
    const float s = sprite ? kPictureSide / std::max(sprite->size().x, sprite->size().y) : 1;
    // The picture keeps its own way round inside a mirrored bubble.
    b.picture->transform()->SetLocalScale({s * b.side, s, 1});
    b.picture->transform()->SetLocalPosition({0, 0.05f, 0});
  }
  Transform* t = b.root->transform();
  // Set before the animation starts, so the bubble can be tapped while it is still appearing.
  _shown[i] = true;
  b.root->SetActive(true);
  if (animType == AppearType::Fade) {
    // A fade starts at full size, and the x scale must carry the side's sign here because no scale
    // tween will set it.
    t->SetLocalScale({b.side, 1, 1});
    SetAlpha(i, 0);
    DOValue(0, 1, timeAnimation, [this, i](float a) { SetAlpha(i, a); }).SetId(tweenBubbleShow).SetTarget(this);
  } else {
    // Opacity is restored in case an earlier fade left the bubble transparent.
    SetAlpha(i, 1);
    t->SetLocalScale({0, 0, 1});
    DOScale(t, Vec3{b.side, 1, 1}, timeAnimation).SetEase(Ease::OutBack).SetId(tweenBubbleShow).SetTarget(this);
  }
}

void CharacterBubbleController::HideBubble(int i, bool now) {
  Bubble& b = _bubbles[i];
  // Cleared as hiding begins, so taps during the closing animation no longer count.
  _shown[i] = false;
  if (!b.root) return;
  if (now) {
    b.root->SetActive(false);
    return;
  }
  // The completion callback holds the root weakly because the object may be destroyed before the
  // tween ends.
  WeakRef<GameObject> root = b.root;
  if (animType == AppearType::Fade) {
    DOValue(1, 0, timeAnimation, [this, i](float a) { SetAlpha(i, a); })
        .SetId(tweenBubbleHide)
        .SetTarget(this)
        .OnComplete([root] {
          if (root) root->SetActive(false);
        });
  } else {
    DOScale(b.root->transform(), Vec3{0, 0, 1}, 0.25f)
        .SetEase(Ease::InBack)
        .SetId(tweenBubbleHide)
        .SetTarget(this)
        .OnComplete([root] {
          if (root) root->SetActive(false);
        });
  }
}

void CharacterBubbleController::SetAlpha(int i, float a) {
  Bubble& b = _bubbles[i];
  if (!b.root) return;
  for (ShapeRenderer* s : b.root->GetComponentsInChildren<ShapeRenderer>(true)) s->SetColor(Color(1, 1, 1, a));
  // The picture is a SpriteRenderer, so the loop over the shapes doesn't reach it.
  if (b.picture) b.picture->SetColor(Color(1, 1, 1, a));
}

bool CharacterBubbleController::TapAt(Vec2 world) {
  for (int i = 0; i < 2; ++i) {
    if (!_shown[i] || !_bubbles[i].root) continue;
    const Vec3 c = _bubbles[i].root->transform()->position();
    // Offsets are divided by the half-sizes 1.2 and 1.05, which turns the ellipse into a unit
    // circle. A tap 0.6 right and 0.84 up gives 0.5 and 0.8, and 0.25 + 0.64 = 0.89 is a hit. The
    // trail puffs are not tested.
    const float dx = (world.x - c.x) / (kBubbleSize.x / 2), dy = (world.y - c.y) / (kBubbleSize.y / 2);
    if (dx * dx + dy * dy > 1) continue;
    const UserData* user = DataManager::UserData();
    if (user && user->level >= kShopLevel && GameStateManager::CurrentState() == GameState::Idle)
      GameStateManager::InShop();
    // A hit returns true even when the level is too low or the game isn't idle and the shop stays
    // shut.
    return true;
  }
  return false;
}

void CharacterBubbleController::Update() {
  if (!idleCam || !Input::GetMouseButtonDown(0)) return;
  // A press on a button of the screens over the room is that button's, not the bubble's.
  if (EventSystem::IsPointerOverGameObject()) return;
  const Vec3 p = idleCam->ScreenToWorldPoint(Input::mousePosition());
  TapAt({p.x, p.y});
}

}  // namespace tt
