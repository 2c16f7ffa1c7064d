/*
 * Checks that the room draws the current item of each decor kind, that its camera fits the screen
 * and moves for the shop, and that its character changes idles on time. Equipping an item or
 * switching the room object on makes the room look up its items again, and game state changes move
 * the camera. Most tests compare positions, items or texture addresses; the last one buys a wall
 * in the real shop and compares pixels.
 */
#include "game/meta/room_decor_manager.h"

#include <cstdlib>
#include <filesystem>

#include "engine/render/camera.h"
#include "engine/render/pixel_image.h"
#include "engine/render/screenshot_recorder.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/skeleton/skeleton_json.h"
#include "tests/engine/assets/asset_test_util.h"
#include "game/meta/ui_popup_skin.h"
#include "game/meta/ui_skin_child.h"
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

class RoomTest : public test::ScreensTest {
 protected:
  explicit RoomTest(bool withDisplay = false) : ScreensTest(withDisplay) {
    GameObject* camObj = GameObject::Create("HomeCamera");
    cam = camObj->AddComponent<Camera>();
    cam->SetOrthographicSize(9.6f);
    camObj->transform()->SetPosition({0, 0, -10});
    GameObject* obj = GameObject::Create("Room");
    // Kept inactive until the camera is set and the room is built, so that it does not wake up
    // half prepared.
    obj->SetActive(false);
    room = obj->AddComponent<RoomDecorManager>();
    room->roomCam = cam;
    room->Build();
    obj->SetActive(true);
    app.RunFrames(1);
  }
  // The texture the room draws for kind (null when it draws nothing).
  const Texture* Drawn(DecorKind kind) {
    SpriteRenderer* r = room->image(kind);
    return r && r->sprite() ? r->sprite()->texture().get() : nullptr;
  }
  const Texture* PictureOf(ItemData* item) {
    // Holding the sprite keeps its texture alive. If it were freed, the returned pointer would
    // dangle and its address could be reused by another texture. Comparing addresses relies on
    // equal pictures sharing one texture.
    _keep.push_back(RoomDecorManager::RoomSprite(*item));
    return _keep.back() ? _keep.back()->texture().get() : nullptr;
  }

  Camera* cam = nullptr;
  RoomDecorManager* room = nullptr;
  std::vector<std::shared_ptr<Sprite>> _keep;
};

TEST_F(RoomTest, EveryKindShowsItsCurrentItemAndFollowsEquipping) {
  for (DecorKind kind : kDecorKinds) {
    SCOPED_TRACE(decor::Name(kind));
    ItemData* current = decor::Current(kind);
    ASSERT_TRUE(current);
    EXPECT_EQ(room->shown(kind), current);
    ASSERT_TRUE(Drawn(kind)) << "the room draws nothing for the current item";
    EXPECT_EQ(Drawn(kind), PictureOf(current));

    ItemData* other = decor::Items(kind).at(2);
    other->isUnlocked = true;
    decor::SetCurrent(kind, other);
    // No frame is run after SetCurrent, so the room has to follow within that call.
    EXPECT_EQ(room->shown(kind), other);
    EXPECT_EQ(Drawn(kind), PictureOf(other));
  }
}

TEST_F(RoomTest, ASavedCurrentItemMissingFromTheCatalogShowsTheFirstItem) {
  // As after loading a save whose selected chair was removed in an update: nothing is selected.
  for (ItemData* chair : decor::Items(DecorKind::Chair)) chair->isSelected = false;
  // Switched off during the change, so the room looks the chair up when it comes back and not
  // through an equip.
  room->gameObject()->SetActive(false);
  DataManager::ChairsAsset()->ResetData();
  room->gameObject()->SetActive(true);
  EXPECT_EQ(room->shown(DecorKind::Chair), decor::Items(DecorKind::Chair).front());
  EXPECT_TRUE(Drawn(DecorKind::Chair));
}

TEST_F(RoomTest, TheCameraMovesDownForTheShopAndBackOnlyFromIt) {
  GameStateManager::Idle();
  Run(1);
  GameStateManager::InShop();
  Run(1);
  EXPECT_NEAR(cam->transform()->localPosition().y, RoomDecorManager::kShopCamY, 1e-3);
  GameStateManager::Idle();
  Run(1);
  EXPECT_NEAR(cam->transform()->localPosition().y, 0, 1e-3);
  // Idle from elsewhere leaves the camera where it is.
  cam->transform()->SetLocalPosition({0, 1, -10});
  // From y = 1 a move home would end at 0, so staying at 1 shows that Idle after Pause starts
  // none.
  GameStateManager::Pause();
  GameStateManager::Idle();
  Run(1);
  EXPECT_NEAR(cam->transform()->localPosition().y, 1, 1e-3);
}

