// Cost of a headless frame at the game's window size, against one yardstick: an opaque quad over
// the whole screen sent straight to SDL's software renderer. The gallery and a story level are
// drawn as the game draws them; the synthetic scene and the scaling curves show where the time
// goes (per shape, per pixel).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include <time.h>
#include <unistd.h>

#include "engine/core/app.h"
#include "engine/render/display.h"
#include "engine/render/font_library.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_batch.h"
#include "engine/render/text_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/devtools/gallery.h"
#include "game/devtools/skeleton_viewer.h"
#include "game/levels/level_components.h"

#ifdef TALETAP_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace tt {
namespace {

// Both the shared renderer and the display of BenchGame take this size, 518,400 pixels, so a cost
// in quads or a redrawn share refers to the same area throughout.
constexpr int kWidth = 540, kHeight = 960;

// Seconds of one full-screen quad, measured first; later benchmarks report their cost in quads.
double g_quadSeconds = 0;

// The thread's own CPU time: with other builds sharing the machine, wall time also counts the
// slices this thread waited out, which swamps a millisecond frame.
struct BenchClock {
  using time_point = double;
  // Joins the two parts of the clock into seconds: 2 s and 500,000,000 ns give 2.5. Only the
  // calling thread counts, so work done on another thread is missing from the result, and both
  // readings of a span must come from one thread.
  static time_point now() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
  }
};
double Since(BenchClock::time_point t0) { return BenchClock::now() - t0; }

// Turns the total of a whole run into a cost per frame: 0.6 s over 300 frames is 2 ms, and with a
// quad of 0.5 ms that makes 4 quads. When the yardstick was filtered out of the run, g_quadSeconds
// is still 0 and the quads counter is left out.
void ReportQuads(benchmark::State& state, double seconds, int64_t frames) {
  if (frames <= 0) return;
  double perFrame = seconds / static_cast<double>(frames);
  state.counters["ms_per_frame"] = perFrame * 1e3;
  if (g_quadSeconds > 0) state.counters["quads"] = perFrame / g_quadSeconds;
}

// The order of the members matters: text holds on to the renderer and the fonts, so it has to be
// built after them and destroyed before them.
struct Scene {
  std::unique_ptr<Renderer> renderer = Renderer::Create({kWidth, kHeight, true});
  FontLibrary fonts;
  TextRenderer text{*renderer, fonts};
};

// One scene, made on the first call and kept until the process ends. Whatever a benchmark changes
// on the renderer carries over to the next one, so the blend mode and directRaster are put back
// after use.
Scene& Shared() {
  static Scene s;
  return s;
}

