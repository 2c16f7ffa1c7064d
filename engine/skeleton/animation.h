#pragma once
// An animation is a set of timelines, each keying one property over time. Applying it at a time
// poses a skeleton; values are relative to the setup pose for bones (added angle and offset,
// multiplied scale) and absolute for slots. Before a timeline's first key it leaves the property alone.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/skeleton/curve.h"

namespace tt {

class Skeleton;

// A named moment in an animation that listeners hear about ("footstep", "sfx_door").
struct EventKey {
  float time = 0;
  std::string name;
  int intValue = 0;
  float floatValue = 0;
  std::string stringValue;
};

class Timeline {
 public:
  virtual ~Timeline() = default;
  virtual void Apply(Skeleton& skeleton, float time) const = 0;
  const std::vector<float>& times() const { return _times; }
  float lastTime() const { return _times.empty() ? 0.f : _times.back(); }

 protected:
  // The key at or before time (-1 before the first key) and the curve-eased progress to the next.
  int Locate(float time, float* progress) const;
  std::vector<float> _times;
  std::vector<Curve> _curves;  // _curves[i] shapes the way from key i to key i + 1
};

// Keys of one or two floats: rotate (angle), translate and scale (x, y), alpha.
class CurveTimeline : public Timeline {
 public:
  enum class Property : uint8_t { Rotate, Translate, Scale, Alpha };
  CurveTimeline(Property property, int target) : _property(property), _target(target) {}
  void AddKey(float time, float v0, float v1, Curve curve);
  void Apply(Skeleton& skeleton, float time) const override;
  Property property() const { return _property; }
  int target() const { return _target; }
  // The eased value at time, for tests and tools.
  Vec2 ValueAt(float time) const;

 private:
  Property _property;
  int _target;  // bone index, or slot index for alpha
  std::vector<Vec2> _values;
};

class ColorTimeline : public Timeline {
 public:
  explicit ColorTimeline(int slot) : _slot(slot) {}
  void AddKey(float time, Color color, Curve curve);
  void Apply(Skeleton& skeleton, float time) const override;

 private:
  int _slot;
  std::vector<Color> _values;
};

// Switches the slot's attachment by name; an empty name hides the slot.
class AttachmentTimeline : public Timeline {
 public:
  explicit AttachmentTimeline(int slot) : _slot(slot) {}
  void AddKey(float time, std::string attachment);
  void Apply(Skeleton& skeleton, float time) const override;

 private:
  int _slot;
  std::vector<std::string> _names;
};

// Each key is a full draw order (slot indices, back to front); an empty key restores the setup order.
class DrawOrderTimeline : public Timeline {
 public:
  void AddKey(float time, std::vector<int> order);
  void Apply(Skeleton& skeleton, float time) const override;

 private:
  std::vector<std::vector<int>> _orders;
};

class Animation {
 public:
  Animation(std::string name, float duration) : _name(std::move(name)), _duration(duration) {}
  const std::string& name() const { return _name; }
  float duration() const { return _duration; }
  void AddTimeline(std::unique_ptr<Timeline> t) { _timelines.push_back(std::move(t)); }
  const std::vector<std::unique_ptr<Timeline>>& timelines() const { return _timelines; }
  // Events sorted by time.
  void SetEvents(std::vector<EventKey> events);
  const std::vector<EventKey>& events() const { return _events; }

  // Poses the skeleton at time; a looping animation wraps, any other holds its last pose past the end.
  void Apply(Skeleton& skeleton, float time, bool loop) const;
  // The time within the animation that a track time maps to.
  float LocalTime(float time, bool loop) const;

 private:
  std::string _name;
  float _duration;
  std::vector<std::unique_ptr<Timeline>> _timelines;
  std::vector<EventKey> _events;
};

}  // namespace tt
