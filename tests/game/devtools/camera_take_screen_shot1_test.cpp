// Store screenshots: drawn at the larger size (edges as sharp as on screen, not a blown-up
// picture), their file names and folder, the space key and one picture per object of a list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/screenshot_recorder.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/devtools/camera_take_screen_shot1.h"
#include "game/ui/ui_builder.h"
#include "game/util/date_time_converter.h"
#include "tests/game/data/data_test_app.h"

namespace tt::test {
namespace {

// How much ink a pixel carries over the white page: 0 white, 1 black.
double Ink(const PixelImage& img, int x, int y) {
  Rgba8 p = img.At(x, y);
  // Weighted brightness turned round, with alpha ignored: white gives 0, pure red gives 1 - 0.299
  // = 0.701.
  return 1.0 - (0.299 * p.r + 0.587 * p.g + 0.114 * p.b) / 255.0;
}

// Pixels from 10 % to 90 % ink across the first edge met from the left on row y, with the
// crossings placed between pixels; nullopt when the row meets no full edge.
std::optional<double> EdgeWidth(const PixelImage& img, int y) {
  // Finds the first pair of neighbours that rises through the level and interpolates between them.
  // With ink 0 at x 9 and 0.5 at x 10, level 0.1 is crossed at 9.2. Since a is below the level and
  // b is not, b - a cannot be zero.
  auto crossing = [&](double level, int from) -> std::optional<double> {
    // Starts at 1 or later because the loop reads the pixel to the left.
    for (int x = std::max(from, 1); x < img.width; ++x) {
      const double a = Ink(img, x - 1, y), b = Ink(img, x, y);
      if (a < level && b >= level) return x - 1 + (level - a) / (b - a);
    }
    return std::nullopt;
  };
  auto lo = crossing(0.1, 1);
  if (!lo) return std::nullopt;
  // Searches again from the pixel where the low crossing began, so one step from white to black
  // can hold both crossings. Such a hard edge between x 9 and 10 gives 9.1 and 9.9, a width of
  // 0.8.
  auto hi = crossing(0.9, static_cast<int>(*lo));
  if (!hi) return std::nullopt;
  return *hi - *lo;
}

// The median over the middle rows, so one row's antialiasing does not decide.
double MedianEdgeWidth(const PixelImage& img) {
  std::vector<double> widths;
  // A tenth of the height around the middle: rows 432 to 527 of a 960-pixel picture.
  for (int y = img.height * 45 / 100; y < img.height * 55 / 100; ++y)
    if (auto w = EdgeWidth(img, y)) widths.push_back(*w);
  // No row had an edge. A real width is positive, so callers test for more than 0.
  if (widths.empty()) return -1;
  // Puts just the middle element in its place, which is all the median needs. For an even count it
  // is the upper of the two middle ones.
  std::nth_element(widths.begin(), widths.begin() + widths.size() / 2, widths.end());
  return widths[widths.size() / 2];
}

// What a blown-up picture would be: the small capture scaled by k with bilinear filtering.
PixelImage Upscaled(const PixelImage& src, int k) {
  PixelImage out;
  out.width = src.width * k;
  out.height = src.height * k;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height * 4);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      // Maps pixel centres, not corners, back into the small picture. At k = 4, x = 5 gives 5.5 /
      // 4 - 0.5 = 0.875, a blend of columns 0 and 1. The outermost pixels would fall outside, as x
      // = 0 does at -0.375, and are held at the border.
      const double sx = std::clamp((x + 0.5) / k - 0.5, 0.0, src.width - 1.0);
      const double sy = std::clamp((y + 0.5) / k - 0.5, 0.0, src.height - 1.0);
      const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
      // At the last column or row the neighbour is the pixel itself, which keeps the read inside
      // the buffer.
      const int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
      const double fx = sx - x0, fy = sy - y0;
      for (int c = 0; c < 4; ++c) {
        auto at = [&](int px, int py) { return src.rgba[(static_cast<size_t>(py) * src.width + px) * 4 + c]; };
        const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) + (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
        // Adding 0.5 rounds to the nearest value. A blend does not exceed 255, so the cast cannot
        // overflow.
        out.rgba[(static_cast<size_t>(y) * out.width + x) * 4 + c] = static_cast<uint8_t>(v + 0.5);
      }
    }
  return out;
}