// The yardstick. It is registered first, and the library runs benchmarks in that order, so
// g_quadSeconds is set before the others report. The library may call it several times with
// growing iteration counts; each call overwrites the value and the last one stands.
void BM_FullScreenQuad(benchmark::State& state) {
  Scene& s = Shared();
  SDL_Renderer* r = s.renderer->sdl();
  const SDL_Color c{40, 90, 160, 255};
  const float w = kWidth, h = kHeight;
  const SDL_Vertex v[4] = {{{0, 0}, c, {0, 0}}, {{w, 0}, c, {0, 0}}, {{w, h}, c, {0, 0}}, {{0, h}, c, {0, 0}}};
  // Two triangles that share the diagonal from corner 0 to corner 2 and together cover the screen.
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  // With blending off the pixels are simply overwritten, the cheapest way to fill them. The blend
  // mode is restored after the loop because the renderer is shared.
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  int64_t n = 0;
  auto t0 = BenchClock::now();
  for (auto _ : state) {
    SDL_RenderGeometry(r, nullptr, v, 4, idx, 6);
    // SDL queues geometry; without the flush the loop would time the queueing and not the filling.
    SDL_RenderFlush(r);
    ++n;
  }
  // The lower bound of 1 keeps the division defined if the loop never ran.
  g_quadSeconds = Since(t0) / static_cast<double>(std::max<int64_t>(n, 1));
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  state.counters["ms_per_frame"] = g_quadSeconds * 1e3;
  state.SetLabel("540x960 opaque, SDL_RenderGeometry");
}
BENCHMARK(BM_FullScreenQuad)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// A game of our own in a fresh data folder, headless, drawing only when the benchmark asks.
class BenchGame {
 public:
  // The process id in the folder's name keeps two runs at the same time out of each other's data.
  // Automatic drawing is switched off, so that Step only updates and Run decides when a frame is
  // drawn.
  BenchGame() {
    dir = std::filesystem::temp_directory_path() / ("taletap-render-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    AppConfig c;
    c.dataDir = dir;
    c.logToStderr = false;
    c.logToFile = false;
    app = std::make_unique<App>(c);
    display = &app->AddModule<Display>(DisplayOptions{.headless = true, .width = kWidth, .height = kHeight});
    display->drawFrames = false;
    app->AddModule<UISystem>(*app);
    SetUIFonts(&display->fonts());
  }
  ~BenchGame() {
    // The fonts belong to the display, which goes with the app, so the UI has to let go of them
    // first.
    SetUIFonts(nullptr);
    app.reset();
    std::error_code ec;
    // The error code form does not throw, which matters in a destructor; a folder that can't be
    // removed is left behind.
    std::filesystem::remove_all(dir, ec);
  }
  bool ok() const { return display && display->ok(); }

  // Steps one frame without drawing it (untimed), then draws it as the display would (timed).
  template <class Loop>
  void Run(benchmark::State& state, Loop& loop) {
    // The drawing time is summed apart from the library's own timing, since pausing and resuming
    // on each frame has a cost that would show in a short frame.
    int64_t frames = 0, redrawn = 0;
    double drawing = 0;
    for (auto _ : loop) {
      state.PauseTiming();
      app->Step();
      state.ResumeTiming();
      auto t0 = BenchClock::now();
      // Drawing and presenting are called by hand, because drawFrames is off and Step has drawn
      // nothing.
      display->renderSystem()->DrawFrame(*app);
      display->renderer()->Present();
      drawing += Since(t0);
      redrawn += display->renderSystem()->lastStats().redrawnPixels;
      ++frames;
    }
    ReportQuads(state, drawing, frames);
    // The mean share of the screen redrawn per frame: 129,600 pixels a frame gives 0.25, and a
    // full redraw gives 1.
    if (frames > 0) state.counters["redrawn"] = static_cast<double>(redrawn) / static_cast<double>(frames * kWidth * kHeight);
  }

  std::filesystem::path dir;
  std::unique_ptr<App> app;
  Display* display = nullptr;
};

// The widget gallery through its whole script: every frame drawn in full.
void GalleryRender(benchmark::State& state, bool direct, bool changedOnly = false) {
  // The two switches are independent: direct picks our rasteriser or SDL, changedOnly picks
  // partial or full redraw. They are set before the scene loads, so they hold from its first
  // frame.
  BenchGame g;
  if (!g.ok()) {
    state.SkipWithError("no headless display");
    return;
  }
  g.display->renderer()->directRaster = direct;
  g.display->renderSystem()->redrawChangedOnly = changedOnly;
  g.app->scenes().AddToBuildList("Gallery", [](tt::Scene&) { BuildGallery(); });
  // The scene was appended to the build list just above, so its index is the count less one.
  g.app->scenes().LoadScene(g.app->scenes().buildListCount() - 1);
  g.app->Step();
  g.Run(state, state);
  state.SetLabel(changedOnly ? "gallery script, what changed" : direct ? "gallery script, full redraw" : "gallery script, full redraw, all through SDL");
}
void BM_GalleryRender(benchmark::State& state) { GalleryRender(state, true); }
void BM_GalleryRenderSdl(benchmark::State& state) { GalleryRender(state, false); }
// The same frames drawn over the last one: only what changed is drawn again.
void BM_GalleryFrameDirty(benchmark::State& state) { GalleryRender(state, true, true); }
// The iteration count is fixed, not left to the library, so that all three variants step through
// the same frames of the script and their means can be compared.
BENCHMARK(BM_GalleryRender)->Unit(benchmark::kMillisecond)->Iterations(GalleryDirector::kRound * 60);
BENCHMARK(BM_GalleryRenderSdl)->Unit(benchmark::kMillisecond)->Iterations(GalleryDirector::kRound * 60);
BENCHMARK(BM_GalleryFrameDirty)->Unit(benchmark::kMillisecond)->Iterations(GalleryDirector::kRound * 60);

// A story level (its backdrop, characters and props) playing its first animation.
void LevelRender(benchmark::State& state, bool direct, bool changedOnly = false) {
  BenchGame g;
  if (!g.ok()) {
    state.SkipWithError("no headless display");
    return;
  }
  g.display->renderer()->directRaster = direct;
  g.display->renderSystem()->redrawChangedOnly = changedOnly;
  RegisterLevelComponents();
  // An empty scene is enough: the viewer is built into it after the first step.
  g.app->scenes().AddToBuildList("Viewer", [](tt::Scene&) {});
  g.app->scenes().LoadScene(g.app->scenes().buildListCount() - 1);
  g.app->Step();
  std::string error;
  SkeletonViewer* viewer = BuildSkeletonViewer(*g.app, "levels/story/level_3", &error);
  if (!viewer) {
    // A level that can't be built ends the benchmark with the builder's own message, so missing
    // content shows as an error and not as a fast result.
    state.SkipWithError(("level not built: " + error).c_str());
    return;
  }
  viewer->Play(0);
  g.Run(state, state);
  state.SetLabel(changedOnly ? "levels/story/level_3, what changed" : direct ? "levels/story/level_3, full redraw" : "levels/story/level_3, full redraw, all through SDL");
}
void BM_LevelRender(benchmark::State& state) { LevelRender(state, true); }
void BM_LevelRenderSdl(benchmark::State& state) { LevelRender(state, false); }
void BM_LevelFrameDirty(benchmark::State& state) { LevelRender(state, true, true); }
// As with the gallery, a fixed count gives the three variants the same 300 frames of the
// animation.
BENCHMARK(BM_LevelRender)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_LevelRenderSdl)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_LevelFrameDirty)->Unit(benchmark::kMillisecond)->Iterations(300);

