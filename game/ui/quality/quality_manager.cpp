/*
 * Chooses a graphics level, turns it into a resolution scale and tells listeners about both. The
 * state belongs to the current App, not to the component, so the static getters answer even with
 * no manager in the scene. On start the stored choice wins, and without one the level is worked
 * out from device memory. Both routes, and later slider moves, go through SetQuality, where the
 * level and its factor change together. A slider move also refreshes the label and saves the
 * choice.
 */
#include "game/ui/quality/quality_manager.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"
#include "engine/platform/device_info.h"
#include "engine/render/display.h"
#include "engine/ui/selectable.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/localization/ui_localized_text.h"
#include "game/ui/widgets/ui_slider.h"

namespace tt {
namespace {

struct DeviceMemory {
  DevicePlatform platform = DevicePlatform::Other;
  int systemMb = 0;
  int graphicsMb = 0;
};

struct QualityStatics {
  WeakRef<QualityManager> instance;
  Quality quality = Quality::Unknown;
  Event<int> onQualityChanged;
  float factor = 1.f;
  Event<float> onResolutionScaleChanged;
  // Empty until SetDeviceMemory or the first AutoCheckQuality fills it, then reused.
  std::optional<DeviceMemory> memory;
};

QualityStatics& S() { return App::Current().Statics<QualityStatics>(); }

std::string FactorText(float f) {
  std::ostringstream os;
  os << f;
  return os.str();
}

// This build runs on desktops; a phone port reports Android here.
constexpr DevicePlatform kPlatform = DevicePlatform::Other;

}  // namespace

QualityManager* QualityManager::instance() { return S().instance.get(); }
Quality QualityManager::quality() { return S().quality; }
int QualityManager::QualityInt() { return std::clamp(static_cast<int>(S().quality), 0, 3); }
Event<int>& QualityManager::OnQualityChanged() { return S().onQualityChanged; }
float QualityManager::ResolutionScalingFixedDPIFactor() { return S().factor; }
Event<float>& QualityManager::OnResolutionScaleChanged() { return S().onResolutionScaleChanged; }

// A value outside the four levels, Unknown included, gets the same factor as High.
float QualityManager::FactorFor(Quality value) {
  switch (value) {
    case Quality::Ultra: return 1.0f;
    case Quality::High: return 0.95f;
    case Quality::Normal: return 0.9f;
    case Quality::Low: return 0.85f;
    default: return 0.95f;
  }
}

const char* QualityManager::QualityName(Quality value) {
  switch (value) {
    case Quality::Low: return "Low";
    case Quality::Normal: return "Normal";
    case Quality::High: return "High";
    case Quality::Ultra: return "Ultra";
    default: return "Unknown";
  }
}

// Both figures must reach a row's minimum, so the weaker one decides. With 4096 MB system and 512
// MB graphics, Android gives Normal, as graphics fails the 1024 and 768 limits, while Other gives
// Ultra.
Quality QualityManager::QualityFor(DevicePlatform platform, int s, int g) {
  if (platform == DevicePlatform::Android) {
    if (s >= 3072 && g >= 1024) return Quality::Ultra;
    if (s >= 2048 && g >= 768) return Quality::High;
    if (s >= 1024 && g >= 512) return Quality::Normal;
    return Quality::Low;
  }
  if (s >= 2048 && g >= 512) return Quality::Ultra;
  if (s >= 1024 && g >= 256) return Quality::High;
  if (s >= 512 && g >= 128) return Quality::Normal;
  return Quality::Low;
}

// Must come before AutoCheckQuality to count, since this does not re-evaluate a level already
// chosen.
void QualityManager::SetDeviceMemory(DevicePlatform platform, int systemMemoryMb, int graphicsMemoryMb) {
  S().memory = DeviceMemory{platform, systemMemoryMb, graphicsMemoryMb};
}

void QualityManager::SetQuality(Quality value) {
  auto& s = S();
  if (value == s.quality) return;
  // Level and factor are both written before either event, so a listener reading the getters sees
  // the new pair.
  s.quality = value;
  s.factor = FactorFor(value);
  Log::Info("ResolutionScalingFixedDPIFactor: " + FactorText(s.factor));
  s.onResolutionScaleChanged.Raise(s.factor);
  s.onQualityChanged.Raise(static_cast<int>(value));
}

void QualityManager::Awake() { S().instance = this; }

void QualityManager::OnDestroy() {
  // A newer manager may have taken the slot already; only the current holder may clear it.
  if (S().instance.raw() == this) S().instance = nullptr;
}

void QualityManager::Start() {
  Log::Info("ResolutionScalingFixedDPIFactor Default: " + FactorText(S().factor));
  // -1 means nothing is stored. A stored 7 is capped to 3 (Ultra), and a negative value leads to
  // the memory check.
  int stored = PlayerPrefs::GetInt(kStoredKey, -1);
  if (stored >= 0) SetQuality(static_cast<Quality>(std::min(stored, 3)));
  else AutoCheckQuality();
  if (auto* s = graphicSlider.get()) {
    // Held weakly, so the slider's callback does nothing once the manager is gone.
    WeakRef<QualityManager> self(this);
    s->OnChangedAction([self](float v) {
      if (self) self->ValueChanged(v);
    });
    s->SetValue(static_cast<float>(QualityInt()));
    UpdateStatus();
  } else {
    Log::Warning("[QualityManager] graphicSlider NULL");
  }
}

void QualityManager::AutoCheckQuality() {
  auto& s = S();
  if (!s.memory) {
    const Renderer* renderer = nullptr;
    if (auto* display = Display::Find(App::Current())) renderer = display->renderer();
    DeviceInfo info = QueryDeviceInfo(renderer);
    s.memory = DeviceMemory{kPlatform, info.systemMemorySize, info.graphicsMemorySize};
  }
  Quality q = QualityFor(s.memory->platform, s.memory->systemMb, s.memory->graphicsMb);
  Log::Info(TAG() + "AutoCheckQuality: system " + std::to_string(s.memory->systemMb) + " MB, graphics " +
            std::to_string(s.memory->graphicsMb) + " MB -> " + QualityName(q));
  SetQuality(q);
}

void QualityManager::ValueChanged(float value) {
  // The cast drops the fraction, so 2.9 selects level 2. The level is applied first because the
  // label and the saved value are both read back from it.
  SetQuality(static_cast<Quality>(static_cast<int>(value)));
  UpdateStatus();
  PlayerPrefs::SetInt(kStoredKey, QualityInt());
  PlayerPrefs::Save();
}

void QualityManager::UpdateStatus() {
  auto* l = label.get();
  if (!l) return;
  // With translations loaded, level 2 uses the key base_Quality_2; otherwise the label shows the
  // plain name High.
  if (!LocalizedManager::localizedData().empty()) l->SetKey("base_Quality_" + std::to_string(QualityInt()));
  else l->SetText(QualityName(static_cast<Quality>(QualityInt())));
}

void QualityManager::Reset() {
  auto* s = graphicSlider.get();
  if (!s) return;
  s->SetWholeNumbers(true);
  s->SetMinValue(0);
  s->SetMaxValue(3);
  s->SetValue(static_cast<float>(QualityInt()));
}

}  // namespace tt
