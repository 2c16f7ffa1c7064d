#pragma once
// Plays animations on numbered tracks. Setting an animation on a track replaces what plays there
// at once; higher tracks are applied over lower ones. Notifications (start, end, completion and
// keyed events) are raised on the calling thread: start and end from SetAnimation / ClearTrack,
// completion and keyed events from Update, after every track has advanced.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/skeleton/animation.h"
#include "engine/skeleton/skeleton_data.h"

namespace tt {

class Skeleton;

class TrackEntry {
 public:
  TrackEntry(const Animation* animation, int trackIndex, bool loop)
      : _animation(animation), _trackIndex(trackIndex), _loop(loop) {}

  const Animation* animation() const { return _animation; }
  int trackIndex() const { return _trackIndex; }
  bool loop() const { return _loop; }
  void SetLoop(bool loop) { _loop = loop; }
  // Seconds since the entry started, scaled by its own and the state's time scale.
  float trackTime() const { return static_cast<float>(_trackTime); }
  void SetTrackTime(float t) { _trackTime = t < 0 ? 0 : t; }
  float timeScale() const { return _timeScale; }
  void SetTimeScale(float s) { _timeScale = s; }
  // Where in the animation the entry is: wrapped when looping, held at the end otherwise.
  float animationTime() const;
  float animationEnd() const { return _animation->duration(); }
  // A non-looping entry that has reached its end (and now holds its last pose).
  bool isComplete() const { return !_loop && _trackTime >= _animation->duration() && _advanced; }
  // Still on its track (not replaced or cleared).
  bool isCurrent() const { return !_ended; }

  // The entry became current.
  Event<TrackEntry&> Start;
  // A non-looping entry reached its end (once), or a looping entry finished a cycle (every cycle).
  Event<TrackEntry&> Complete;
  // The entry was replaced or its track cleared; it hears nothing after this.
  Event<TrackEntry&> End;
  // A keyed event of the animation was passed.
  Event<TrackEntry&, const EventKey&> AnimationEvent;

 private:
  friend class AnimationState;
  const Animation* _animation;
  int _trackIndex;
  bool _loop;
  double _trackTime = 0;  // double: a looping idle can run for hours
  float _timeScale = 1;
  bool _advanced = false;
  bool _ended = false;
};

class AnimationState {
 public:
  static constexpr int kMaxTracks = 16;

  explicit AnimationState(std::shared_ptr<const SkeletonData> data);
  AnimationState(const AnimationState&) = delete;
  AnimationState& operator=(const AnimationState&) = delete;

  const SkeletonData& data() const { return *_data; }

  // Starts the named animation on the track now, replacing the entry there. An unknown name is a
  // content error: it is logged, nothing changes, and null comes back.
  std::shared_ptr<TrackEntry> SetAnimation(int track, std::string_view name, bool loop);
  std::shared_ptr<TrackEntry> SetAnimation(int track, const Animation* animation, bool loop);
  // The entry playing on the track, or null.
  std::shared_ptr<TrackEntry> GetCurrent(int track) const;
  void ClearTrack(int track);
  void ClearTracks();
  int trackCount() const { return static_cast<int>(_tracks.size()); }

  // Scales every track; 0 freezes the state (nothing advances or fires).
  float timeScale() const { return _timeScale; }
  void SetTimeScale(float s) { _timeScale = s; }

  // Advances every track by delta seconds and raises what was passed.
  void Update(float delta);
  // Poses the skeleton from the tracks, lowest first. Properties no track keys keep their value.
  void Apply(Skeleton& skeleton) const;

  // Raised for every entry, after the entry's own handlers.
  Event<TrackEntry&> Start;
  Event<TrackEntry&> Complete;
  Event<TrackEntry&> End;
  Event<TrackEntry&, const EventKey&> AnimationEvent;

 private:
  struct Pending {
    std::shared_ptr<TrackEntry> entry;
    const EventKey* key;  // null for a completion
  };
  void Advance(const std::shared_ptr<TrackEntry>& e, double delta);
  void EndEntry(const std::shared_ptr<TrackEntry>& e);
  bool ValidTrack(int track, std::string_view what) const;

  std::shared_ptr<const SkeletonData> _data;
  std::vector<std::shared_ptr<TrackEntry>> _tracks;
  std::vector<Pending> _pending;
  float _timeScale = 1;
};

}  // namespace tt