// --- synthetic scene and scaling curves

Color ShapeColor(int i) { return Color{(i % 7) / 7.f, (i % 5) / 5.f, (i % 3) / 3.f, i % 4 == 0 ? 0.6f : 1.f}; }

// One shape of each kind in turn, `size` px across, spread over the screen.
void DrawShapes(ShapeBatch& b, int count, float size = 60) {
  for (int i = 0; i < count; ++i) {
    float f = static_cast<float>(i);
    // Positions depend on the index alone, so each frame and each run draws the same picture.
    // Shape 10 lands at x = 530 % 480 = 50 and y = 970 % 900 = 70. Shapes near the right edge can
    // reach past the screen.
    float x = static_cast<float>((i * 53) % 480), y = static_cast<float>((i * 97) % 900);
    Color c = ShapeColor(i);
    // The sizes below are written for 60 px; a size of 120 gives k = 2, and the rectangle grows
    // from 60 × 40 to 120 × 80.
    float k = size / 60.f;
    switch (i % 6) {
      case 0: b.FillRect({x, y, 60 * k, 40 * k}, c); break;
      case 1: b.FillRoundedRect({x, y, 80 * k, 50 * k}, 14 * k, c); break;
      case 2: b.FillEllipse({x + 30 * k, y + 30 * k}, {30 * k, 22 * k}, c); break;
      case 3: {
        const Vec2 star[] = {{0, -30}, {8, -10}, {30, -8}, {12, 6}, {18, 28}, {0, 16}, {-18, 28}, {-12, 6}, {-30, -8}, {-8, -10}};
        // The star's points lie around the origin, so it is scaled and turned about its own centre
        // before it moves to its place.
        b.FillPolygon(star, c, Affine2D::Translate(x + 30 * k, y + 30 * k) * Affine2D::Rotate(f * 7) * Affine2D::Scale(k, k));
        break;
      }
      // The stroke stays 3 px wide at every size, so this shape's painted area grows with its edge
      // length and not with its surface.
      case 4: b.StrokeRoundedRect({x, y, 70 * k, 45 * k}, 12 * k, 3, c); break;
      case 5: b.FillRoundedRect({x, y, 90 * k, 36 * k}, 18 * k, Gradient::Linear({0, y}, {0, y + 36 * k}, c, Color::White())); break;
    }
  }
}

void DrawTexts(Scene& s, ShapeBatch& b, int lines) {
  TextSettings ts;
  ts.fontSize = 22;
  ts.color = Color{0.1f, 0.1f, 0.2f, 1};
  for (int i = 0; i < lines; ++i) {
    std::string line = "Level " + std::to_string(i + 1) + " <color=#D08000FF>+" + std::to_string(50 * i) + "</color> coins";
    // Rows are 30 px apart: the thirtieth starts at 890 and ends at 920, still on the screen.
    s.text.DrawText(b, line, ts, {20, 20.f + i * 30.f, 500, 30});
  }
}

void BM_HeadlessFrame(benchmark::State& state) {
  Scene& s = Shared();
  int64_t frames = 0;
  auto t0 = BenchClock::now();
  for (auto _ : state) {
    s.renderer->Clear(Color{0.95f, 0.92f, 0.85f, 1});
    {
      // The batch lives only in this block and is gone before Present is called.
      // BM_TextCachedLines keeps its batch alive past Present and so calls Flush itself.
      ShapeBatch b(*s.renderer);
      DrawShapes(b, 200);
      DrawTexts(s, b, 30);
    }
    s.renderer->Present();
    s.text.EndFrame();
    ++frames;
  }
  ReportQuads(state, Since(t0), frames);
  state.SetLabel("540x960, 200 shapes, 30 text lines");
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond);

