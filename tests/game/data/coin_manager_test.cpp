/*
 * Plays coin gains, spends and rewarded videos through a running App and checks the balance, the
 * counter's text and the number of coins in flight at chosen moments. The fixture builds a small
 * scene, loads the player record and runs a frame, so tests begin with an empty purse. They then
 * call CoinManager or change the record directly, and move time with app.Advance, because the
 * balance changes at once while the counter and the particles follow over time.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/render/renderer_component.h"
#include "game/data/coin_manager.h"
#include "game/data/data_hooks.h"
#include "game/data/data_manager.h"
#include "game/data/item_extend.h"
#include "tests/game/data/data_test_app.h"

namespace tt {
namespace {

using test::DataTest;

class CoinManagerTest : public DataTest {
 protected:
  // The base fixture has already started the App, so objects can be made here. The counter,
  // emitter and target are wired up before DoLoad runs, so the coin manager is complete when the
  // loaded event arrives.
  CoinManagerTest() {
    auto* dm = GameObject::Create("DataManager")->AddComponent<DataManager>();
    dm->ConfigureFromContent();
    GameObject* ui = GameObject::Create("Coins");
    counterObject = GameObject::Create("Counter", ui->transform());
    counterObject->transform()->SetPosition(Vec3(4, 8, 0));
    counter = counterObject->AddComponent<CoinCounter>();
    emitter = GameObject::Create("Emitter", ui->transform())->AddComponent<ParticleLockAt>();
    coins = ui->AddComponent<CoinManager>();
    coins->number = counter;
    coins->particle = emitter;
    coins->defaultTarget = counterObject->transform();
    from = GameObject::Create("Chest")->transform();
    from->SetPosition(Vec3(-3, -5, 0));
    dm->StartSequence(DataManager::DoLoad());
    app.RunFrames(1);
  }
  // Needs a loaded record, as it dereferences the pointer; the constructor has loaded one by the
  // time a test body runs.
  UserData& user() { return *DataManager::UserData(); }

  CoinCounter* counter;
  GameObject* counterObject;
  ParticleLockAt* emitter;
  CoinManager* coins;
  Transform* from;
};

TEST_F(CoinManagerTest, TheCounterShowsTheBalanceOnceLoaded) {
  EXPECT_EQ(counter->text(), "0");
  // Changing the record leaves the display to the event raised next: its handler takes the text
  // from 0 to 40 with no frame in between.
  user().SetTotalCoin(40);
  DataManager::OnLoaded().Raise(DataManager::gameData());
  EXPECT_EQ(counter->text(), "40");
}

TEST_F(CoinManagerTest, EveryCoinInFlightDrawsSomething) {
  CoinManager::Add(3, from, nullptr);
  auto* root = emitter->transform();
  // Without a child the loop below would pass while checking nothing.
  ASSERT_GT(root->childCount(), 0);
  for (int i = 0; i < root->childCount(); ++i)
    EXPECT_NE(root->GetChild(i)->GetComponent<RendererComponent>(), nullptr) << "coin " << i << " is invisible";
}

TEST_F(CoinManagerTest, GainsFlyCoinsToTheCounterAndCountUp) {
  std::vector<int> done;
  emitter->OnEmitDone.Subscribe([&](int alive) { done.push_back(alive); });
  CoinManager::Add(5, from, nullptr);
  EXPECT_EQ(user().coin, 5);
  // Particles do not match coins one for one: a gain of 5 flies 6, and the gain of 500 further
  // down flies 10.
  EXPECT_EQ(emitter->NumParticlesAlive(), 6);
  EXPECT_EQ(emitter->target.get(), counterObject->transform());
  // The emitter moved to where the coins were won.
  EXPECT_FLOAT_EQ(emitter->transform()->position().x, -3);
  // Half the coin lifetime to count up: part way after a second, there after three.
  app.Advance(1.0);
  EXPECT_GT(counter->value(), 0);
  EXPECT_LT(counter->value(), 5);
  app.Advance(2.0);
  EXPECT_EQ(counter->text(), "5");
  // The coins home in at the end of their life and are gone.
  app.Advance(3.0);
  EXPECT_EQ(emitter->numParticlesAlive(), 0);
  EXPECT_EQ(emitter->NumParticlesAlive(), 0);
  // Each of the six coins reports its end with the number still alive, so the last report is 0.
  EXPECT_EQ(done.size(), 6u);
  EXPECT_EQ(done.back(), 0);

  Transform* to = GameObject::Create("Shop")->transform();
  CoinManager::Add(500, from, to);
  EXPECT_EQ(emitter->NumParticlesAlive(), 10);
  EXPECT_EQ(emitter->target.get(), to);
}

TEST_F(CoinManagerTest, SpendingJumpsAndGainsWithoutAPlaceCountWithoutCoins) {
  user().SetTotalCoin(1000);
  // Brings the counter level with the 1000 set on the record, so the spend starts from matching
  // figures.
  counter->DOAnimation(0, 1000, 0, 0, "{0}");
  CoinManager::Add(-200);
  // No time has passed since the spend: 1000 - 200 shows immediately, where the gain of 300 below
  // takes time to climb from 800 to 1100.
  EXPECT_EQ(counter->text(), "800");
  EXPECT_EQ(emitter->NumParticlesAlive(), 0);
  EXPECT_EQ(user().totalCoinSpend, 200);
  CoinManager::Add(300);
  EXPECT_EQ(emitter->NumParticlesAlive(), 0);
  app.Advance(1.0);
  EXPECT_GT(counter->value(), 800);
  EXPECT_LT(counter->value(), 1100);
  app.Advance(2.0);
  EXPECT_EQ(counter->value(), 1100);
}

TEST_F(CoinManagerTest, ATamperedBalanceEndsAtOneHundred) {
  // Written straight to the field. Adding 10 then leaves 100, not the guard value plus 10.
  user().coin = UserData::kCoinGuard;
  CoinManager::Add(10);
  EXPECT_EQ(user().coin, 100);
  app.Advance(3.0);
  EXPECT_EQ(counter->text(), "100");
}

TEST_F(CoinManagerTest, RewardedVideoPaysOnlyWhenWatched) {
  std::vector<std::pair<std::string, std::string>> asked;
  bool watch = true;
  std::vector<int> notices;
  RewardedHooks::Current().showRewarded = [&](const std::string& placement, const std::string& item, std::function<void(bool, int)> done) {
    asked.emplace_back(placement, item);
    done(watch, watch ? 1 : 7);
  };
  RewardedHooks::Current().showNotice = [&](int e) { notices.push_back(e); };
  std::vector<std::pair<bool, int>> statuses;
  CoinManager::GetByAds(from, "shop_coin", [&](bool ok, int e) { statuses.emplace_back(ok, e); });
  EXPECT_EQ(user().coin, 150);
  watch = false;
  coins->Ins_GetByAds(from);
  EXPECT_EQ(user().coin, 150);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(std::string("shop_coin"), std::string("coin")));
  EXPECT_EQ(asked[1].first, "Coins");
  // Both outcomes reach the notice hook, while the status callback was passed with the first
  // request alone and hears only 1.
  EXPECT_THAT(notices, ::testing::ElementsAre(1, 7));
  EXPECT_THAT(statuses, ::testing::ElementsAre(std::make_pair(true, 1)));
  EXPECT_EQ(CoinManager::CoinByAdsFormat(40), "<size=40>+</size>150");
}

TEST_F(CoinManagerTest, ItemHelpersReadThePurse) {
  user().SetTotalCoin(250);
  SaveData gold;
  gold.unlockType = UnlockType::Gold;
  // A price equal to the balance of 250 can be paid; 251 is one coin too many.
  gold.unlockPrice = 250;
  EXPECT_TRUE(gold.isCanUnlock());
  gold.unlockPrice = 251;
  EXPECT_FALSE(ItemExtend::IsCanUnlock(gold));
  SaveData ads;
  ads.unlockType = UnlockType::Ads;
  EXPECT_TRUE(ItemExtend::IsCanUnlock(ads));
  SaveData gem;  // the default rule
  EXPECT_FALSE(ItemExtend::IsCanUnlock(gem));
  // Set so the clone can be seen to drop them: index and price carry over, while id comes back
  // empty and count as 0.
  gold.id = "x";
  gold.count = 4;
  gold.index = 3;
  const SaveData c = ItemExtend::Clone(gold);
  EXPECT_EQ(c.index, 3);
  EXPECT_EQ(c.unlockPrice, 251);
  EXPECT_FALSE(c.id.has_value());
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(ItemExtend::totalCoin(), 250);
}

}  // namespace
}  // namespace tt
