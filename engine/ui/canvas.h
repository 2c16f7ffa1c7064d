#pragma once
// A root of UI drawn over the world in screen pixels. Its rect covers the screen; canvas units
// are screen pixels divided by scaleFactor, which a CanvasScaler sets from a reference
// resolution. Canvas space (the world space of its widgets) is screen pixels, origin bottom-left.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace tt {

class RectTransform;

class Canvas : public Component {
 public:
  // Canvases draw from low to high; ties in hierarchy order. Raycasts go the other way.
  int sortingOrder = 0;

  float scaleFactor() const { return _scaleFactor; }
  void SetScaleFactor(float s);
  RectTransform* rectTransform() const;
  // The top canvas above this one, or this one.
  Canvas* rootCanvas() const;
  bool isRootCanvas() const;

  // Active root canvases in draw order.
  static std::vector<Canvas*> RootCanvases();
  // Scales, places and lays out every canvas now (the UI does this before input and drawing).
  static void ForceUpdateCanvases();
  static void ForceUpdateCanvases(Vec2 screenSize);
  // Fits this canvas to a screen of the given size.
  void FitToScreen(Vec2 screenSize);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 private:
  float _scaleFactor = 1;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080, 1920};
  // 0 matches the width, 1 the height; between, a blend in log space (so 0.5 of a screen twice as
  // wide and half as high gives 1).
  float matchWidthOrHeight = 0;
  float scaleFactor = 1;  // ConstantPixelSize

  float ComputeScaleFactor(Vec2 screenSize) const;
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

// The screen size the UI lays out for: the platform's Screen (the display keeps it current).
Vec2 UIScreenSize();

}  // namespace tt