// Cost against the number of shapes (60 px each): the slope is the fixed cost of a shape.
// Second argument 0: everything through SDL, as before the direct rasteriser.
void BM_ShapeCount(benchmark::State& state) {
  Scene& s = Shared();
  const int count = static_cast<int>(state.range(0));
  s.renderer->directRaster = state.range(1) != 0;
  int64_t frames = 0;
  auto t0 = BenchClock::now();
  for (auto _ : state) {
    s.renderer->Clear(Color::White());
    {
      ShapeBatch b(*s.renderer);
      DrawShapes(b, count);
    }
    s.renderer->Present();
    ++frames;
  }
  ReportQuads(state, Since(t0), frames);
  // Later benchmarks use the same renderer and expect the direct path.
  s.renderer->directRaster = true;
}
// Twelve runs, each count with both paths. A count of 0 leaves only Clear and Present, the base
// cost to subtract from the others.
BENCHMARK(BM_ShapeCount)->Unit(benchmark::kMillisecond)->ArgsProduct({{0, 25, 50, 100, 200, 400}, {1, 0}});

// Cost against the size of 60 shapes: the slope is the cost of a pixel.
void BM_ShapeSize(benchmark::State& state) {
  Scene& s = Shared();
  const float size = static_cast<float>(state.range(0));
  s.renderer->directRaster = state.range(1) != 0;
  int64_t frames = 0;
  auto t0 = BenchClock::now();
  for (auto _ : state) {
    s.renderer->Clear(Color::White());
    {
      ShapeBatch b(*s.renderer);
      // Sixty shapes are ten of each of the six kinds. Area grows with the square of the size, so
      // a step from 60 to 120 px means about four times the pixels before clipping.
      DrawShapes(b, 60, size);
    }
    s.renderer->Present();
    ++frames;
  }
  ReportQuads(state, Since(t0), frames);
  s.renderer->directRaster = true;
}
BENCHMARK(BM_ShapeSize)->Unit(benchmark::kMillisecond)->ArgsProduct({{8, 30, 60, 120, 240}, {1, 0}});

// --- the same solid shapes through our rasteriser and through pixman (antialiased triangles into
// a coverage mask, composited over), at equal pixels.

struct SolidShape {
  std::vector<Vec2> outline;  // pixels
  Color color;
};

const std::vector<SolidShape>& SolidShapes() {
  // Built once and kept, so both rasterisers get identical outlines and neither pays for making
  // paths on each frame.
  static const std::vector<SolidShape> shapes = [] {
    std::vector<SolidShape> out;
    for (int i = 0; i < 200; ++i) {
      // The fractions put straight edges between pixel borders, so antialiasing has partly covered
      // pixels to work out.
      float x = static_cast<float>((i * 53) % 480) + 0.3f, y = static_cast<float>((i * 97) % 900) + 0.6f;
      Color c = ShapeColor(i);
      if (i % 2 == 0) out.push_back({ShapeBatch::RoundedRectPath({x, y, 80, 50}, 14, 1), c});
      else out.push_back({ShapeBatch::EllipsePath({x + 30, y + 30}, {30, 22}, 1), c});
    }
    return out;
  }();
  return shapes;
}

void BM_SolidShapesOwn(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    s.renderer->Clear(Color::White());
    {
      ShapeBatch b(*s.renderer);
      for (const SolidShape& shape : SolidShapes()) b.FillPolygon(shape.outline, shape.color);
    }
    s.renderer->Present();
  }
  state.SetLabel("200 solid shapes, 1-px feather");
}
BENCHMARK(BM_SolidShapesOwn)->Unit(benchmark::kMillisecond);

