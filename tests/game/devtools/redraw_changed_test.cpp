// Redrawing only what changed gives, frame after frame, the very bytes a full redraw gives: over a
// whole round of the widget gallery and over a story level playing its animations.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/app.h"
#include "engine/render/display.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/devtools/gallery.h"
#include "game/devtools/skeleton_viewer.h"
#include "game/levels/level_components.h"

namespace tt {
namespace {

class RedrawChanged : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("taletap-redraw-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    AppConfig c;
    c.dataDir = dir;
    c.logToStderr = false;
    c.logToFile = false;
    app = std::make_unique<App>(c);
    display = &app->AddModule<Display>(DisplayOptions{.headless = true, .width = 270, .height = 480});
    ASSERT_TRUE(display->ok()) << display->error();
    app->AddModule<UISystem>(*app);
    SetUIFonts(&display->fonts());
  }
  void TearDown() override {
    SetUIFonts(nullptr);
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  struct Seen {
    int unchanged = 0, partial = 0;  // frames that drew nothing, and frames that drew a part
    int layered = 0;                 // frames that copied a static layer
  };
  // Steps `frames` frames, each drawn over the last, and compares each with a full redraw.
  Seen CompareFrames(int frames) {
    const int w = display->renderer()->width(), h = display->renderer()->height();
    const int64_t screen = static_cast<int64_t>(w) * h;
    Seen seen;
    for (int i = 0; i < frames; ++i) {
      app->Step();
      const int64_t redrawn = display->renderSystem()->lastStats().redrawnPixels;
      seen.unchanged += redrawn == 0;
      seen.partial += redrawn > 0 && redrawn < screen;
      seen.layered += display->renderSystem()->lastStats().layerCommands > 0;
      PixelImage kept = display->renderer()->ReadPixels();
      // The same frame drawn again in full and from nothing, over the same target (the next
      // frame builds on it).
      RenderSystem& system = *display->renderSystem();
      system.redrawChangedOnly = false;
      system.cacheStaticLayer = false;
      system.DrawFrame(*app);
      system.redrawChangedOnly = true;
      system.cacheStaticLayer = true;
      EXPECT_EQ(system.lastStats().redrawnPixels, screen);
      PixelImage full = display->renderer()->ReadPixels();
      if (full.empty()) {
        ADD_FAILURE() << "no pixels read";
        return seen;
      }
      if (kept.rgba != full.rgba) {
        size_t first = 0;
        while (first < kept.rgba.size() && kept.rgba[first] == full.rgba[first]) ++first;
        ADD_FAILURE() << "frame " << i << " differs from a full redraw at pixel (" << (first / 4) % w << ", " << (first / 4) / w
               << "), " << redrawn << " of " << screen << " pixels redrawn";
        return seen;
      }
    }
    return seen;
  }

  std::filesystem::path dir;
  std::unique_ptr<App> app;
  Display* display = nullptr;
};

TEST_F(RedrawChanged, AWholeGalleryRoundIsTheSameAsFullRedraws) {
  app->scenes().AddToBuildList("Gallery", [](Scene&) { BuildGallery(); });
  app->scenes().LoadScene(app->scenes().buildListCount() - 1);
  Seen seen = CompareFrames(static_cast<int>(GalleryDirector::kRound * 60));
  EXPECT_GT(seen.unchanged, 60) << "the gallery holds still for a good part of its round";
  EXPECT_GT(seen.layered, 60) << "the cards under the toasts are copied from the static layer";
}

TEST_F(RedrawChanged, AStoryLevelPlayingIsTheSameAsFullRedraws) {
  RegisterLevelComponents();
  app->scenes().AddToBuildList("Viewer", [](Scene&) {});
  app->scenes().LoadScene(app->scenes().buildListCount() - 1);
  app->Step();
  std::string error;
  SkeletonViewer* viewer = BuildSkeletonViewer(*app, "levels/story/level_3", &error);
  ASSERT_NE(viewer, nullptr) << error;
  ASSERT_FALSE(viewer->animationNames.empty());
  int partial = 0, layered = 0;
  for (size_t k = 0; k < viewer->animationNames.size() && !HasFailure(); ++k) {
    viewer->Play(static_cast<int>(k), false);
    Seen seen = CompareFrames(90);
    partial += seen.partial;
    layered += seen.layered;
  }
  EXPECT_GT(partial, 90) << "a character moving redraws its own part of the screen";
  EXPECT_GT(layered, 90) << "the backdrop is copied from the static layer";
}

}  // namespace
}  // namespace tt
