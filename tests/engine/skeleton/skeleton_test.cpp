// Posed skeletons: world transforms, skins, hit tests, and the draw list the renderer gets.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/skeleton/attachment.h"
#include "engine/skeleton/skeleton.h"
#include "skeleton_test_util.h"

namespace tt {
namespace {

using testing_skel::SampleLevel;

float MeshArea(const AttachmentMesh& m) {
  float area = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec2 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
  }
  return area;
}

TEST(Skeleton, WorldTransformsChainThroughParents) {
  auto data = SampleLevel();
  Skeleton sk(data);
  // hip (0,100) -> arm_l (-60,150) turned 90 -> hand_l 80 along the arm, i.e. straight up.
  sk.UpdateWorldTransform();
  EXPECT_TRUE(NearlyEqual(sk.FindBone("hand_l")->worldPosition(), Vec2{-60, 330}, 1e-3f));
  EXPECT_NEAR(sk.FindBone("hand_l")->worldRotation(), 90.f, 1e-3f);
  // The root transform places the whole skeleton: moved, halved and mirrored.
  sk.UpdateWorldTransform(Affine2::TRS(1000, 0, 0, -0.5f, 0.5f));
  EXPECT_TRUE(NearlyEqual(sk.FindBone("hand_l")->worldPosition(), Vec2{1030, 165}, 1e-3f));
  // A zero-scaled bone leaves its children degenerate, not broken.
  sk.FindBone("arm_l")->scaleX = 0;
  sk.UpdateWorldTransform();
  EXPECT_TRUE(std::isfinite(sk.FindBone("hand_l")->worldPosition().x));
  EXPECT_FALSE(sk.HitTest("arm_l", sk.FindBone("arm_l")->worldPosition()));
}

TEST(Skeleton, HitTestFollowsTheSlotsCurrentShape) {
  auto data = SampleLevel();
  Skeleton sk(data);
  sk.UpdateWorldTransform(Affine2::TRS(10, 20, 0, 1, 1));
  // The arm rect spans 0..80 along the arm bone, which points up from (-60, 250) in the world.
  EXPECT_TRUE(sk.HitTest("arm_l", {-50, 270 + 40}));
  EXPECT_FALSE(sk.HitTest("arm_l", {-50 + 40, 270 + 40}));
  // Hit boxes are invisible but hit; text hits within its box.
  EXPECT_TRUE(sk.HitTest("hit", {310 + 60, 20 + 30}));
  EXPECT_FALSE(sk.HitTest("hit", {310 + 80, 20}));
  EXPECT_TRUE(sk.HitTest("label", {10 + 50, 20 - 60}));
  // The concave notch of the sad face is not part of it.
  Vec2 head = sk.FindBone("head")->worldPosition();
  ASSERT_TRUE(sk.SetAttachment("head", "face_sad"));
  EXPECT_TRUE(sk.HitTest("head", head + Vec2{-30, 0}));
  EXPECT_FALSE(sk.HitTest("head", head + Vec2{0, 40}));
  // Hidden slots and unknown names hit nothing; the front-most slot wins.
  ASSERT_TRUE(sk.SetAttachment("head", ""));
  EXPECT_FALSE(sk.HitTest("head", head));
  EXPECT_FALSE(sk.HitTest("nose", head));
  const Slot* front = sk.SlotAt({310, 20});
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(front->data->name, "hit");
}

TEST(Skeleton, SkinsSwapAttachmentsWithTheDefaultAsFallback) {
  auto data = SampleLevel();
  Skeleton sk(data);
  Slot* prop = sk.FindSlot("prop");
  EXPECT_EQ(prop->attachment->type, AttachmentType::Image);
  ASSERT_TRUE(sk.SetSkin("night"));
  EXPECT_EQ(prop->attachment->type, AttachmentType::Rect);
  EXPECT_EQ(sk.FindSlot("body")->attachment->name, "body");  // not in the skin: default
  EXPECT_FALSE(sk.SetSkin("winter"));
  ASSERT_TRUE(sk.SetSkin(""));
  EXPECT_EQ(prop->attachment->type, AttachmentType::Image);
}

TEST(Skeleton, DrawListFollowsDrawOrderWithWorldGeometry) {
  auto data = SampleLevel();
  Skeleton sk(data);
  sk.SetColor({1, 1, 1, 0.5f});
  sk.UpdateWorldTransform(Affine2::TRS(0, 0, 0, 2, 2));
  SkeletonDrawList list;
  sk.BuildDrawList(&list);
  std::vector<std::string> slots;
  for (const auto& c : list.commands) slots.push_back(data->slots[c.slot].name);
  // Body and face draw fill then stroke; hit boxes draw nothing.
  EXPECT_EQ(slots, (std::vector<std::string>{"shadow", "body", "body", "arm_l", "bubble", "head", "head", "label", "prop"}));
  using K = SkeletonDrawCommand::Kind;
  EXPECT_EQ(list.commands[1].kind, K::Fill);
  EXPECT_EQ(list.commands[2].kind, K::Stroke);
  const auto& shadow = list.commands[0];
  EXPECT_FLOAT_EQ(shadow.color.a, 0.5f * (128.f / 255.f));
  EXPECT_EQ(shadow.color.r, 0.f);
  // The shadow ellipse (200 x 40) doubles in the world.
  float minX = 1e9f, maxX = -1e9f;
  for (uint32_t i = 0; i < shadow.indexCount; ++i) {
    float x = list.positions[list.indices[shadow.firstIndex + i]].x;
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
  }
  EXPECT_NEAR(maxX - minX, 400.f, 0.5f);
  const auto& text = list.commands[7];
  EXPECT_EQ(text.kind, SkeletonDrawCommand::Kind::Text);
  EXPECT_TRUE(NearlyEqual(text.transform.Apply({0, 0}), Vec2{0, -120}, 1e-4f));
  const auto& image = list.commands[8];
  ASSERT_NE(image.texture, nullptr);
  EXPECT_EQ(*image.texture, "props/box.png");
  EXPECT_EQ(list.uvs.size(), list.positions.size());

  // A slot faded to nothing is skipped.
  sk.FindSlot("shadow")->color.a = 0;
  list.Clear();
  sk.BuildDrawList(&list);
  EXPECT_EQ(data->slots[list.commands[0].slot].name, "body");
}

TEST(SkeletonGeometry, ShapesTriangulateToTheirArea) {
  struct Case {
    const char* label;
    Attachment att;
    float area;
  };
  auto make = [](AttachmentType type, float w, float h, float r = 0) {
    Attachment a;
    a.type = type;
    a.width = w;
    a.height = h;
    a.radius = r;
    a.filled = true;
    return a;
  };
  Attachment concave = make(AttachmentType::Polygon, 0, 0);
  concave.contours = {{{{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}}, true}};  // an M shape, area 16 - 6
  Attachment clockwise = concave;
  std::reverse(clockwise.contours[0].points.begin(), clockwise.contours[0].points.end());
  Attachment rotated = make(AttachmentType::Rect, 10, 4);
  rotated.rotation = 30;
  rotated.scaleX = 2;
  Case cases[] = {
      {"rect", make(AttachmentType::Rect, 10, 4), 40},
      {"rect placed", rotated, 80},
      {"rounded", make(AttachmentType::RoundedRect, 10, 10, 5), kPi * 25},
      {"ellipse", make(AttachmentType::Ellipse, 20, 10), kPi * 50},
      {"concave", concave, 10},
      {"clockwise", clockwise, 10},
  };
  for (auto& c : cases) {
    std::string why;
    ASSERT_TRUE(BuildGeometry(c.att, &why)) << c.label << ": " << why;
    EXPECT_NEAR(MeshArea(c.att.fillMesh), c.area, c.area * 0.01f) << c.label;
  }
}

TEST(SkeletonGeometry, StrokesCoverTheOutlineBand) {
  Attachment a;
  a.type = AttachmentType::Rect;
  a.width = 10;
  a.height = 10;
  a.stroked = true;
  a.strokeWidth = 2;
  ASSERT_TRUE(BuildGeometry(a, nullptr));
  EXPECT_TRUE(a.fillMesh.empty());
  EXPECT_NEAR(MeshArea(a.strokeMesh), 12 * 12 - 8 * 8, 1e-3f);
}

TEST(SkeletonGeometry, PathDataReadsCommandsAndRefusesJunk) {
  std::vector<Contour> out;
  std::string why;
  ASSERT_TRUE(ParsePathData("M0,0 h10 v10 H0 z m 20 0 l 5 5 5 -5 C 30 10 40 10 40 0 Q 50 -10 60 0 T 80 0", &out, &why)) << why;
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(out[0].closed);
  EXPECT_EQ(out[0].points.size(), 4u);
  EXPECT_FALSE(out[1].closed);
  EXPECT_TRUE(NearlyEqual(out[1].points.front(), Vec2{20, 0}));  // relative move from the closed start
  EXPECT_TRUE(NearlyEqual(out[1].points.back(), Vec2{80, 0}, 1e-4f));
  for (const char* bad : {"", "L", "M 0", "M 0 0 L 1 x", "10 10", "M 0 0 A 1 1 0 0 0 1 1"}) {
    out.clear();
    EXPECT_FALSE(ParsePathData(bad, &out, &why)) << bad;
  }
}

}  // namespace
}  // namespace tt
