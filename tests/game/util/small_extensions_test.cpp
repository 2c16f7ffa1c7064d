/*
 * Checks the small helpers for enum parsing, transforms, shapes and vectors, one test for each
 * group of calls. The enum test listens to the app's logger, because a failed parse shows itself
 * both in the returned fallback and in one logged error. The transform tests apply several setters
 * in a row to one object, so each expected value builds on the lines before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "game/bus/game_state.h"
#include "game/util/shape_transform.h"
#include "game/util/string_extend.h"
#include "game/util/transform_extend.h"
#include "game/util/vector_extend.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

class SmallExtensionsTest : public test::AppTest {};

TEST_F(SmallExtensionsTest, ToEnumParsesNamesAndFallsBackWithAnError) {
  std::vector<std::string> errors;
  app.logger().AddListener([&](const LogLine& l) {
    if (l.level == LogLevel::Error) errors.push_back(l.text);
  });
  struct Case {
    std::string text;
    GameState expected;
    bool logs;
  };
  // Spaces around a name are dropped and "7" is read as the number behind Play. An empty text
  // gives the fallback silently, while "99" is a number without a matching value and is logged as
  // an error.
  const std::vector<Case> cases = {
      {"InShop", GameState::InShop, false},
      {"LuckySpin", GameState::LuckySpin, false},
      {" Play ", GameState::Play, false},
      {"7", GameState::Play, false},
      {"", GameState::Idle, false},
      {"inshop", GameState::Idle, true},  // names are case-sensitive
      {"Lucky", GameState::Idle, true},
      {"99", GameState::Idle, true},
  };
  for (const Case& c : cases) {
    errors.clear();
    EXPECT_EQ(StringExtend::ToEnum(c.text, GameState::Idle), c.expected) << c.text;
    EXPECT_EQ(errors.size(), c.logs ? 1u : 0u) << c.text;
  }
  // The last case of the loop left its own error behind, so the list is emptied before the exact
  // message is checked.
  errors.clear();
  StringExtend::ToEnum("Lucky", GameState::Idle);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Cannot Parse 'Lucky' to enum 'GameState'");
  EXPECT_EQ(EnumName(GameState::LuckySpin), "LuckySpin");
}

TEST_F(SmallExtensionsTest, LocalRotationAbove180ReadsNegative) {
  Transform* t = GameObject::Create("T")->transform();
  // 270 is past 180, so it reads back as 270 - 360 = -90; the 90 set below stays as it is.
  TransformExtend::SetLocalRotation(t, 0, 0, 270);
  EXPECT_NEAR(TransformExtend::GetLocalRotation(t).z, -90.f, 1e-3f);
  TransformExtend::SetLocalRotation2D(t, 90);
  EXPECT_NEAR(TransformExtend::GetLocalRotation(t).z, 90.f, 1e-3f);
}

TEST_F(SmallExtensionsTest, SingleCoordinatesChangeOnlyThemselves) {
  Transform* parent = GameObject::Create("P")->transform();
  parent->SetLocalPosition({10, 0, 0});
  Transform* t = GameObject::Create("T", parent)->transform();
  t->SetLocalPosition({1, 2, 3});
  // The parent stands at x = 10, so world x 0 becomes local x -10, with y and z untouched.
  TransformExtend::SetX(t, 0);  // world
  EXPECT_EQ(t->localPosition(), (Vec3{-10, 2, 3}));
  // Adds to the current value, 2 + 5 = 7, where the Set calls replace it.
  TransformExtend::AddLocalY(t, 5);
  TransformExtend::SetLocalZ(t, -1);
  EXPECT_EQ(t->localPosition(), (Vec3{-10, 7, -1}));
  TransformExtend::SetScale(t, 2);
  TransformExtend::SetScaleY(t, 4);
  EXPECT_EQ(t->localScale(), (Vec3{2, 4, 2}));
}

TEST_F(SmallExtensionsTest, LayerGoesDownTheWholeTree) {
  GameObject* root = GameObject::Create("Root");
  GameObject* child = GameObject::Create("Child", root->transform());
  GameObject* grandchild = GameObject::Create("Grandchild", child->transform());
  TransformExtend::SetLayer(root->transform(), 5);
  EXPECT_EQ(root->layer(), 5);
  EXPECT_EQ(grandchild->layer(), 5);
  // Only the direct child is listed; the grandchild is left out, although SetLayer did reach it.
  EXPECT_EQ(TransformExtend::GetChilds(root->transform()), (std::vector<Transform*>{child->transform()}));
}

TEST_F(SmallExtensionsTest, ShapeTransformCopiesPositionsForTheIndicesBothHave) {
  GameObject* shape = GameObject::Create("Shape");
  auto* st = shape->AddComponent<ShapeTransform>();
  for (float x : {1.f, 2.f, 3.f}) {
    Transform* p = GameObject::Create("p", shape->transform())->transform();
    p->SetLocalPosition({x, x, 0});
    st->posList.emplace_back(p);
  }
  EXPECT_EQ(st->totalPos(), 3);
  Transform* a = GameObject::Create("a")->transform();
  Transform* c = GameObject::Create("c")->transform();
  // A null target is skipped, and a list shorter than posList is fine: only index 0 is copied
  // here.
  EXPECT_EQ(st->SetChildPos({a, nullptr}), st);
  EXPECT_EQ(a->localPosition(), (Vec3{1, 1, 0}));
  // Index 2 gives c the third position (3, 3, 0). The fourth target lies past the three entries,
  // so a keeps what it got before.
  st->SetChildPos({nullptr, nullptr, c, a});
  EXPECT_EQ(c->localPosition(), (Vec3{3, 3, 0}));
  EXPECT_EQ(a->localPosition(), (Vec3{1, 1, 0}));  // index 3 has no entry
  // Multiplies component by component: 1*2, 2*3 and 3*4.
  EXPECT_EQ(VectorExtend::Multi(Vec3{1, 2, 3}, Vec3{2, 3, 4}), (Vec3{2, 6, 12}));
  EXPECT_EQ(VectorExtend::Multi(Vec2{1, 2}, Vec2{3, 4}), (Vec2{3, 8}));
}

}  // namespace
}  // namespace tt
