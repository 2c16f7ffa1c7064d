#pragma once
// Facts about the device the game runs on: model, memory, graphics, language, orientation and
// safe area. Parsers take their input as text so they can be tested with any machine's values.
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/render_types.h"
#include "engine/render/screen.h"

namespace tt {

class Renderer;

enum class SystemLanguage {
  Unknown,
  Arabic,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  Czech,
  Danish,
  Dutch,
  English,
  Finnish,
  French,
  German,
  Greek,
  Hindi,
  Hungarian,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Malay,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
};

// "German", "ChineseSimplified", ...
const char* SystemLanguageName(SystemLanguage language);
// A POSIX locale value ("de_DE.UTF-8", "zh_TW", "pt_BR@euro", "C"); C and POSIX are English.
SystemLanguage ParseLocaleLanguage(std::string_view locale);
// From LC_ALL, then LC_MESSAGES, then LANG (the first one set and not empty).
SystemLanguage SystemLanguageFromEnvironment();

// MemTotal of a /proc/meminfo text, in MB; none when the line is missing or malformed.
std::optional<int> ParseMemTotalMb(std::string_view meminfo);
// The machine's memory in MB from /proc/meminfo (path replaceable for tests); 0 when unreadable.
int ReadSystemMemoryMb(const std::string& meminfoPath = "/proc/meminfo");

struct DeviceInfo {
  std::string deviceModel;
  std::string operatingSystem;
  int systemMemorySize = 0;    // MB
  int graphicsMemorySize = 0;  // MB
  std::string graphicsDeviceName;
  std::string graphicsDeviceVendor;
  std::string graphicsDeviceVersion;
  SystemLanguage language = SystemLanguage::Unknown;
};

// Reads everything once; the renderer (optional) tells which graphics backend draws.
DeviceInfo QueryDeviceInfo(const Renderer* renderer = nullptr);

// A desktop window has no notch or rounded corners: the whole window is safe.
inline RectF SafeAreaForSize(int width, int height) {
  return {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

}  // namespace tt
