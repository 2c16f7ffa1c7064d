// Per-frame cost of a level-sized skeleton: 60 bones and slots, every bone keyed with bezier
// curves. "Update" is advancing the state and posing; the draw-list cases add the world-space
// geometry; the headless case draws it all through the shape batch into a 540 x 960 surface.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/render/renderer.h"
#include "engine/render/shape_batch.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"
#include "engine/skeleton/skeleton_renderer.h"

namespace tt {
namespace {

// The root counts towards this number, so the loop below makes 59 bones, b1 to b59, and as many
// slots. The sixth limb therefore ends at its ninth bone.
constexpr int kBones = 60;

// Six limbs of ten bones off the root, one slot per bone, shapes of every vector kind.
std::string LevelJson() {
  // Only the root is written without a leading comma; later bones bring their own. Bones are
  // appended in index order, so a parent is listed before its children.
  std::string bones = R"({"name": "root"})";
  std::string slots, atts, timelines, slotTimelines;
  const char* kinds[] = {"rect", "roundrect", "ellipse", "polygon", "path"};
  for (int i = 1; i < kBones; ++i) {
    // Splits the index into limb and place along it. i = 11 gives limb 1, link 0: a child of the
    // root at y 100, turned 60 degrees. i = 12 gives link 1: a child of b11, 40 along x and turned
    // 5.
    int limb = (i - 1) / 10, link = (i - 1) % 10;
    std::string name = "b" + std::to_string(i);
    std::string parent = link == 0 ? "root" : "b" + std::to_string(i - 1);
    char buf[512];
    std::snprintf(buf, sizeof buf, R"(, {"name": "%s", "parent": "%s", "x": %d, "y": %d, "rotation": %d})", name.c_str(),
                  parent.c_str(), link == 0 ? 0 : 40, link == 0 ? 100 * limb : 0, link == 0 ? 60 * limb : 5);
    bones += buf;
    slots += std::string(slots.empty() ? "" : ", ") + R"({"name": ")" + name + R"(", "bone": ")" + name +
             R"(", "attachment": "a"})";
    // The kinds rotate with the index: b1 is a roundrect, b4 a path, b5 a rect.
    std::string kind = kinds[i % 5];
    std::string shape;
    if (kind == "polygon") shape = R"("points": [0, -8, 30, -10, 40, 0, 30, 10, 0, 8, 10, 0])";
    else if (kind == "path") shape = R"("d": "M 0 -8 C 10 -20 30 -20 40 0 C 30 20 10 20 0 8 Z")";
    else shape = R"("x": 20, "width": 40, "height": 16, "radius": 6)";
    // Rect and ellipse also fall into the last branch above, so their shape is replaced here by
    // one without a radius; only roundrect keeps it.
    if (kind != "roundrect" && kind != "polygon" && kind != "path") shape = R"("x": 20, "width": 40, "height": 16)";
    atts += std::string(atts.empty() ? "" : ", ") + "\"" + name + R"(": {"a": {"type": ")" + kind + "\", " + shape +
            R"(, "fill": "#c08040", "stroke": "#402010", "strokeWidth": 2}})";
    // The angles vary by bone so that the curves differ: b23 swings to 13 and then to -13 degrees.
    // The first and last keys of each timeline are equal, so the three-second loop closes without
    // a jump. buf must hold the whole entry, because snprintf cuts off what does not fit and the
    // JSON would break.
    std::snprintf(buf, sizeof buf,
                  R"("%s": {"rotate": [[0, 0, "easeInOut"], [0.5, %d, [0.3, 0, 0.2, 1]], [1.5, -%d, "ease"], [3, 0]],)"
                  R"( "translate": [[0, 0, 0], [1.5, 4, 2, "easeOut"], [3, 0, 0]], "scale": [[0, 1, 1], [1.5, 1.1, 0.9], [3, 1, 1]]})",
                  name.c_str(), 10 + i % 20, 5 + i % 15);
    timelines += std::string(timelines.empty() ? "" : ", ") + buf;
    // Slots b4, b8 and so on up to b56 get a colour timeline, 14 in all.
    if (i % 4 == 0)
      slotTimelines += std::string(slotTimelines.empty() ? "" : ", ") + "\"" + name +
                       R"(": {"color": [[0, "#ffffff"], [1.5, "#ffd0d0", "easeInOut"], [3, "#ffffff"]]})";
  }
  return R"({"skeleton": {"name": "bench_level"}, "bones": [)" + bones + R"(], "slots": [)" + slots +
         R"(], "attachments": {)" + atts + R"(}, "animations": {"prologue_idle_0": {"bones": {)" + timelines +
         R"(}, "slots": {)" + slotTimelines + R"(}, "events": [{"time": 1, "name": "beat"}]}}})";
}

