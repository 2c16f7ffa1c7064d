#pragma once
// An orthographic world camera on an object: it looks along +z from its position, shows
// orthographicSize world units above and below its centre, and fills its viewport rectangle of
// the screen. Screen points here are the game's convention: pixels from the bottom-left corner.
#include <vector>

#include "engine/core/component.h"
#include "engine/render/camera2d.h"

namespace tt {

enum class CameraClearFlags { SolidColor, Nothing };

class Camera : public Component {
 public:
  float orthographicSize() const { return _orthographicSize; }
  void SetOrthographicSize(float s) { _orthographicSize = s; }
  Color backgroundColor() const { return _backgroundColor; }
  void SetBackgroundColor(Color c) { _backgroundColor = c; }
  CameraClearFlags clearFlags() const { return _clearFlags; }
  void SetClearFlags(CameraClearFlags f) { _clearFlags = f; }
  // Cameras draw from low depth to high.
  float depth() const { return _depth; }
  void SetDepth(float d) { _depth = d; }
  // Bit i set: objects on layer i are drawn.
  int cullingMask() const { return _cullingMask; }
  void SetCullingMask(int mask) { _cullingMask = mask; }
  // Normalised viewport, (0, 0) at the bottom-left of the screen.
  RectF rect() const { return _rect; }
  void SetRect(RectF r) { _rect = r; }

  // The camera tagged "MainCamera" that is enabled, else the first enabled camera; null if none.
  static Camera* main();
  // Enabled cameras by depth (ties in the order they were enabled).
  static std::vector<Camera*> allCameras();

  RectF pixelRect() const;  // bottom-left origin
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  // z of the screen point is the distance in front of the camera; the world point keeps it.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;

  // This camera as the renderer's 2D view (viewport in top-left-origin pixels).
  Camera2D ToCamera2D() const;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  float _orthographicSize = 5.f;
  Color _backgroundColor{0.19f, 0.3f, 0.47f, 1.f};
  CameraClearFlags _clearFlags = CameraClearFlags::SolidColor;
  float _depth = -1.f;
  int _cullingMask = ~0;
  RectF _rect{0, 0, 1, 1};
};

}  // namespace tt
