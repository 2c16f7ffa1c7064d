#pragma once
// A drag level's animation and ending: the prologue, the idle loop while the player may drag, and
// the win that ends the level through the same pass-and-complete flow as a story level. A drag
// level cannot be lost. DOPDragLevel adds the touch.
//
// Missing animations are reported and treated as played, so broken content still ends.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace tt {

class SkeletonAnimation;
class TrackEntry;
class Transform;

class DOPLevelBase : public Component {
 public:
  WeakRef<SkeletonAnimation> skeleton;  // the level object's own skeleton when not set
  std::vector<WeakRef<Transform>> points;
  // Child names of the points, resolved when the level starts.
  std::vector<std::string> pointNames;

  bool isReadyToInteract = false;  // touches count only while set
  bool tempCheck = false;          // the prologue's completion was handled
  bool isLevelPassed = false;      // the win's idle has looped once

  static constexpr const char* kPrologue = "prologue_0";
  static constexpr const char* kPrologueIdle = "prologue_idle_0";
  static constexpr const char* kWin = "dap an_0";
  static constexpr const char* kWinIdle = "dap an_idle_0";
  static constexpr float kPassLevelDelay = 1.f;  // game seconds after the win idle's first loop

  std::vector<Vec3> PointPositions() const;
  SkeletonAnimation* Skeleton() const;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  virtual void ShowPrologue();
  virtual void OnPrologueDone();
  virtual void ShowWinGame();

  // Plays a one-shot on track 0 and calls then once it completes; a missing animation is reported
  // and then runs on the next frame.
  void PlayOnce(const std::string& name, std::function<void()> then);
  // Loops on track 0; onFirstLoop (if any) runs once, when the first cycle completes.
  void PlayLoop(const std::string& name, std::function<void()> onFirstLoop = {});
  void ReportFault(const std::string& what) const;

 private:
  void ResolvePoints();
  void Wait(const std::shared_ptr<TrackEntry>& entry, std::function<void()> then);
  void StopWaiting();

  std::shared_ptr<TrackEntry> _waitingEntry;
  SubscriptionId _waitingId = 0;
};

}  // namespace tt
