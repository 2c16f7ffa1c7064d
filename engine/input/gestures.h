#pragma once
// The touch gestures the drag levels use: a finger table with global finger-down and finger-up
// notifications, drag-to-translate, and selection of an object by the finger over its collider.
// Fingers are the touches plus the real mouse (finger index -1); the mouse mirror of a touch
// never counts twice.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"

namespace tt {

class Camera;
class InputSystem;

struct Finger {
  int index = 0;  // the touch's finger id, -1 for the mouse
  Vec2 screenPosition;
  Vec2 lastScreenPosition;   // at the end of the previous frame
  Vec2 startScreenPosition;
  bool down = false;  // went down this frame
  bool up = false;    // went up this frame (still listed for this frame)
  double age = 0;     // unscaled seconds since it went down

  Vec2 screenDelta() const { return screenPosition - lastScreenPosition; }
  // Where the finger is and was in the world seen by camera.
  Vec2 GetWorldPosition(const Camera& camera) const;
  Vec2 GetLastWorldPosition(const Camera& camera) const;
};

class TouchGestures {
 public:
  // Fingers that are down, or went up this frame.
  static const std::vector<Finger>& fingers();
  static const Finger* FindFinger(int index);
  // The camera the gesture components use when they are given none: Camera::main().
  static const Camera* mainCamera();

  static Event<const Finger&>& OnFingerDown();
  static Event<const Finger&>& OnFingerUp();

  // Run by the input module at the end of its frame start.
  static void ProcessFrame(const InputSystem& input, float unscaledDelta);
};

// Marks an object as picked by fingers; drag components on it follow only those fingers.
class FingerSelectable : public Component {
 public:
  bool isSelected() const { return !_fingers.empty(); }
  const std::vector<int>& selectingFingers() const { return _fingers; }
  void Select(int fingerIndex);
  void Deselect();

  Event<> onSelected;
  Event<> onDeselected;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::vector<int> _fingers;
};

// Selects the FingerSelectable under a finger as it goes down (and, when enabled while a finger is
// already down, under that finger): a point query through the camera against 2D colliders.
class SelectByFinger : public Component {
 public:
  const Camera* camera = nullptr;  // null: Camera::main()
  int layerMask = ~0;
  // Only the selectable on this object (and its children) may be picked; otherwise any.
  bool onlySelf = true;

  bool TrySelect(const Finger& finger);

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

// Moves the object by the world-space movement of the fingers: the fingers selecting it when it
// has a FingerSelectable, every finger otherwise.
class DragTranslate : public Component {
 public:
  const Camera* camera = nullptr;  // null: Camera::main()

 protected:
  void Update() override;
};

}  // namespace tt