// Gives each test a headless 540 x 960 screen with a white page filling the canvas, and a
// screenshot component that writes below the test's own data folder. Tests put boxes on the page,
// step the app to draw them and then inspect pixels or saved files.
class StoreShotTest : public ::testing::Test {
 protected:
  StoreShotTest() : app(DataTestConfig()) {
    display = &app.AddModule<Display>(DisplayOptions{.headless = true, .width = 540, .height = 960});
    app.AddModule<UISystem>(app);
    // Lends the display's fonts to the UI through a setting outside this fixture, which the
    // destructor has to take back.
    SetUIFonts(&display->fonts());
    canvas = UIBuilder::CreateCanvas("Canvas", 0);
    page = UIBuilder::CreateStretched("Page", canvas->transform())->gameObject()->AddComponent<Image>();
    page->color = Color::White();
    shot = GameObject::Create("ScreenShot")->AddComponent<CameraTakeScreenShot1>();
    shot->folder = app.dataDir() / "shots";
  }
  // The body runs before the members are destroyed, so the font pointer is cleared while the
  // display it points into still exists.
  ~StoreShotTest() override {
    SetUIFonts(nullptr);
    std::filesystem::remove_all(app.config().dataDir);
  }
  // Centred on the canvas: the position is the offset from the middle to the box's centre, in
  // canvas units.
  Image* Box(const std::string& name, Color c, Vec2 at, Vec2 size) {
    Image* img = UIBuilder::RoundedImage(name, canvas->transform(), size, c, 0);
    UIBuilder::Place(static_cast<RectTransform*>(img->transform()), {0.5f, 0.5f}, {0.5f, 0.5f}, at);
    return img;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    // With the error code, a folder that was not created yet lists as empty instead of throwing.
    // Some tests rely on that to show nothing was saved.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(shot->folder, ec)) out.push_back(e.path().filename().string());
    // Directory order is unspecified, so sorting makes the comparisons repeatable.
    std::sort(out.begin(), out.end());
    return out;
  }
  PixelImage Load(const std::string& name) const {
    PixelImage img;
    EXPECT_TRUE(PixelImage::LoadPng((shot->folder / name).string(), &img)) << name;
    return img;
  }

  App app;
  Display* display = nullptr;
  GameObject* canvas = nullptr;
  Image* page = nullptr;
  CameraTakeScreenShot1* shot = nullptr;
};

