#pragma once
// Chooses the graphics quality for the device (from its memory, or the player's stored choice
// under "GraphicManager"), applies it as the resolution scaling factor and shows it on the
// settings slider. Widgets read the level to decide whether to animate.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace tt {

class UILocalizedText;
class UISlider;

enum class Quality { Unknown = -1, Low = 0, Normal = 1, High = 2, Ultra = 3 };

// Phones with a real GPU get a stricter memory table than desktops and other devices.
enum class DevicePlatform { Android, Other };

class QualityManager : public Component {
 public:
  static constexpr const char* kStoredKey = "GraphicManager";

  WeakRef<UILocalizedText> label;
  WeakRef<UISlider> graphicSlider;

  static QualityManager* instance();
  static Quality quality();
  // Applies a level: stores it, sets the resolution factor, raises OnQualityChanged. The same
  // level again does nothing.
  static void SetQuality(Quality value);
  // The level within 0..3 (Unknown reads as Low).
  static int QualityInt();
  static Event<int>& OnQualityChanged();
  // The resolution scaling factor now in effect (1 until a level is applied).
  static float ResolutionScalingFixedDPIFactor();
  // Raised with the new factor; the display scales its drawing by it.
  static Event<float>& OnResolutionScaleChanged();
  static float FactorFor(Quality value);
  static const char* QualityName(Quality value);
  // The level a device with this much system and graphics memory (MB) gets.
  static Quality QualityFor(DevicePlatform platform, int systemMemoryMb, int graphicsMemoryMb);
  // The machine's own memory, read when first asked (tests replace it).
  static void SetDeviceMemory(DevicePlatform platform, int systemMemoryMb, int graphicsMemoryMb);

  std::string TAG() const { return "[QualityManager] "; }

  void ValueChanged(float value);
  void UpdateStatus();
  void AutoCheckQuality();
  // The slider as the settings screen wants it: whole numbers 0..3 at the current level.
  void Reset();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

}  // namespace tt
