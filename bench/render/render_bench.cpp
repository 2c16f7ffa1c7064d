// Cost of one headless frame at the game's window size: ~200 vector shapes of every kind and ~30
// lines of text, drawn by the software renderer. Also the pieces on their own.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/font_library.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_batch.h"
#include "engine/render/text_renderer.h"

namespace tt {
namespace {

struct Scene {
  std::unique_ptr<Renderer> renderer = Renderer::Create({540, 960, true});
  FontLibrary fonts;
  TextRenderer text{*renderer, fonts};
};

Scene& Shared() {
  static Scene s;
  return s;
}

void DrawShapes(ShapeBatch& b, int count) {
  for (int i = 0; i < count; ++i) {
    float f = static_cast<float>(i);
    float x = static_cast<float>((i * 53) % 480), y = static_cast<float>((i * 97) % 900);
    Color c{(i % 7) / 7.f, (i % 5) / 5.f, (i % 3) / 3.f, i % 4 == 0 ? 0.6f : 1.f};
    switch (i % 6) {
      case 0: b.FillRect({x, y, 60, 40}, c); break;
      case 1: b.FillRoundedRect({x, y, 80, 50}, 14, c); break;
      case 2: b.FillEllipse({x + 30, y + 30}, {30, 22}, c); break;
      case 3: {
        const Vec2 star[] = {{0, -30}, {8, -10}, {30, -8}, {12, 6}, {18, 28}, {0, 16}, {-18, 28}, {-12, 6}, {-30, -8}, {-8, -10}};
        b.FillPolygon(star, c, Affine2D::Translate(x + 30, y + 30) * Affine2D::Rotate(f * 7));
        break;
      }
      case 4: b.StrokeRoundedRect({x, y, 70, 45}, 12, 3, c); break;
      case 5: b.FillRoundedRect({x, y, 90, 36}, 18, Gradient::Linear({0, y}, {0, y + 36}, c, Color::White())); break;
    }
  }
}

void DrawTexts(Scene& s, ShapeBatch& b, int lines) {
  TextSettings ts;
  ts.fontSize = 22;
  ts.color = Color{0.1f, 0.1f, 0.2f, 1};
  for (int i = 0; i < lines; ++i) {
    std::string line = "Level " + std::to_string(i + 1) + " <color=#D08000FF>+" + std::to_string(50 * i) + "</color> coins";
    s.text.DrawText(b, line, ts, {20, 20.f + i * 30.f, 500, 30});
  }
}

void BM_HeadlessFrame(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    s.renderer->Clear(Color{0.95f, 0.92f, 0.85f, 1});
    {
      ShapeBatch b(*s.renderer);
      DrawShapes(b, 200);
      DrawTexts(s, b, 30);
    }
    s.renderer->Present();
    s.text.EndFrame();
  }
  state.SetLabel("540x960, 200 shapes, 30 text lines");
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ShapesOnly(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    s.renderer->Clear(Color::White());
    ShapeBatch b(*s.renderer);
    DrawShapes(b, 200);
    b.Flush();
    s.renderer->Present();
  }
}
BENCHMARK(BM_ShapesOnly)->Unit(benchmark::kMillisecond);

void BM_TextCachedLines(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) {
    s.renderer->Clear(Color::White());
    ShapeBatch b(*s.renderer);
    DrawTexts(s, b, 30);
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
    auto layout = LayoutText(s.fonts, "A sentence long enough to wrap over a few lines in the box", ts, {300, 90});
    benchmark::DoNotOptimize(layout);
  }
}
BENCHMARK(BM_TextLayoutUncached)->Unit(benchmark::kMicrosecond);

void BM_ReadPixels(benchmark::State& state) {
  Scene& s = Shared();
  for (auto _ : state) benchmark::DoNotOptimize(s.renderer->ReadPixels());
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
