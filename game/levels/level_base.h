#pragma once
// A story level: one skeletal-animation scene played in a fixed pattern per step (prologue, an
// idle loop while the player chooses, then the ending the answer selects). A right or ad answer
// on a step that is not the last plays the next step; on the last step it wins the level; a wrong
// answer loses it. The in-game screen shows the options from the steps the level posts.
//
// Broken content never leaves the player stuck: a missing animation is reported and treated as
// played, a step without options plays on as if answered right, and a missing ad ending falls
// back to the right ending.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/levels/steps.h"

namespace tt {

class AudioSource;
class EventParam;
class SkeletonAnimation;
class TrackEntry;
class Transform;

class LevelBase : public Component {
 public:
  // ---- set when the level object is made
  WeakRef<SkeletonAnimation> skeleton;  // the level object's own skeleton when not set
  WeakRef<AudioSource> soundSource;
  WeakRef<AudioSource> loopSource;
  AudioClipPtr loopAudio;
  AudioClipPtr prologueClip, prologueIdleClip;
  AudioClipPtr optionTrueClip, optionFalseClip, optionAdsClip;
  bool loopIntro = false;
  bool enableLoopSource = false;
  // Handed to the camera: the two points the view is fitted to.
  std::vector<WeakRef<Transform>> points;
  // Child names of the points, resolved when the level starts (content names them).
  std::vector<std::string> pointNames;
  std::vector<Steps> steps;

  // ---- play state
  int currentStep = 0;
  bool tempCheck = false;  // the current step's prologue has completed

  static constexpr float kPassLevelDelay = 2.25f;     // game seconds from the last ending to the win
  static constexpr float kFalseEndingDelay = 1.f;     // real seconds from the wrong ending to the loss
  static constexpr const char* kAdsEndingCheck = "dap an_ads_0";

  // "{base}_{step}": the animation of a step.
  static std::string AnimName(std::string_view base, int step);
  // The step now played (empty when the level has no steps).
  Steps CurrentSteps() const;
  // The world positions of points that still exist.
  std::vector<Vec3> PointPositions() const;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnSelectTrueEnding(const EventParam& data);
  void OnSelectFalseEnding(const EventParam& data);
  void OnWatchAds(const EventParam& data);
  void OnSoundChange(const EventParam& data);

  void ResolvePoints();
  // True when the check posted the level itself (the ad option dropped).
  bool CheckAdsEnding();
  void ShowPrologue();
  void OnPrologueDone(int step);
  void PlayEnding(std::string_view base, std::string_view idleBase, const AudioClipPtr& clip, EventParam data);
  void AfterRightEnding(const EventParam& data);
  void SetAndPlaySound(const AudioClipPtr& clip, bool loop);
  void StartLoopSource();
  void LogLevelStart();
  void LogLevelFalse();
  // Plays a one-shot animation on track 0 and calls then once it completes; a missing animation is
  // reported and then runs on the next frame, so the level goes on.
  void PlayOnce(const std::string& name, std::function<void()> then);
  void PlayLoop(const std::string& name);
  void ReportMissing(const std::string& name);
  SkeletonAnimation* Skeleton() const;
  std::string LevelName() const;
  bool StepHasOptions(int step) const;

  std::shared_ptr<TrackEntry> _waitingEntry;  // the one-shot whose completion we wait for
  SubscriptionId _waitingId = 0;
  bool _answered = false;  // an answer is being played on this step
};

}  // namespace tt
