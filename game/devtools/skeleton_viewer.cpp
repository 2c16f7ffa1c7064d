/*
 * Loads one skeleton asset, frames it with a camera, and either plays its animations under
 * keyboard control or saves pictures of them. RunSkeletonViewer prepares the display, UI system
 * and an empty scene, then calls BuildSkeletonViewer, which steps the app until the asset is
 * ready. The resulting component holds the target and its animation names, shared by Play for live
 * viewing and CaptureAnimations for pictures. The scene must be loaded before the viewer is built,
 * since its objects are created there.
 */
#include "game/devtools/skeleton_viewer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include "engine/assets/asset_system.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/screenshot_recorder.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/ui_system.h"

namespace tt {

namespace {

// Loads are parsed on a worker thread, so the wait is in real time, not frames.
constexpr auto kLoadLimit = std::chrono::seconds(10);

// World-space box of what the setup pose draws; false when it draws nothing.
bool SetupBounds(SkeletonAnimation& anim, Vec2& lo, Vec2& hi) {
  // Leaves lo and hi untouched when nothing is drawn, so the caller's default box survives.
  anim.UpdateWorldTransform();
  SkeletonDrawList list;
  anim.Skeleton()->BuildDrawList(&list, true);
  if (list.positions.empty()) return false;
  // Starts with an inverted box, so the first point replaces both corners.
  lo = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  hi = {-lo.x, -lo.y};
  for (const Vec2& p : list.positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return true;
}

}  // namespace

bool SkeletonViewer::Play(int i, bool loop) {
  SkeletonAnimation* anim = target.get();
  if (!anim || !anim->AnimationState() || animationNames.empty()) return false;
  int n = static_cast<int>(animationNames.size());
  // Wraps both ways, as % keeps the sign in C++: with 5 animations, 5 gives 0, and -1 gives -1 + 5
  // = 4. The empty check above also keeps n from being zero.
  current = ((i % n) + n) % n;
  const std::string& name = animationNames[current];
  anim->AnimationState()->SetAnimation(0, name, loop);
  const Animation* a = anim->SkeletonData()->FindAnimation(name);
  char secs[32];
  std::snprintf(secs, sizeof secs, "%.2f", a ? a->duration() : 0.f);
  Log::Info("[Viewer] " + std::to_string(current + 1) + "/" + std::to_string(n) + " \"" + name + "\" (" + secs + " s)");
  return true;
}

// One key acts per frame, the first match in this order.
void SkeletonViewer::Update() {
  if (Input::GetKeyDown(Key::RightArrow) || Input::GetKeyDown(Key::DownArrow)) Play(current + 1);
  else if (Input::GetKeyDown(Key::LeftArrow) || Input::GetKeyDown(Key::UpArrow)) Play(current - 1);
  else if (Input::GetKeyDown(Key::Space)) Play(current);
  else if (Input::GetKeyDown(Key::Escape)) App::Current().Quit(0);
}

SkeletonViewer* BuildSkeletonViewer(App& app, const std::string& key, std::string* error) {
  auto fail = [&](const std::string& why) -> SkeletonViewer* {
    if (error) *error = why;
    return nullptr;
  };
  GameObject* root = GameObject::Create("SkeletonViewer");
  AssetHandle handle = AssetSystem::Current().InstantiateAsync(key, {0, 0, 0}, Quat::Identity(), root->transform());
  const auto until = std::chrono::steady_clock::now() + kLoadLimit;
  // Stepping the app lets the finished load be picked up; the short sleep gives the worker thread
  // time instead of spinning. The message below spells out 10 s, so keep it in step with
  // kLoadLimit.
  while (!handle.isDone() && std::chrono::steady_clock::now() < until) {
    app.Step();
    if (!handle.isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!handle.isDone()) return fail("'" + key + "' did not load within 10 s");
  if (!handle.instance()) return fail(handle.error().empty() ? "'" + key + "' made no object" : handle.error());
  auto* anim = handle.instance()->GetComponentInChildren<SkeletonAnimation>();
  if (!anim || !anim->SkeletonData()) return fail("'" + key + "' has no skeleton");

  auto* viewer = root->AddComponent<SkeletonViewer>();
  viewer->target = anim;
  for (const auto& a : anim->SkeletonData()->animations) viewer->animationNames.push_back(a->name());

  // Frame the setup pose with room around it for limbs and props that move out of it.
  Vec2 lo{-5, -5}, hi{5, 5};
  // The result can be ignored: with nothing drawn, the 10 by 10 default box is framed.
  SetupBounds(*anim, lo, hi);
  // A skeleton that names its artwork size (a level's stage) is framed to it, centred on its
  // origin, so scenery reaching past the stage does not shrink the view; smaller art keeps its box.
  const tt::SkeletonData& data = *anim->SkeletonData();
  if (data.width > 0 && data.height > 0) {
    Affine2 toWorld = anim->SkeletonToWorld();
    Vec2 a = toWorld.Apply({-data.width / 2, -data.height / 2}), b = toWorld.Apply({data.width / 2, data.height / 2});
    // Intersects the stage with the drawn box. Scenery from -12 to 12 on a stage from -5 to 5 is
    // cut to -5 to 5, while art from -2 to 2 stays as it is. The inner min and max order the
    // corners if the transform mirrors them.
    Vec2 slo{std::max(lo.x, std::min(a.x, b.x)), std::max(lo.y, std::min(a.y, b.y))};
    Vec2 shi{std::min(hi.x, std::max(a.x, b.x)), std::min(hi.y, std::max(a.y, b.y))};
    // Without a real overlap the drawn box is kept, as the intersection would be empty or
    // inverted.
    if (slo.x < shi.x && slo.y < shi.y) {
      lo = slo;
      hi = shi;
    }
  }
  GameObject* camObj = GameObject::Create("ViewerCamera", root->transform());
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetBackgroundColor({0.16f, 0.17f, 0.22f, 1});
  camObj->transform()->SetPosition({(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, -10});
  float aspect = cam->aspect() > 0 ? cam->aspect() : 9.f / 16.f;
  // Orthographic size is half the view's height, so the width is converted through the aspect. A
  // box 9 wide and 10 high at 9:16 needs max(5, 4.5 / 0.5625) = 8, or 8.96 with the margin. The
  // floor of 0.01 keeps the size positive for a box without extent.
  float half = std::max((hi.y - lo.y) / 2, (hi.x - lo.x) / 2 / aspect);
  cam->SetOrthographicSize(std::max(half * 1.12f, 0.01f));
  return viewer;
}

// "walk fast" with "first" gives "walk_fast_first.png"; a slash is replaced too, so a name cannot
// point into a subfolder. The cast matters because isalnum is undefined for negative char values.
std::string ViewerPictureName(const std::string& animation, const std::string& which) {
  std::string s = animation;
  for (char& c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_')) c = '_';
  return s + "_" + which + ".png";
}

std::vector<std::filesystem::path> CaptureAnimations(App& app, SkeletonViewer& viewer, const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> written;
  SkeletonAnimation* anim = viewer.target.get();
  if (!anim) return written;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // The clock is held still: each picture is posed at an exact time, not at whatever frame it fell on.
  const float keepScale = anim->timeScale;
  anim->timeScale = 0;
  for (int i = 0; i < static_cast<int>(viewer.animationNames.size()); ++i) {
    const std::string& name = viewer.animationNames[i];
    const Animation* a = anim->SkeletonData()->FindAnimation(name);
    viewer.current = i;
    // Looping is off so that a time equal to the duration shows the last pose, not the first
    // again.
    auto entry = anim->AnimationState()->SetAnimation(0, name, false);
    // A skipped animation leaves the count short, which RunSkeletonViewer turns into exit code 1.
    if (!a || !entry) continue;
    const std::pair<const char*, float> moments[] = {{"first", 0.f}, {"middle", a->duration() / 2}, {"last", a->duration()}};
    for (auto& [which, t] : moments) {
      entry->SetTrackTime(t);
      // Applies the pose at the new track time without advancing it; it has to come before the
      // frame is drawn.
      anim->Step(0);
      app.Step();  // draws the posed frame
      std::filesystem::path file = dir / ViewerPictureName(name, which);
      if (SaveScreenshot(app, file.string())) written.push_back(file);
    }
  }
  anim->timeScale = keepScale;
  Log::Info("[Viewer] " + std::to_string(written.size()) + " pictures in " + dir.string());
  return written;
}

int RunSkeletonViewer(App& app, const SkeletonViewerOptions& options) {
  if (!Display::Find(app)) {
    auto& display = app.AddModule<Display>(DisplayOptions{.headless = options.headless,
                                                         .width = options.width,
                                                         .height = options.height,
                                                         .title = "Tale Tap - " + options.key});
    if (!display.ok()) {
      Log::Error("[Viewer] no display: " + display.error());
      return 1;
    }
  }
  if (!app.GetModule<UISystem>()) app.AddModule<UISystem>(app);  // brings the keyboard with it
  app.scenes().AddToBuildList("Viewer", [](Scene&) {});
  app.scenes().LoadScene(app.scenes().buildListCount() - 1);
  app.Step();

  std::string error;
  SkeletonViewer* viewer = BuildSkeletonViewer(app, options.key, &error);
  if (!viewer) {
    Log::Error("[Viewer] " + error);
    return 1;
  }
  if (viewer->animationNames.empty()) Log::Warning("[Viewer] '" + options.key + "' has no animations");
  if (!options.screenshotDir.empty()) {
    // Three moments per animation. One missing picture makes the exit code 1; a skeleton without
    // animations expects none and gives 0.
    size_t expected = viewer->animationNames.size() * 3;
    return CaptureAnimations(app, *viewer, options.screenshotDir).size() == expected ? 0 : 1;
  }
  viewer->Play(0);
  // A frame count wins over the headless default of 120 frames; otherwise the app runs until it
  // quits, for example by Escape.
  if (options.frames) app.RunFrames(*options.frames);
  else if (options.headless) app.RunFrames(120);
  else return app.Run();
  return app.exitCode();
}

}  // namespace tt