#ifdef TALETAP_HAVE_PIXMAN
void BM_SolidShapesPixman(benchmark::State& state) {
  Scene& s = Shared();
  SDL_Surface* surface = s.renderer->surface();
  // The image wraps the surface's own memory without a copy, so pixman paints straight into what
  // the renderer presents. This relies on 32-bit pixels in the same channel order, and the surface
  // must outlive the image.
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, surface->w, surface->h,
                                                 static_cast<uint32_t*>(surface->pixels), surface->pitch);
  auto fx = [](float v) { return pixman_double_to_fixed(v); };
  std::vector<pixman_triangle_t> tris;
  for (auto _ : state) {
    s.renderer->Clear(Color::White());
    // SDL commands still queued have to reach the surface before pixman writes to it, or they
    // would be carried out later over its shapes.
    SDL_RenderFlush(s.renderer->sdl());
    for (const SolidShape& shape : SolidShapes()) {
      tris.clear();
      const auto& p = shape.outline;
      // A fan from point 0: four points give the triangles 0-1-2 and 0-2-3. This is right for
      // convex outlines, which rounded rectangles and ellipses are.
      for (size_t k = 1; k + 1 < p.size(); ++k) {
        tris.push_back({{fx(p[0].x), fx(p[0].y)}, {fx(p[k].x), fx(p[k].y)}, {fx(p[k + 1].x), fx(p[k + 1].y)}});
      }
      // Pixman expects colours multiplied by their alpha, in 16 bits: red 1 at alpha 0.6 becomes
      // 39,321. The alpha itself is not multiplied again.
      auto q = [&](float v) { return static_cast<uint16_t>(std::lround(v * shape.color.a * 65535.f)); };
      pixman_color_t c{q(shape.color.r), q(shape.color.g), q(shape.color.b),
                       static_cast<uint16_t>(std::lround(shape.color.a * 65535.f))};
      pixman_image_t* src = pixman_image_create_solid_fill(&c);
      pixman_composite_triangles(PIXMAN_OP_OVER, src, dst, PIXMAN_a8, 0, 0, 0, 0, static_cast<int>(tris.size()),
                                 tris.data());
      // Drops the only reference to this shape's colour; otherwise 200 images would pile up on
      // each iteration.
      pixman_image_unref(src);
    }
    s.renderer->Present();
  }
  pixman_image_unref(dst);
  state.SetLabel("200 solid shapes, pixman's antialiased triangles");
}
BENCHMARK(BM_SolidShapesPixman)->Unit(benchmark::kMillisecond);

void BM_FullScreenFillPixman(benchmark::State& state) {
  Scene& s = Shared();
  SDL_Surface* surface = s.renderer->surface();
  for (auto _ : state) {
    // The stride is counted in 32-bit words while SDL's pitch is in bytes, hence the division by
    // 4.
    pixman_fill(static_cast<uint32_t*>(surface->pixels), surface->pitch / 4, 32, 0, 0, surface->w, surface->h, 0xFF2850A0u);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullScreenFillPixman)->Unit(benchmark::kMillisecond);
#endif

// One opaque full-screen quad through our own rasteriser, against the yardstick's SDL path.
void BM_FullScreenQuadOwn(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    ShapeBatch b(*s.renderer);
    // The edges lie exactly on pixel borders, so there is nothing to smooth. The colour is close
    // to the yardstick's: 0.16 × 255 is about 41, against 40.
    b.SetAntialias(false);
    b.FillRect({0, 0, kWidth, kHeight}, Color{0.16f, 0.35f, 0.63f, 1});
  }
}
BENCHMARK(BM_FullScreenQuadOwn)->Unit(benchmark::kMillisecond);

void BM_TextCachedLines(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    s.renderer->Clear(Color::White());
    ShapeBatch b(*s.renderer);
    DrawTexts(s, b, 30);
    // The batch is still alive at Present, so the text has to be sent to the renderer by hand
    // first.
    b.Flush();
    s.renderer->Present();
    s.text.EndFrame();
  }
}
BENCHMARK(BM_TextCachedLines)->Unit(benchmark::kMillisecond);

void BM_TextLayoutUncached(benchmark::State& state) {
  Scene& s = Shared();
  TextSettings ts;
  ts.fontSize = 22;
  ts.bestFit = true;
  ts.minSize = 10;
  ts.maxSize = 40;
  for (auto _ : state) {
    // Calls the layout directly with the fonts, without the TextRenderer, so the wrapping and the
    // search for a size between 10 and 40 are part of each iteration.
    auto layout = LayoutText(s.fonts, "A sentence long enough to wrap over a few lines in the box", ts, {300, 90});
    benchmark::DoNotOptimize(layout);
  }
}
BENCHMARK(BM_TextLayoutUncached)->Unit(benchmark::kMicrosecond);

void BM_ReadPixels(benchmark::State& state) {
  Scene& s = Shared();
  // Nothing is drawn here: it reads whatever picture the shared renderer was left with, as the
  // cost depends on the size.
  for (auto _ : state) benchmark::DoNotOptimize(s.renderer->ReadPixels());
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
