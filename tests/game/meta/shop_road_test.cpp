// The whole way in the running game: the main screen's shop button, a wall bought and put up, the
// room behind the main screen showing it, and the save holding it for the next start.
#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/meta/room_decor_manager.h"
#include "game/meta/ui_popup_skin.h"
#include "game/meta/ui_skin_child.h"
#include "tests/game/flow/flow_fixture.h"

namespace tt {
namespace {

using test::GameLaunch;

class ShopRoadTest : public test::FlowTest {};

TEST_F(ShopRoadTest, AWallBoughtInTheShopHangsInTheRoomAndIsSaved) {
  {
    GameLaunch& first = Launch();
    first.Tap(GameLaunch::kConsentAllow);
    ASSERT_TRUE(first.StepUntilState(GameState::Idle));
  }
  GameLaunch& g = Launch();
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  UserData* user = DataManager::UserData();
  user->level = 5;
  user->isShopTutShowed = true;
  ItemData* wall = decor::Items(DecorKind::Wall).at(1);
  user->coin = wall->_unlockPrice + 5;

  ASSERT_TRUE(g.Tap("GameCanvas/MainScreen/Side/BtnShop"));
  ASSERT_TRUE(g.StepUntilState(GameState::InShop));
  UIPopupSkin* shop = UIPopupSkin::instance();
  ASSERT_TRUE(shop);
  ASSERT_TRUE(g.StepUntil([shop] { return shop->filled(); }, 10, "the shop's cells"));
  g.Run(0.5);
  UISkinChild* cell = shop->cells(DecorKind::Wall).at(1);
  ASSERT_EQ(cell->item(), wall);
  cell->Ins_OnBuy();
  EXPECT_EQ(user->coin, 5);
  ASSERT_TRUE(g.Tap("GameCanvas/Shop/Card/BtnBack"));
  ASSERT_TRUE(g.StepUntilState(GameState::Idle));
  ASSERT_TRUE(g.StepUntilTappable(GameLaunch::kMainPlay));

  GameObject* roomObj = GameObject::Find("Home/Room");
  ASSERT_TRUE(roomObj);
  auto* room = roomObj->GetComponent<RoomDecorManager>();
  ASSERT_TRUE(room);
  EXPECT_EQ(room->shown(DecorKind::Wall), wall);

  auto saved = ReadSave();
  ASSERT_TRUE(saved);
  bool found = false;
  for (const SaveData& s : saved->walls) found = found || (s.id == wall->id && s.isUnlocked && s.isSelected);
  EXPECT_TRUE(found) << "the bought wall is not in the save as owned and in use";

  // The next start puts the same wall up.
  const NullableString id = wall->id;
  GameLaunch& again = Launch();
  ASSERT_TRUE(again.StepUntilState(GameState::Idle));
  again.Run(0.5);
  GameObject* roomAgain = GameObject::Find("Home/Room");
  ASSERT_TRUE(roomAgain);
  ItemData* shownAgain = roomAgain->GetComponent<RoomDecorManager>()->shown(DecorKind::Wall);
  ASSERT_TRUE(shownAgain);
  EXPECT_EQ(shownAgain->id, id);
}

}  // namespace
}  // namespace tt