// Members are built in declaration order, so data has to stay first: the skeleton and the state
// are both constructed from it. Parsing happens here, outside the timed loops.
struct Rig {
  std::shared_ptr<SkeletonData> data = SkeletonJson::ReadString(LevelJson(), "bench_level.json");
  Skeleton skeleton{data};
  AnimationState state{data};
  // Looping keeps the animation running however many iterations the benchmark picks.
  Rig() { state.SetAnimation(0, "prologue_idle_0", true); }
  // One frame, in a fixed order: the reset comes before Apply, or it would wipe the new pose, and
  // the world transforms come last because they follow from the local ones. At 1/60 s a step, the
  // three-second animation repeats about every 180 frames.
  void Frame() {
    state.Update(1.f / 60.f);
    skeleton.SetToSetupPose();
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform(Affine2::TRS(0, -400, 0, 1, 1));
  }
};

// The text is built once, ahead of the loop, so only reading it is timed.
void BM_SkeletonLoad(benchmark::State& st) {
  std::string json = LevelJson();
  for (auto _ : st) benchmark::DoNotOptimize(SkeletonJson::ReadString(json, "bench_level.json"));
}
BENCHMARK(BM_SkeletonLoad)->Unit(benchmark::kMicrosecond);

void BM_SkeletonUpdate(benchmark::State& st) {
  Rig rig;
  for (auto _ : st) {
    rig.Frame();
    // Using the last bone's world transform keeps the compiler from discarding the work.
    benchmark::DoNotOptimize(rig.skeleton.bones().back().world);
  }
}
BENCHMARK(BM_SkeletonUpdate)->Unit(benchmark::kMicrosecond);

// Update plus the draw list with world-space triangles for every attachment.
void BM_SkeletonUpdateAndDrawList(benchmark::State& st) {
  Rig rig;
  // One list serves the whole run, cleared and refilled for each frame.
  SkeletonDrawList list;
  for (auto _ : st) {
    rig.Frame();
    list.Clear();
    rig.skeleton.BuildDrawList(&list);
    benchmark::DoNotOptimize(list.positions.data());
  }
  // Both counters describe the last frame's list, not a sum or an average.
  st.counters["vertices"] = static_cast<double>(list.positions.size());
  st.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_SkeletonUpdateAndDrawList)->Unit(benchmark::kMicrosecond);

// Update plus drawing through the shape batch on the headless software renderer.
void BM_SkeletonUpdateAndDrawHeadless(benchmark::State& st) {
  std::string err;
  auto renderer = Renderer::Create({540, 960, true}, &err);
  if (!renderer) {
    st.SkipWithError(err.c_str());
    return;
  }
  Rig rig;
  Camera2D camera;
  // Half the viewport's 960 pixel height.
  camera.orthographicSize = 480;
  camera.viewport = {0, 0, 540, 960};
  SkeletonDrawList list;
  // Kept outside the loop because each frame's batch is gone by the time the counter is reported.
  int calls = 0;
  for (auto _ : st) {
    rig.Frame();
    list.Clear();
    rig.skeleton.BuildDrawList(&list, false);
    renderer->Clear(Color::White());
    ShapeBatch batch(*renderer);
    SkeletonDrawContext ctx;
    ctx.batch = &batch;
    ctx.worldToPixel = camera.WorldToPixelMatrix();
    DrawSkeleton(list, ctx);
    batch.Flush();
    // Read after the flush, while the batch still exists.
    calls = batch.drawCalls();
  }
  st.counters["drawCalls"] = calls;
}
BENCHMARK(BM_SkeletonUpdateAndDrawHeadless)->Unit(benchmark::kMicrosecond);

// The floor under the case above: clearing and presenting the same surface with nothing drawn.
void BM_HeadlessFrameBaseline(benchmark::State& st) {
  auto renderer = Renderer::Create({540, 960, true});
  if (!renderer) {
    st.SkipWithError("no headless renderer");
    return;
  }
  for (auto _ : st) {
    renderer->Clear(Color::White());
    // An empty batch is still made and flushed, so that this fixed cost is part of the floor too.
    ShapeBatch batch(*renderer);
    batch.Flush();
  }
}
BENCHMARK(BM_HeadlessFrameBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
