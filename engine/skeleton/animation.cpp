/*
 * Turns a playback time into a pose by writing straight into a skeleton's bones, slots and draw
 * order. Animation::Apply maps the time into the animation once, then runs the timelines in the
 * order they were added, so a later one overwrites an earlier one on the same property. The
 * timelines share Locate to find the active key, and keys must be added in ascending time because
 * nothing here sorts them.
 */
#include "engine/skeleton/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/skeleton.h"

namespace tt {

int Timeline::Locate(float time, float* progress) const {
  *progress = 0;
  if (_times.empty() || time < _times.front()) return -1;
  // The last key at or before time.
  auto it = std::upper_bound(_times.begin(), _times.end(), time);
  // With keys at 0, 2 and 4, time 3 gives index 1 and a linear fraction of 0.5, which the curve
  // then eases. Of keys sharing a time, the last wins. On the final key progress stays 0.
  int i = static_cast<int>(it - _times.begin()) - 1;
  if (i + 1 < static_cast<int>(_times.size())) {
    float span = _times[i + 1] - _times[i];
    float t = span > 0 ? (time - _times[i]) / span : 1.f;
    *progress = _curves[i].Evaluate(t);
  }
  return i;
}

void CurveTimeline::AddKey(float time, float v0, float v1, Curve curve) {
  _times.push_back(time);
  _values.push_back({v0, v1});
  _curves.push_back(curve);
}

Vec2 CurveTimeline::ValueAt(float time) const {
  float p;
  int i = Locate(time, &p);
  if (i < 0) return _values.empty() ? Vec2{} : _values.front();
  if (i + 1 >= static_cast<int>(_values.size())) return _values[i];
  return Vec2::Lerp(_values[i], _values[i + 1], p);
}

void CurveTimeline::Apply(Skeleton& skeleton, float time) const {
  // ValueAt returns the first key's value for earlier times, so without this check the property
  // would change too soon.
  if (_times.empty() || time < _times.front()) return;
  Vec2 v = ValueAt(time);
  if (_property == Property::Alpha) {
    skeleton.slots()[_target].color.a = std::clamp(v.x, 0.f, 1.f);
    return;
  }
  Bone& bone = skeleton.bones()[_target];
  const BoneData& setup = *bone.data;
  switch (_property) {
    // Built from the setup pose, not the current one, so applying repeatedly does not accumulate.
    case Property::Rotate: bone.rotation = setup.rotation + v.x; break;
    case Property::Translate:
      bone.x = setup.x + v.x;
      bone.y = setup.y + v.y;
      break;
    case Property::Scale:
      bone.scaleX = setup.scaleX * v.x;
      bone.scaleY = setup.scaleY * v.y;
      break;
    case Property::Alpha: break;
  }
}

void ColorTimeline::AddKey(float time, Color color, Curve curve) {
  _times.push_back(time);
  _values.push_back(color);
  _curves.push_back(curve);
}

void ColorTimeline::Apply(Skeleton& skeleton, float time) const {
  float p;
  int i = Locate(time, &p);
  if (i < 0) return;
  Color c = i + 1 < static_cast<int>(_values.size()) ? Color::Lerp(_values[i], _values[i + 1], p) : _values[i];
  skeleton.slots()[_slot].color = c;
}

void AttachmentTimeline::AddKey(float time, std::string attachment) {
  _times.push_back(time);
  _names.push_back(std::move(attachment));
  // Names cannot be blended, but Locate reads a curve for each key that has a successor, so one is
  // stored to keep the arrays parallel.
  _curves.push_back(Curve::Stepped());
}

void AttachmentTimeline::Apply(Skeleton& skeleton, float time) const {
  float p;
  int i = Locate(time, &p);
  if (i < 0) return;
  skeleton.slots()[_slot].attachment = skeleton.GetAttachment(_slot, _names[i]);
}

void DrawOrderTimeline::AddKey(float time, std::vector<int> order) {
  _times.push_back(time);
  _orders.push_back(std::move(order));
  _curves.push_back(Curve::Stepped());
}

void DrawOrderTimeline::Apply(Skeleton& skeleton, float time) const {
  float p;
  int i = Locate(time, &p);
  if (i < 0) return;
  auto& order = skeleton.drawOrder();
  if (_orders[i].empty()) {
    for (size_t k = 0; k < order.size(); ++k) order[k] = static_cast<int>(k);
  } else {
    order = _orders[i];
  }
}

void Animation::SetEvents(std::vector<EventKey> events) {
  // Stable, so events at the same time keep the order they were given in.
  std::stable_sort(events.begin(), events.end(), [](const EventKey& a, const EventKey& b) { return a.time < b.time; });
  _events = std::move(events);
}

float Animation::LocalTime(float time, bool loop) const {
  if (time < 0) time = 0;
  // With duration 2, time 5 maps to 1 and time 2 to 0, so a loop shows its start at the exact end.
  if (loop && _duration > 0) return std::fmod(time, _duration);
  return std::min(time, _duration);
}

void Animation::Apply(Skeleton& skeleton, float time, bool loop) const {
  float t = LocalTime(time, loop);
  for (const auto& tl : _timelines) tl->Apply(skeleton, t);
}

}  // namespace tt
