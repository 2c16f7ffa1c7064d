#pragma once
// A value between minValue and maxValue set by pressing and dragging along the slider, shown by
// a fill rect and a handle.
#include "engine/ui/selectable.h"

namespace tt {

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  UIEvent<float> onValueChanged;
  Direction direction = Direction::LeftToRight;

  float minValue() const { return _min; }
  float maxValue() const { return _max; }
  bool wholeNumbers() const { return _wholeNumbers; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool v);
  float value() const { return _value; }
  // Clamped to the range and rounded when wholeNumbers; raises onValueChanged when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float v);

  // Stretched along the slider's axis up to the value (anchors), and placed at it.
  RectTransform* fillRect() const { return _fill.get(); }
  RectTransform* handleRect() const { return _handle.get(); }
  void SetFillRect(RectTransform* r);
  void SetHandleRect(RectTransform* r);

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
  void OnDrag(PointerEventData& e) override;
  std::unique_ptr<Component> Clone() const override;

 protected:
  void OnEnable() override;

 private:
  int axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }
  bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  float ClampValue(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void UpdateDrag(Vec2 screenPoint);
  RectTransform* DragArea() const;

  float _min = 0, _max = 1, _value = 0;
  bool _wholeNumbers = false;
  WeakRef<RectTransform> _fill, _handle;
  Vec2 _offset;
};

}  // namespace tt
