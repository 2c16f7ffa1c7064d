/*
 * Checks the geometry and the tree that Transforms form: composing poses through parents, changing
 * parents, converting angles, and looking up objects and components. Each test builds a small
 * hierarchy and reads the results straight away without stepping a frame, so changes have to take
 * effect at once. Positions are compared within a small tolerance because rotations go through
 * floating-point trigonometry.
 */
#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "test_app.h"

namespace tt {
namespace {

using test::AppTest;

void ExpectNear(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(AppTest, WorldPoseComposesThroughParents) {
  GameObject* p = GameObject::Create("P");
  p->transform()->SetLocalPosition({10, 0, 0});
  p->transform()->SetLocalEulerAngles({0, 0, 90});
  p->transform()->SetLocalScale({2, 2, 1});
  GameObject* c = GameObject::Create("C", p->transform());
  c->transform()->SetLocalPosition({1, 0, 0});
  // Scale first, then rotation, then translation: (1, 0, 0) becomes (2, 0, 0), turns 90 degrees to
  // (0, 2, 0), and moves by 10 to (10, 2, 0).
  ExpectNear(c->transform()->position(), {10, 2, 0});
  EXPECT_NEAR(c->transform()->eulerAngles().z, 90, 1e-3f);
  ExpectNear(c->transform()->lossyScale(), {2, 2, 1});

  // A world position has to be taken back through the parent's pose before it is stored. Here the
  // local position becomes (0, 5, 0).
  c->transform()->SetPosition({0, 0, 0});
  ExpectNear(c->transform()->position(), {0, 0, 0});
  ExpectNear(c->transform()->InverseTransformPoint(c->transform()->TransformPoint({3, 4, 0})), {3, 4, 0});
}

TEST_F(AppTest, ReparentingKeepsWorldPoseUnlessAskedNotTo) {
  GameObject* a = GameObject::Create("A");
  a->transform()->SetLocalPosition({5, 5, 0});
  GameObject* b = GameObject::Create("B");
  b->transform()->SetLocalPosition({1, 1, 0});
  b->transform()->SetParent(a->transform());
  ExpectNear(b->transform()->position(), {1, 1, 0});
  // The world position is kept, so the local one absorbs the parent's offset: 1 - 5 = -4.
  ExpectNear(b->transform()->localPosition(), {-4, -4, 0});

  GameObject* c = GameObject::Create("C");
  c->transform()->SetLocalPosition({1, 1, 0});
  // With false the local position is kept instead, and the object moves in the world to 5 + 1 = 6.
  c->transform()->SetParent(a->transform(), false);
  ExpectNear(c->transform()->position(), {6, 6, 0});
}

TEST_F(AppTest, EulerAnglesRoundTripInTheEnginesOrder) {
  const Vec3 cases[] = {{0, 0, 270}, {30, 0, 0}, {0, 45, 0}, {10, 20, 30}, {350, 100, 5}};
  for (Vec3 e : cases) {
    Quat q = Quat::Euler(e);
    Quat back = Quat::Euler(q.EulerAngles());
    Vec3 v{0.3f, 0.5f, 0.7f};
    // Compares the effect on a vector, because different angles, and a quaternion and its
    // negative, can describe the same rotation.
    ExpectNear(q * v, back * v);
  }
  // The angle comes back as 270 and not as the equivalent -90.
  EXPECT_NEAR(Quat::Euler(0, 0, 270).EulerAngles().z, 270, 1e-3f);
}

TEST_F(AppTest, FindWalksNamesAndPaths) {
  GameObject* canvas = GameObject::Create("Canvas");
  GameObject* screen = GameObject::Create("MainScreen", canvas->transform());
  GameObject* btn = GameObject::Create("BtnPlay", screen->transform());
  // A bare name is found at any depth, while a path names each level from a root, with or without
  // a leading slash.
  EXPECT_EQ(GameObject::Find("BtnPlay"), btn);
  EXPECT_EQ(GameObject::Find("Canvas/MainScreen/BtnPlay"), btn);
  EXPECT_EQ(GameObject::Find("/Canvas/MainScreen"), screen);
  EXPECT_EQ(canvas->transform()->Find("MainScreen/BtnPlay"), btn->transform());
  EXPECT_EQ(btn->transform()->GetPath(), "Canvas/MainScreen/BtnPlay");
  EXPECT_EQ(GameObject::Find("Canvas/Nope"), nullptr);
  // Switching off the parent is enough to hide the button, although its own flag is untouched.
  screen->SetActive(false);
  EXPECT_EQ(GameObject::Find("BtnPlay"), nullptr) << "only active objects are found";
}

TEST_F(AppTest, SiblingOrderCanBeChanged) {
  GameObject* p = GameObject::Create("P");
  GameObject* a = GameObject::Create("a", p->transform());
  GameObject* b = GameObject::Create("b", p->transform());
  GameObject* c = GameObject::Create("c", p->transform());
  // The children go from a, b, c to c, a, b, and the next move makes them c, b, a, which leaves b
  // at index 1.
  c->transform()->SetAsFirstSibling();
  EXPECT_EQ(p->transform()->GetChild(0), c->transform());
  a->transform()->SetAsLastSibling();
  EXPECT_EQ(p->transform()->GetChild(2), a->transform());
  EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
}

TEST_F(AppTest, ParentingUnderOwnDescendantIsRefused) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B", a->transform());
  // This would close a loop in which each is the other's parent, so the call changes nothing on
  // either side.
  a->transform()->SetParent(b->transform());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(b->transform()->parent(), a->transform());
}

TEST_F(AppTest, ComponentsAreFoundOnObjectChildrenAndParents) {
  struct Marker : Component {};
  GameObject* root = GameObject::Create("R");
  GameObject* mid = GameObject::Create("M", root->transform());
  GameObject* leaf = GameObject::Create("L", mid->transform());
  auto* m = leaf->AddComponent<Marker>();
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), m);
  // The search starts at the object itself, so the leaf finds its own marker.
  EXPECT_EQ(leaf->GetComponentInParent<Marker>(), m);
  EXPECT_EQ(root->GetComponent<Marker>(), nullptr);
  // Switching off the middle object makes the leaf inactive too. The search then needs true to
  // include it.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), m);
  // The root's own Transform is counted with those of its two descendants.
  EXPECT_EQ(root->GetComponentsInChildren<Transform>(true).size(), 3u);
}

}  // namespace
}  // namespace tt
