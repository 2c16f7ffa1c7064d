#pragma once
// What the level code needs of the skeleton runtime, in one place: the animation state of a
// component, setting an animation on a track, a once-only completion handler, the current entry
// and a lookup that tells whether a skeleton has an animation at all.
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/event.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton_animation.h"

namespace tt {

class LevelSkeleton {
 public:
  using CompleteHandler = std::function<void(TrackEntry&)>;

  // Null when the component is missing or has no skeleton data yet.
  static tt::AnimationState* State(const SkeletonAnimation* skeleton);
  // Starts the animation on the track at once, replacing what plays there; null when the skeleton
  // or the animation is missing (the runtime logs the missing name).
  static std::shared_ptr<TrackEntry> SetAnimation(const SkeletonAnimation* skeleton, int track, std::string_view name,
                                                  bool loop);
  // Calls handler once, the first time entry completes, on the main thread during the skeleton's
  // update; skipped once owner is gone. Null entry: nothing.
  static SubscriptionId OnComplete(const std::shared_ptr<TrackEntry>& entry, const Object* owner, CompleteHandler handler);
  // Removing a handler that was never attached (or already ran) is harmless.
  static void RemoveComplete(const std::shared_ptr<TrackEntry>& entry, SubscriptionId id);
  static std::shared_ptr<TrackEntry> Current(const SkeletonAnimation* skeleton, int track = 0);
  // Null when the skeleton data has no animation of that name (no failure).
  static const Animation* FindAnimation(const SkeletonData* data, std::string_view name);
  static const Animation* FindAnimation(const SkeletonAnimation* skeleton, std::string_view name);
};

}  // namespace tt
