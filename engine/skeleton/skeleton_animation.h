#pragma once
// The component that plays a skeleton on a game object. It owns one Skeleton and one
// AnimationState for its skeleton data, advances them by the game clock in Update (so a time
// scale of 0 freezes it, and completion handlers run on the main thread there), poses the
// skeleton and places it in the world at the object's transform.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/skeleton/affine2.h"
#include "engine/skeleton/animation_state.h"
#include "engine/skeleton/skeleton.h"

namespace tt {

class SkeletonAnimation : public Component {
 public:
  SkeletonAnimation() = default;
  explicit SkeletonAnimation(std::shared_ptr<const tt::SkeletonData> data);
  // A copy shares the data and starts from the setup pose with the same starting animation.
  SkeletonAnimation(const SkeletonAnimation& other);
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

  // Played on track 0 from Start (or when new data arrives after it), unless something already
  // plays there. Empty: none.
  std::string startingAnimation;
  bool startingLoop = false;
  // Multiplies the game clock for this skeleton only.
  float timeScale = 1;

  // Replaces the skeleton data; the skeleton and state are built anew for it.
  void SetSkeletonData(std::shared_ptr<const tt::SkeletonData> data);
  // Loads a skeleton file; on failure logs the loader's message and keeps what it had.
  bool LoadSkeletonFile(const std::string& path);

  // Null until skeleton data is set. The state stays the same object for as long as the data does.
  tt::AnimationState* AnimationState() const { return _state.get(); }
  tt::Skeleton* Skeleton() const { return _skeleton.get(); }
  const tt::SkeletonData* SkeletonData() const { return _data.get(); }
  const std::shared_ptr<const tt::SkeletonData>& skeletonDataPtr() const { return _data; }

  // Skeleton space to world, from the object's transform (x/y plane).
  Affine2 SkeletonToWorld() const;
  // Re-poses world transforms from the object's current transform (after moving it mid-frame).
  void UpdateWorldTransform();
  // Hit tests in world space against what a slot shows now.
  bool HitTest(std::string_view slot, Vec2 worldPoint) const;
  // The front-most slot under a world point, or null.
  const Slot* SlotAt(Vec2 worldPoint) const;

  // Advances by delta game seconds and poses; Update calls it with the frame's delta.
  void Step(float delta);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Build();
  void PlayStartingAnimation();

  std::shared_ptr<const tt::SkeletonData> _data;
  std::unique_ptr<tt::Skeleton> _skeleton;
  std::unique_ptr<tt::AnimationState> _state;
  // New data set by a handler while the state updates waits until the update is over.
  bool _stepping = false;
  bool _rebuildPending = false;
  bool _startDone = false;
};

// Keeps its object on a bone of a skeleton: colliders, particles or props placed on the object
// follow the bone. Runs in LateUpdate, after the skeleton has been posed.
class BoneFollower : public Component {
 public:
  BoneFollower() = default;
  BoneFollower(SkeletonAnimation* skeleton, std::string bone) : skeletonAnimation(skeleton), boneName(std::move(bone)) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

  WeakRef<SkeletonAnimation> skeletonAnimation;
  std::string boneName;
  bool followPosition = true;
  bool followRotation = true;
  // Off by default: a collider usually keeps its own size.
  bool followScale = false;

  // Copies the bone's pose onto the object now. False when the skeleton or bone is missing.
  bool Follow();

 protected:
  void LateUpdate() override { Follow(); }

 private:
  std::string _warnedFor;  // the bone name already reported missing
};

}  // namespace tt
