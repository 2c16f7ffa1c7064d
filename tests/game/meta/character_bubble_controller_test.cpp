/*
 * Steps two thought bubbles through simulated seconds, then checks when one shows, which pictures
 * it may hold and what a tap on it does. The fixture builds the controller on an inactive object,
 * so each test picks the moment the waiting starts by activating it.
 */
#include "game/meta/character_bubble_controller.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "game/meta/decor_kind.h"
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

class BubbleTest : public test::ScreensTest {
 protected:
  BubbleTest() {
    GameObject* obj = GameObject::Create("Bubbles");
    obj->SetActive(false);
    bubbles = obj->AddComponent<CharacterBubbleController>();
    bubbles->Build({2.55f, 2.0f}, {-2.55f, 2.0f});
    GameStateManager::Idle();
  }
  bool AnyShown() const { return bubbles->shown(0) || bubbles->shown(1); }
  // Also gives 1 when neither bubble shows, so check AnyShown() first.
  int ShownIndex() const { return bubbles->shown(0) ? 0 : 1; }
  CharacterBubbleController* bubbles = nullptr;
};

TEST_F(BubbleTest, ABubbleComesAfterFourSecondsAndStaysEight) {
  // Seen from here, the looks fall at 3.9, 4.1, 11.9, 12.2, 15.7 and 16.2 seconds.
  bubbles->gameObject()->SetActive(true);
  Run(3.9);
  EXPECT_FALSE(AnyShown());
  Run(0.2);
  ASSERT_TRUE(AnyShown()) << "no bubble four seconds after the start";
  const int i = ShownIndex();
  EXPECT_FALSE(bubbles->dreamed(i).empty());
  Run(7.8);
  EXPECT_TRUE(bubbles->shown(i));
  Run(0.3);
  EXPECT_FALSE(AnyShown());
  Run(3.5);
  EXPECT_FALSE(AnyShown());
  Run(0.5);
  EXPECT_TRUE(AnyShown()) << "the next bubble comes four seconds after the last went";
}

TEST_F(BubbleTest, DreamsAreOfItemsButTheFirstOfEachCatalog) {
  const std::vector<std::string> pics = CharacterBubbleController::DreamPictures();
  ASSERT_FALSE(pics.empty());
  for (DecorKind kind : {DecorKind::Chair, DecorKind::Lamp})
    EXPECT_EQ(std::count(pics.begin(), pics.end(), decor::Items(kind).front()->main), 0);
  // A catalog left with one item adds nothing; walls and floors never did.
  const size_t before = pics.size();
  // Read before the cut: n chairs give n - 1 pictures, and those are what must go.
  const size_t chairs = DataManager::ChairsAsset()->list.size();
  DataManager::ChairsAsset()->list.resize(1);
  EXPECT_EQ(CharacterBubbleController::DreamPictures().size(), before - (chairs - 1));
}

TEST_F(BubbleTest, TappingABubbleOpensTheShopFromLevelFour) {
  bubbles->gameObject()->SetActive(true);
  Run(4.5);
  ASSERT_TRUE(AnyShown());
  const Vec2 at = ShownIndex() == 0 ? Vec2{2.55f, 2.0f} : Vec2{-2.55f, 2.0f};
  user().level = 3;
  // Below level four the bubble still takes the tap, but the state stays Idle.
  EXPECT_TRUE(bubbles->TapAt(at));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::Idle);
  EXPECT_FALSE(bubbles->TapAt({0, -8}));
  user().level = 4;
  EXPECT_TRUE(bubbles->TapAt(at));
  EXPECT_EQ(GameStateManager::CurrentState(), GameState::InShop);
}

}  // namespace
}  // namespace tt
