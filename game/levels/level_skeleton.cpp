/*
 * Wraps skeleton animation calls in null checks, so level code can start, watch and look up
 * animations without testing each pointer first. The entry returned by SetAnimation goes to
 * OnComplete, and the id from there goes to RemoveComplete; a null entry or an id of 0 passes
 * through as a no-op.
 */
#include "game/levels/level_skeleton.h"

namespace tt {

AnimationState* LevelSkeleton::State(const SkeletonAnimation* skeleton) {
  return skeleton ? skeleton->AnimationState() : nullptr;
}

std::shared_ptr<TrackEntry> LevelSkeleton::SetAnimation(const SkeletonAnimation* skeleton, int track,
                                                        std::string_view name, bool loop) {
  AnimationState* state = State(skeleton);
  if (!state) return nullptr;
  return state->SetAnimation(track, name, loop);
}

SubscriptionId LevelSkeleton::OnComplete(const std::shared_ptr<TrackEntry>& entry, const Object* owner,
                                         CompleteHandler handler) {
  if (!entry || !handler) return 0;
  // A looping entry completes every cycle; the handler still runs only for the first one.
  auto fired = std::make_shared<bool>(false);
  // Each copy of this callable must see the same flag, hence the shared pointer. The flag is set
  // before the handler runs, so a completion raised from inside the handler does not run it again.
  // The subscription itself stays until it is removed.
  auto run = [fired, handler = std::move(handler)](TrackEntry& e) {
    if (*fired) return;
    *fired = true;
    handler(e);
  };
  return owner ? entry->Complete.Subscribe(owner, std::move(run)) : entry->Complete.Subscribe(std::move(run));
}

void LevelSkeleton::RemoveComplete(const std::shared_ptr<TrackEntry>& entry, SubscriptionId id) {
  if (entry && id) entry->Complete.Unsubscribe(id);
}

std::shared_ptr<TrackEntry> LevelSkeleton::Current(const SkeletonAnimation* skeleton, int track) {
  AnimationState* state = State(skeleton);
  return state ? state->GetCurrent(track) : nullptr;
}

const Animation* LevelSkeleton::FindAnimation(const SkeletonData* data, std::string_view name) {
  return data ? data->FindAnimation(name) : nullptr;
}

const Animation* LevelSkeleton::FindAnimation(const SkeletonAnimation* skeleton, std::string_view name) {
  return skeleton ? FindAnimation(skeleton->SkeletonData(), name) : nullptr;
}

}  // namespace tt