TEST(RoomFit, TheCameraShowsTheRoomsWidthOnEveryScreenShape) {
  // The half width is fixed at 9.6 * 1080 / 1920 = 5.4, and the size is that times h / w: 5.4 *
  // 2340 / 1080 = 11.7, and 5.4 * 2048 / 1536 = 7.2. A screen of zero size gets 9.6 instead of a
  // division by zero.
  struct Case {
    float w, h, size;
  };
  // Portrait 9:16, a taller phone, a tablet, and a screen with no size yet.
  for (Case c : {Case{1080, 1920, 9.6f}, {1080, 2340, 11.7f}, {1536, 2048, 7.2f}, {0, 0, 9.6f}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_NEAR(RoomDecorManager::FitSize(c.w, c.h), c.size, 1e-4);
  }
}

TEST_F(RoomTest, TheCharacterGoesThroughItsThreeIdlesOneEveryTwentySeconds) {
  auto data = SkeletonJson::ReadString(test::TinySkeleton({"home1", "home2", "hug"}).dump(), "pup.skeleton.json");
  auto* anim = GameObject::Create("Pup")->AddComponent<SkeletonAnimation>();
  anim->SetSkeletonData(data);
  auto playing = [anim] {
    auto t = anim->AnimationState()->GetCurrent(0);
    return t && t->animation() ? t->animation()->name() : std::string("<none>");
  };
  room->SetHomeAnim(anim);
  std::vector<std::string> seen{playing()};
  for (int i = 0; i < 4; ++i) {
    // Each round runs 0.1 seconds longer than the interval, and this adds up. In the fourth round
    // this look comes 0.2 seconds before the change; from a sixth round on it would come too late.
    Run(room->timeBetweenIdles - 0.5);
    EXPECT_EQ(playing(), seen.back()) << "changed before its time";
    Run(0.6);
    seen.push_back(playing());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"home1", "home2", "hug", "home1", "home2"}));
  // The index is the room's: it carries on after the room is away and back.
  room->gameObject()->SetActive(false);
  room->gameObject()->SetActive(true);
  // Coming back plays the idle after home2; it neither repeats that one nor starts over at home1.
  EXPECT_EQ(playing(), "hug");
}

class RoomPictures : public RoomTest {
 protected:
  RoomPictures() : RoomTest(true) {}
};

// Buying and equipping a wall in the shop changes the room where the wall shows.
TEST_F(RoomPictures, ABoughtWallChangesTheRoom) {
  const char* keep = std::getenv("TT_SHOT_DIR");
  // Without the variable the pictures go to the test's own directory.
  const std::filesystem::path out = keep ? std::filesystem::path(keep) : dir;
  auto shot = [&](const std::string& name) {
    const auto path = out / (name + ".png");
    EXPECT_TRUE(SaveScreenshot(app, path.string()));
    PixelImage img;
    EXPECT_TRUE(PixelImage::LoadPng(path.string(), &img));
    return img;
  };
  Run(0.2);
  const PixelImage before = shot("room_before");
  auto* shop = UIPopupSkin::Create(*canvas->transform());
  GameStateManager::InShop();
  shop->Show();
  // Filling the shop takes several frames. The limit of 400 makes a shop that stays empty fail the
  // test instead of hanging it.
  for (int i = 0; i < 400 && !shop->filled(); ++i) app.RunFrames(1);
  ASSERT_TRUE(shop->filled());
  UISkinChild* cell = shop->cells(DecorKind::Wall).at(1);
  // Exactly the price, the least that can pay for it.
  user().coin = cell->item()->_unlockPrice;
  cell->Ins_OnBuy();
  EXPECT_EQ(DataManager::CurrentSkin(), cell->item());
  shop->Ins_BtnBack();
  // The shop moved the camera down. It must be back before the second picture, or the same pixel
  // would show another part of the room.
  Run(1);
  const PixelImage after = shot("room_after");
  ASSERT_FALSE(before.empty());
  // The same coordinates mean the same spot only if both pictures are equally large.
  ASSERT_EQ(before.width, after.width);
  // A point of bare wall, above the window and clear of the main screen's buttons.
  const int x = before.width * 3 / 4, y = before.height * 2 / 5;
  EXPECT_NE(before.At(x, y), after.At(x, y)) << "the wall looks the same after a new one was put up";
}

}  // namespace
}  // namespace tt
