/*
 * Shows the decor panel in a running App and checks what it takes from the catalogs: the size of
 * each picture, and its place among the listeners of a change event. The fixture opens the panel
 * before each test, so both start with it shown and already listening.
 */
#include "game/meta/ui_decor.h"

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

class DecorTest : public test::ScreensTest {
 protected:
  DecorTest() {
    panel = UIDecor::Create(*canvas->transform());
    panel->Show();
    Run(0.5);
  }
  Vec2 SizeOf(DecorKind kind) { return static_cast<RectTransform*>(panel->image(kind)->transform())->sizeDelta(); }
  UIDecor* panel = nullptr;
};

TEST_F(DecorTest, PicturesShowAtHalfTheirPixelsExceptWallAndFloor) {
  for (DecorKind kind : kDecorKinds) {
    SCOPED_TRACE(decor::Name(kind));
    Image* img = panel->image(kind);
    ASSERT_TRUE(img->sprite) << "no picture for the current item";
    // Floats, so that halving keeps an odd side exact: a 301 × 200 texture is expected at 150.5 ×
    // 100.
    const Vec2 px{float(img->sprite->texture()->width()), float(img->sprite->texture()->height())};
    // Wall and floor keep their places in the panel (560 and 270 tall), whatever their pictures.
    if (kind == DecorKind::Wall) EXPECT_EQ(SizeOf(kind), (Vec2{540, 560}));
    else if (kind == DecorKind::Floor) EXPECT_EQ(SizeOf(kind), (Vec2{540, 270}));
    else EXPECT_EQ(SizeOf(kind), (Vec2{px.x / 2, px.y / 2}));
  }
  const Vec2 wall = SizeOf(DecorKind::Wall);
  ItemData* other = decor::Items(DecorKind::Wall).at(2);
  other->isUnlocked = true;
  auto* before = panel->image(DecorKind::Wall)->sprite.get();
  decor::SetCurrent(DecorKind::Wall, other);
  EXPECT_NE(panel->image(DecorKind::Wall)->sprite.get(), before);
  EXPECT_EQ(SizeOf(DecorKind::Wall), wall);
}

TEST_F(DecorTest, ShowingAndHidingAgainKeepsOneSubscriptionPerCatalog) {
  // Other listeners may be counted here too, so later counts are compared with this one. A
  // listener left behind on each round would end at before + 3.
  const size_t before = ChairsAsset::OnChanged().count();
  for (int i = 0; i < 3; ++i) {
    panel->Hide();
    Run(0.5);
    panel->Show();
    Run(0.5);
  }
  EXPECT_EQ(ChairsAsset::OnChanged().count(), before);
  panel->Hide();
  Run(0.5);
  EXPECT_EQ(ChairsAsset::OnChanged().count(), before - 1);
}

}  // namespace
}  // namespace tt