// Measures the same edge three ways: captured at screen size, captured at four times that size,
// and the small capture enlarged by four. The last is the control showing that the measure notices
// blur.
TEST_F(StoreShotTest, FourTimesTheScreenKeepsEdgesAsSharpAsOnScreen) {
  ASSERT_TRUE(display->ok()) << display->error();
  struct Case {
    const char* what;
    std::function<void()> build;
  };
  const Case cases[] = {
      {"a glyph's stem",
       [&] {
         RectTransform* rt = UIBuilder::CreateRect("Label", canvas->transform(), {900, 700});
         Text* t = UIBuilder::Label("Text", rt, "I", 420, Color::Black(), TextAnchor::MiddleCenter, true);
         // Best fit could shrink the letter to its box; without it the stem keeps the size asked
         // for.
         t->resizeTextForBestFit = false;
       }},
      {"a rounded box's side", [&] { Box("Box", Color::Black(), {0, 0}, {500, 900})->cornerRadius = 60; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Goes backwards so that removing a child cannot shift one still to be visited, and stops
    // before child 0, the white page. The step afterwards lets the removal take effect before the
    // next shape is built.
    for (int i = canvas->transform()->childCount() - 1; i >= 1; --i) GameObject::Destroy(canvas->transform()->GetChild(i)->gameObject());
    app.Step();
    c.build();
    app.Step();
    shot->UpScale = 1;
    const PixelImage small = shot->Capture();
    shot->UpScale = 4;
    const PixelImage big = shot->Capture();
    ASSERT_EQ(small.width, 540);
    ASSERT_EQ(big.width, 2160);
    ASSERT_EQ(big.height, 3840);
    const double w1 = MedianEdgeWidth(small);
    const double w4 = MedianEdgeWidth(big);
    const double blown = MedianEdgeWidth(Upscaled(small, 4));
    RecordProperty(std::string(c.what) + " 1x/4x/blown", std::to_string(w1) + " " + std::to_string(w4) + " " + std::to_string(blown));
    ASSERT_GT(w1, 0) << "no edge found on screen";
    ASSERT_GT(w4, 0) << "no edge found in the store image";
    // Drawn at the size it is stored at, an edge spans about the pixels it does on screen; a
    // blown-up picture spreads it over four times as many.
    EXPECT_LE(w4, 1.5 * w1 + 0.5) << "1x " << w1 << " px, 4x " << w4 << " px";
    // For a screen edge of 1 pixel, the store image may spread it over at most 2 pixels, while the
    // enlarged picture has to exceed 2.5.
    EXPECT_GT(blown, 2.5 * w1) << "the measure cannot tell a blown-up picture (" << blown << " px)";
  }
}

TEST_F(StoreShotTest, FileNamesFollowTheClockAndStayInTheirFolder) {
  // 2026-12-25 01:02:03 on the game's clock.
  const int64_t target = DateTime::FromParts(2026, 12, 25, 1, 2, 3)->ticks;
  // Ticks are 100 nanoseconds long, so ten make a microsecond. The wall clock counts from the Unix
  // epoch.
  int64_t micros = (target - DateTime::kUnixEpochTicks) / 10;
  DateTime::SetWallClock([&micros] { return micros; });
  // The game's clock can be offset from the wall clock, for instance by a time zone. The first
  // setting measures that offset and this takes it out: if the game reads 7 hours ahead, the wall
  // clock is set 7 hours back.
  micros -= (DateTime::Now().ticks - target) / 10;
  const int64_t fixed = micros;
  // Replaces the function that refers to a local with one holding its own copy, so the clock can
  // still be read after this body ends.
  DateTime::SetWallClock([fixed] { return fixed; });
  EXPECT_EQ(CameraTakeScreenShot1::DefaultFileName(DateTime::Now()), "SS-2026.12.25.01.02.03.png");

  shot->UpScale = 1;
  page->color = Color(1, 0, 0, 1);
  app.Step();
  const std::string first = shot->SaveScreenshot("");
  EXPECT_EQ(std::filesystem::path(first).filename(), "SS-2026.12.25.01.02.03.png");
  // Twice within the second: the same name, the later picture kept.
  page->color = Color(0, 0, 1, 1);
  app.Step();
  EXPECT_EQ(shot->SaveScreenshot(""), first);
  EXPECT_EQ(Files(), std::vector<std::string>{"SS-2026.12.25.01.02.03.png"});
  // Blue proves the second picture replaced the first, which was red.
  EXPECT_EQ(Load("SS-2026.12.25.01.02.03.png").At(10, 10), (Rgba8{0, 0, 255, 255}));

  const auto outside = shot->folder.parent_path();
  // Covers parent and sub folders, an absolute path, the two dot names, a backslash and a line
  // break. A rejected name must leave no file either, so the folder still holds one picture
  // afterwards.
  for (const char* bad : {"../escape.png", "sub/dir.png", "/tmp/taletap-abs.png", "..", ".", "a\\b.png", "line\nbreak.png"}) {
    EXPECT_EQ(shot->SaveScreenshot(bad), "") << bad;
  }
  EXPECT_FALSE(std::filesystem::exists(outside / "escape.png"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/taletap-abs.png"));
  EXPECT_EQ(Files().size(), 1u);
}

TEST_F(StoreShotTest, SpaceKeySavesTheIconOnlyWhileListeningAndLeavesThePanelOut) {
  shot->UpScale = 1;
  Image* panel = Box("Panel", Color(1, 0, 0, 1), {0, 0}, {200, 200});
  shot->hideWhileCapturing = {panel->gameObject()};
  shot->spaceKey = false;
  InputSystem::Get()->InjectKey(Key::Space, true);
  app.Step();
  EXPECT_TRUE(Files().empty());
  // Releases the key and lets a frame see it, so that the next injection counts as a new press.
  InputSystem::Get()->InjectKey(Key::Space, false);
  app.Step();
  shot->spaceKey = true;
  InputSystem::Get()->InjectKey(Key::Space, true);
  app.Step();
  EXPECT_EQ(Files(), std::vector<std::string>{"icon.png"});
  const PixelImage icon = Load("icon.png");
  EXPECT_EQ(icon.width, 540);
  // This is the centre of the screen and of the red panel, so white means the panel was hidden for
  // the picture.
  EXPECT_EQ(icon.At(270, 480), (Rgba8{255, 255, 255, 255})) << "the panel is in the picture";
  EXPECT_TRUE(panel->gameObject()->activeSelf());
  app.Step();
  // The panel is also drawn again on screen, not just marked active.
  EXPECT_EQ(display->renderer()->ReadPixels().At(270, 480), (Rgba8{255, 0, 0, 255}));
}

TEST_F(StoreShotTest, OnePicturePerObjectWithOnlyThatObjectShown) {
  shot->UpScale = 1;
  // An empty list hides nothing and saves nothing.
  Image* red = Box("Red", Color(1, 0, 0, 1), {-300, 0}, {200, 200});
  shot->SaveAllScreenshot();
  app.RunFrames(120);
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(red->gameObject()->activeSelf());

  Image* green = Box("Green", Color(0, 1, 0, 1), {0, 0}, {200, 200});
  Image* blue = Box("Blue", Color(0, 0, 1, 1), {300, 0}, {200, 200});
  shot->objects = {red->gameObject(), green->gameObject(), blue->gameObject()};
  shot->waitToTake = 0.5f;
  shot->SaveAllScreenshot();
  app.RunFrames(20);  // within the first wait nothing is written yet
  EXPECT_TRUE(Files().empty());
  app.RunFrames(150);
  // Named after the objects and listed alphabetically, not in the order they were taken.
  ASSERT_EQ(Files(), (std::vector<std::string>{"Blue.png", "Green.png", "Red.png"}));
  // 1080-unit canvas on a 540-pixel screen: the boxes' centres at x 120, 270, 420.
  const int xs[] = {120, 270, 420};
  // Same left-to-right order as the x positions: box i is 300 canvas units, or 150 pixels, from
  // its neighbour.
  const char* names[] = {"Red.png", "Green.png", "Blue.png"};
  const Rgba8 colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  for (int i = 0; i < 3; ++i) {
    PixelImage img = Load(names[i]);
    // Looks at all three positions in every picture: its own box must have its colour and the
    // other two must show the white page.
    for (int j = 0; j < 3; ++j) {
      if (i == j) EXPECT_EQ(img.At(xs[j], 480), colours[j]) << names[i];
      else EXPECT_EQ(img.At(xs[j], 480), (Rgba8{255, 255, 255, 255})) << names[i] << " shows box " << j;
    }
  }
}

TEST_F(StoreShotTest, TheFolderIsTheScreenshotFolderHeadlessElseTheDesktopElseTheData) {
  const char* old = std::getenv("XDG_DESKTOP_DIR");
  // Copied at once, because the pointer from getenv may no longer be valid after the setenv calls
  // below.
  const std::string saved = old ? old : "";
  const auto desktop = app.dataDir() / "Desktop";
  std::filesystem::create_directories(desktop);

  setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
  EXPECT_EQ(CameraTakeScreenShot1::OutputFolder(app), desktop);
  setenv("XDG_DESKTOP_DIR", "Desktop", 1);  // not a full path
  EXPECT_EQ(CameraTakeScreenShot1::OutputFolder(app), app.dataDir());
  setenv("XDG_DESKTOP_DIR", (app.dataDir() / "missing").c_str(), 1);
  EXPECT_EQ(CameraTakeScreenShot1::OutputFolder(app), app.dataDir());
  unsetenv("XDG_DESKTOP_DIR");
  EXPECT_EQ(CameraTakeScreenShot1::OutputFolder(app), app.dataDir());

  // A usable desktop is set again first, so the next check shows that the recorder's folder wins
  // over it.
  setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
  app.AddModule<ScreenshotRecorder>(app.dataDir() / "frames", 1000);
  EXPECT_EQ(CameraTakeScreenShot1::OutputFolder(app), app.dataDir() / "frames");

  // The environment belongs to the whole process, so later tests would otherwise see this one's
  // desktop. A variable that was unset is removed, not left empty.
  if (old) setenv("XDG_DESKTOP_DIR", saved.c_str(), 1);
  else unsetenv("XDG_DESKTOP_DIR");
}

}  // namespace
}  // namespace tt::test
