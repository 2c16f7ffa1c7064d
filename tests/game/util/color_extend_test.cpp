/*
 * Checks colour conversion, renderer colours, the scrolling background and the baked gradient
 * texture. Tests that need objects, frames or the log create a ColorTestGame, whose app lives for
 * that one test; the rest call the code directly. The animated cases run a known number of frames
 * at 60 to the second and compare with a small tolerance.
 */
#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/util/background_loop.h"
#include "game/util/color_extend.h"
#include "game/util/gradient_texture.h"
#include "tests/engine/core/test_app.h"

namespace tt {
namespace {

// A game in its own folder, removed once the game has quit.
struct ColorTestGame {
  // Must stay declared before app: members are destroyed in reverse order, so the app is gone
  // before its folder is removed.
  test::RemovedFolder folder{test::TempFolder("color")};
  App app{test::TestConfigIn(folder.path)};
};

TEST(ColorExtend, HexStringsAndRichTextMarkup) {
  ColorTestGame game;
  App& app = game.app;
  // 0.5 * 255 is 127.5, which rounds up to 128, or 80 in hex.
  EXPECT_EQ(ColorExtend::ConverterColor({1, 0.5f, 0, 1}, 255), "FF8000FF");
  EXPECT_EQ(ColorExtend::ConverterColor({1, 1, 1, 1}, 0), "FFFFFF00") << "alpha comes from the argument";
  // The markup is written fully opaque: the colour's own alpha of 0.2 is ignored.
  EXPECT_EQ(ColorExtend::ConvertStringColor("x2", {0, 0, 1, 0.2f}), "<color=#0000FFFF>x2</color>");
  size_t errors = app.logger().errorCount();
  // A channel that is not a number gives a fixed fallback, with a leading # unlike the normal
  // result, and logs one error.
  EXPECT_EQ(ColorExtend::ConverterColor({NAN, 0, 0, 1}, 255), "#BE0A00");
  EXPECT_EQ(app.logger().errorCount(), errors + 1);
}

TEST(ColorExtend, AlphaHelpersTreatNegativeAsOpaque) {
  EXPECT_FLOAT_EQ(ColorExtend::SetAlpha(Color{1, 0, 0, 1}, 0.25f).a, 0.25f);
  EXPECT_FLOAT_EQ(ColorExtend::SetAlpha(Color{1, 0, 0, 0}, -1.f).a, 1.f);
  // The integer overload takes 0 to 255: 51 / 255 is 0.2.
  EXPECT_FLOAT_EQ(ColorExtend::SetAlpha(51, Color{1, 0, 0, 1}).a, 0.2f);
  EXPECT_FLOAT_EQ(ColorExtend::SetAlpha(-5, Color{1, 0, 0, 0}).a, 1.f);
}

TEST(ColorExtend, RendererColoursAndGradientTween) {
  ColorTestGame game;
  App& app = game.app;
  GameObject* obj = GameObject::Create("Bg");
  auto* sprite = obj->AddComponent<SpriteRenderer>();
  EXPECT_FLOAT_EQ(ColorExtend::SetAlpha(sprite, 0.5f).a, 0.5f);
  EXPECT_FLOAT_EQ(ColorExtend::GetColor(sprite).a, 0.5f);

  auto* mesh = obj->AddComponent<MeshRenderer>();
  auto shared = std::make_shared<Material>("sky");
  mesh->SetSharedMaterial(shared);
  ColorGradient ramp{{{0, Color{0, 0, 0, 1}}, {1, Color{1, 1, 1, 1}}}};
  ColorExtend::DOColor(mesh, ramp, 1.f, 0.f, 0.5f).SetEase(Ease::Linear);
  EXPECT_FLOAT_EQ(shared->color().r, 0) << "starts at the gradient's from point";
  // One frame more than the one-second tween needs. It runs over the gradient from point 0 to 0.5,
  // so it ends at mid grey.
  app.RunFrames(61);
  EXPECT_NEAR(shared->color().r, 0.5f, 1e-3f) << "the shared material changes, as all users see it";
}

TEST(BackgroundLoop, ScrollsWithGameTimeAndRestoresOnDisable) {
  ColorTestGame game;
  App& app = game.app;
  GameObject* obj = GameObject::Create("Floor");
  auto* mesh = obj->AddComponent<MeshRenderer>();
  mesh->material()->SetMainTextureOffset({0.3f, 0});
  auto* loop = obj->AddComponent<BackgroundLoop>();
  loop->scrollXSpeed = 0.5f;
  app.RunFrames(60);
  // One second at 0.5 gives 0.5, not 0.8: scrolling starts from zero and not from the material's
  // offset of 0.3, which comes back on disabling.
  EXPECT_NEAR(mesh->material()->mainTextureOffset().x, 0.5f, 1e-3f);
  EXPECT_NEAR(mesh->material()->mainTextureOffset().y, 0.1f, 1e-3f);
  app.time().timeScale = 0;
  app.RunFrames(30);
  EXPECT_NEAR(mesh->material()->mainTextureOffset().x, 0.5f, 1e-3f) << "frozen with game time";
  loop->SetEnabled(false);
  EXPECT_FLOAT_EQ(mesh->material()->mainTextureOffset().x, 0.3f);
}

TEST(GradientTexture, BakesTheRampAcrossItsWidth) {
  GradientTexture g;
  g.width = 8;
  g.gradient.keys = {{0, Color{1, 0, 0, 1}}, {1, Color{0, 0, 1, 1}}};
  auto tex = g.texture();
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width(), 8);
  EXPECT_EQ(tex->height(), 1);
}

}  // namespace
}  // namespace tt
