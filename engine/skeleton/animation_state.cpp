#include "engine/skeleton/animation_state.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/skeleton/skeleton.h"

namespace tt {

namespace {
// A tiny looping animation under a long frame would otherwise raise thousands of completions.
constexpr double kMaxCyclesPerUpdate = 64;

std::string DataLabel(const SkeletonData& d) { return d.name.empty() ? d.file : d.name; }
}  // namespace

float TrackEntry::animationTime() const { return _animation->LocalTime(static_cast<float>(_trackTime), _loop); }

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {}

bool AnimationState::ValidTrack(int track, std::string_view what) const {
  if (track >= 0 && track < kMaxTracks) return true;
  Log::Error("[Skeleton] " + std::string(what) + ": track " + std::to_string(track) + " is out of range (0.." +
             std::to_string(kMaxTracks - 1) + ") in " + DataLabel(*_data));
  return false;
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, std::string_view name, bool loop) {
  const Animation* anim = _data->FindAnimation(name);
  if (!anim) {
    Log::Error("[Skeleton] Animation not found: \"" + std::string(name) + "\" in " + DataLabel(*_data));
    return nullptr;
  }
  return SetAnimation(track, anim, loop);
}

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, const Animation* animation, bool loop) {
  if (!animation) {
    Log::Error("[Skeleton] SetAnimation without an animation in " + DataLabel(*_data));
    return nullptr;
  }
  if (!ValidTrack(track, "SetAnimation")) return nullptr;
  if (static_cast<int>(_tracks.size()) <= track) _tracks.resize(track + 1);
  auto entry = std::make_shared<TrackEntry>(animation, track, loop);
  if (auto old = _tracks[track]) {
    _tracks[track] = nullptr;
    EndEntry(old);
  }
  // An End handler may itself have set this track; the latest call wins, as it would in sequence.
  if (_tracks[track]) EndEntry(_tracks[track]);
  _tracks[track] = entry;
  entry->Start.Raise(*entry);
  Start.Raise(*entry);
  return entry;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const {
  if (track < 0 || track >= static_cast<int>(_tracks.size())) return nullptr;
  return _tracks[track];
}

void AnimationState::ClearTrack(int track) {
  if (track < 0 || track >= static_cast<int>(_tracks.size())) return;
  if (auto old = _tracks[track]) {
    _tracks[track] = nullptr;
    EndEntry(old);
  }
}

void AnimationState::ClearTracks() {
  for (int i = 0; i < static_cast<int>(_tracks.size()); ++i) ClearTrack(i);
}

void AnimationState::EndEntry(const std::shared_ptr<TrackEntry>& e) {
  if (e->_ended) return;
  e->_ended = true;
  e->End.Raise(*e);
  End.Raise(*e);
}

void AnimationState::Advance(const std::shared_ptr<TrackEntry>& e, double delta) {
  const Animation& anim = *e->_animation;
  double dur = anim.duration();
  bool first = !e->_advanced;
  double from = e->_trackTime, to = from + delta;
  e->_trackTime = to;
  e->_advanced = true;
  // What lies in (from, to] is passed now; the very first advance also takes what sits at its start.
  auto passed = [&](double t) { return (first ? t >= from : t > from) && t <= to; };

  if (!e->_loop || dur <= 0) {
    for (const auto& key : anim.events())
      if (key.time <= dur && passed(key.time)) _pending.push_back({e, &key});
    bool reachesEnd = passed(dur) || (e->_loop && dur <= 0);  // an empty loop ends a cycle each update
    if (reachesEnd) _pending.push_back({e, nullptr});
    return;
  }
  double firstCycle = std::floor(from / dur), lastCycle = std::floor(to / dur);
  if (lastCycle - firstCycle > kMaxCyclesPerUpdate) firstCycle = lastCycle - kMaxCyclesPerUpdate;
  for (double c = firstCycle; c <= lastCycle; ++c) {
    double base = c * dur;
    for (const auto& key : anim.events())
      if (key.time <= dur && passed(base + key.time)) _pending.push_back({e, &key});
    if (passed(base + dur)) _pending.push_back({e, nullptr});
  }
}

void AnimationState::Update(float delta) {
  double scaled = static_cast<double>(delta) * _timeScale;
  if (!(scaled > 0)) return;  // frozen (or a clock running backwards): nothing moves, nothing fires
  // Entries set by handlers during this update start next time; take the tracks as they are now.
  auto tracks = _tracks;
  for (const auto& e : tracks) {
    if (!e) continue;
    double d = scaled * e->_timeScale;
    if (d > 0) Advance(e, d);
  }
  // Handlers may set animations or even update again; work on a private copy of the queue.
  std::vector<Pending> pending;
  pending.swap(_pending);
  for (const auto& p : pending) {
    TrackEntry& e = *p.entry;
    if (e._ended) continue;  // replaced by an earlier handler: it hears nothing more
    if (p.key) {
      e.AnimationEvent.Raise(e, *p.key);
      AnimationEvent.Raise(e, *p.key);
    } else {
      e.Complete.Raise(e);
      Complete.Raise(e);
    }
  }
}

void AnimationState::Apply(Skeleton& skeleton) const {
  for (const auto& e : _tracks)
    if (e) e->_animation->Apply(skeleton, static_cast<float>(e->_trackTime), e->_loop);
}

}  // namespace tt
