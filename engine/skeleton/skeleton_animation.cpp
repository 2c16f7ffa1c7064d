/*
 * Drives a skeleton from a game object. A step advances the animation state by the scaled clock,
 * resets the skeleton to its setup pose, applies the state on top and then places the bones with
 * the object's matrix. The skeleton and the state are dropped and rebuilt as a pair when the data
 * changes, and a change made while the state is advancing waits until that call has returned. The
 * follower copies a bone's world transform to its own object, so it needs the step to have run
 * first.
 */
#include "engine/skeleton/skeleton_animation.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/skeleton/skeleton_json.h"

namespace tt {

namespace {
// The 2x2 part goes in row by row, then the translation; the matrix's z terms are dropped.
Affine2 FromMatrix(const Mat4& m) {
  // Column-major: x' = m0 x + m4 y + m12, y' = m1 x + m5 y + m13.
  return {m.m[0], m.m[4], m.m[1], m.m[5], m.m[12], m.m[13]};
}
}  // namespace

SkeletonAnimation::SkeletonAnimation(std::shared_ptr<const tt::SkeletonData> data) { SetSkeletonData(std::move(data)); }

// _startDone is not copied, so the copy plays its starting animation only once its own Start has
// run.
SkeletonAnimation::SkeletonAnimation(const SkeletonAnimation& other)
    : Component(other),
      startingAnimation(other.startingAnimation),
      startingLoop(other.startingLoop),
      timeScale(other.timeScale) {
  SetSkeletonData(other._data);
}

void SkeletonAnimation::SetSkeletonData(std::shared_ptr<const tt::SkeletonData> data) {
  _data = std::move(data);
  // Build destroys the state, and during Step that state's Update is still on the call stack. Only
  // _data changes now; Step rebuilds afterwards.
  if (_stepping) {
    _rebuildPending = true;
    return;
  }
  Build();
}

bool SkeletonAnimation::LoadSkeletonFile(const std::string& path) {
  try {
    SetSkeletonData(SkeletonJson::ReadFile(path));
    return true;
  } catch (const SkeletonLoadError& e) {
    Log::Error(std::string("[Skeleton] ") + e.what());
    return false;
  }
}

void SkeletonAnimation::Build() {
  _skeleton.reset();
  _state.reset();
  if (!_data) return;
  _skeleton = std::make_unique<tt::Skeleton>(_data);
  _state = std::make_unique<tt::AnimationState>(_data);
  // Before Start nothing is played here, so the starting fields can still be set after the data.
  if (_startDone) PlayStartingAnimation();
  _state->Apply(*_skeleton);
  UpdateWorldTransform();
}

void SkeletonAnimation::PlayStartingAnimation() {
  if (_state && !startingAnimation.empty() && !_state->GetCurrent(0))
    _state->SetAnimation(0, startingAnimation, startingLoop);
}

void SkeletonAnimation::Start() {
  _startDone = true;
  PlayStartingAnimation();
}

Affine2 SkeletonAnimation::SkeletonToWorld() const {
  Transform* t = gameObject() ? transform() : nullptr;
  return t ? FromMatrix(t->localToWorldMatrix()) : Affine2{};
}

void SkeletonAnimation::UpdateWorldTransform() {
  if (_skeleton) _skeleton->UpdateWorldTransform(SkeletonToWorld());
}

void SkeletonAnimation::Step(float delta) {
  if (!_state) return;
  _stepping = true;
  _state->Update(delta * timeScale);
  _stepping = false;
  if (_rebuildPending) {
    _rebuildPending = false;
    Build();
  }
  // The rebuild may have been for null data, which leaves no state and no skeleton.
  if (!_state) return;
  // Starting from setup keeps the previous frame's pose out of this one.
  _skeleton->SetToSetupPose();
  _state->Apply(*_skeleton);
  UpdateWorldTransform();
}

void SkeletonAnimation::Update() { Step(Time::deltaTime()); }

bool SkeletonAnimation::HitTest(std::string_view slot, Vec2 worldPoint) const {
  return _skeleton && _skeleton->HitTest(slot, worldPoint);
}

const Slot* SkeletonAnimation::SlotAt(Vec2 worldPoint) const {
  return _skeleton ? _skeleton->SlotAt(worldPoint) : nullptr;
}

bool BoneFollower::Follow() {
  SkeletonAnimation* anim = skeletonAnimation.get();
  tt::Skeleton* sk = anim ? anim->Skeleton() : nullptr;
  const Bone* bone = sk ? sk->FindBone(boneName) : nullptr;
  if (!bone) {
    // One report per missing name: changing boneName allows a new one, and a missing skeleton
    // stays silent.
    if (sk && _warnedFor != boneName) {
      _warnedFor = boneName;
      Log::Error("[Skeleton] BoneFollower on " + gameObject()->name() + ": no bone named \"" + boneName + "\"");
    }
    return false;
  }
  Transform* t = transform();
  if (followPosition) {
    Vec3 p = t->position();
    t->SetPosition({bone->world.tx, bone->world.ty, p.z});
  }
  if (followRotation) t->SetRotation(Quat::Euler(0, 0, bone->worldRotation()));
  if (followScale) {
    // World scale arrives through the parent chain, so set the local scale that yields it.
    Vec3 parentScale = t->parent() ? t->parent()->lossyScale() : Vec3::One();
    // A bone scale of 3 under a parent scale of 2 gives a local 1.5. A zero parent scale gives 0
    // instead of dividing by it.
    float sx = parentScale.x != 0 ? bone->world.ScaleX() / parentScale.x : 0;
    float sy = parentScale.y != 0 ? bone->world.ScaleY() / parentScale.y : 0;
    t->SetLocalScale({sx, sy, t->localScale().z});
  }
  return true;
}

}  // namespace tt
