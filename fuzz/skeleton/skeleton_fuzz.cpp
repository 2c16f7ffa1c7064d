// libFuzzer target for skeleton files: any text is a skeleton or a SkeletonLoadError naming the
// file and the element. A skeleton that loads must pose, animate, hit-test and draw without a
// fault, since the game does all of that with whatever the loader accepted.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/skeleton/skeleton.h"
#include "engine/skeleton/skeleton_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::shared_ptr<tt::SkeletonData> skeleton;
  try {
    skeleton = tt::SkeletonJson::ReadString(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.skeleton.json");
  } catch (const tt::SkeletonLoadError& e) {
    if (e.file() != "fuzz.skeleton.json" || e.reason().empty()) std::abort();
    return 0;
  }
  if (!skeleton) std::abort();
  tt::Skeleton pose(skeleton);
  pose.SetToSetupPose();
  pose.UpdateWorldTransform();
  tt::SkeletonDrawList list;
  pose.BuildDrawList(&list);
  for (const auto& skin : skeleton->skins) pose.SetSkin(skin->name());
  for (const auto& animation : skeleton->animations) {
    const float d = animation->duration();
    for (float t : {0.f, d * 0.37f, d, d + 1.f, -1.f}) {
      for (bool loop : {false, true}) {
        animation->Apply(pose, t, loop);
        pose.UpdateWorldTransform();
      }
    }
    list.Clear();
    pose.BuildDrawList(&list);
    for (const auto& c : list.commands)
      if (c.firstIndex + c.indexCount > list.indices.size()) std::abort();
    for (uint32_t i : list.indices)
      if (i >= list.positions.size()) std::abort();
  }
  (void)pose.SlotAt({0, 0});
  return 0;
}
