/*
 * Gathers facts about the machine from environment variables, uname, SDL, and the text files under
 * /proc and /sys. Small readers turn each source into text and parsers turn that text into values;
 * QueryDeviceInfo calls them in turn and fills one DeviceInfo. A source that is missing gives
 * empty text, zero or Unknown instead of an error, and the query then puts a fallback in its
 * place. Nothing is cached, so each query reads the sources again.
 */
#include "engine/platform/device_info.h"

#include <SDL.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/render/renderer.h"

namespace tt {

namespace {

// Files in /proc and /sys do not report a useful size, so a buffer of the full limit is filled and
// then cut to what was read. A longer file is truncated, and one that cannot be opened gives empty
// text.
std::string ReadFileText(const std::string& path, size_t limit = 1 << 20) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string s(limit, '\0');
  in.read(s.data(), static_cast<std::streamsize>(limit));
  s.resize(static_cast<size_t>(in.gcount()));
  return s;
}

std::string Trim(std::string s) {
  // Zero bytes are trimmed like white space because device-tree strings end with one.
  auto bad = [](unsigned char c) { return std::isspace(c) || c == 0; };
  while (!s.empty() && bad(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && bad(static_cast<unsigned char>(s[i]))) ++i;
  return s.substr(i);
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

struct LangCode {
  const char* code;
  SystemLanguage language;
};
// Codes are lower case since they are compared with lowered text. Several may share a language, as
// "nb", "nn" and "no" do. Chinese is not here: ParseLocaleLanguage needs its territory or script
// to choose.
constexpr LangCode kCodes[] = {
    {"ar", SystemLanguage::Arabic},     {"cs", SystemLanguage::Czech},      {"da", SystemLanguage::Danish},
    {"nl", SystemLanguage::Dutch},      {"en", SystemLanguage::English},    {"fi", SystemLanguage::Finnish},
    {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},     {"el", SystemLanguage::Greek},
    {"hi", SystemLanguage::Hindi},      {"hu", SystemLanguage::Hungarian},  {"id", SystemLanguage::Indonesian},
    {"in", SystemLanguage::Indonesian}, {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},     {"ms", SystemLanguage::Malay},      {"nb", SystemLanguage::Norwegian},
    {"nn", SystemLanguage::Norwegian},  {"no", SystemLanguage::Norwegian},  {"pl", SystemLanguage::Polish},
    {"pt", SystemLanguage::Portuguese}, {"ro", SystemLanguage::Romanian},   {"ru", SystemLanguage::Russian},
    {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},    {"th", SystemLanguage::Thai},
    {"tr", SystemLanguage::Turkish},    {"uk", SystemLanguage::Ukrainian},  {"vi", SystemLanguage::Vietnamese},
};

}  // namespace

// The switch has no default, so a compiler can warn when a new enumerator lacks a name; a value
// outside the enum still gets "Unknown".
const char* SystemLanguageName(SystemLanguage l) {
  switch (l) {
    case SystemLanguage::Arabic: return "Arabic";
    case SystemLanguage::Chinese: return "Chinese";
    case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
    case SystemLanguage::Czech: return "Czech";
    case SystemLanguage::Danish: return "Danish";
    case SystemLanguage::Dutch: return "Dutch";
    case SystemLanguage::English: return "English";
    case SystemLanguage::Finnish: return "Finnish";
    case SystemLanguage::French: return "French";
    case SystemLanguage::German: return "German";
    case SystemLanguage::Greek: return "Greek";
    case SystemLanguage::Hindi: return "Hindi";
    case SystemLanguage::Hungarian: return "Hungarian";
    case SystemLanguage::Indonesian: return "Indonesian";
    case SystemLanguage::Italian: return "Italian";
    case SystemLanguage::Japanese: return "Japanese";
    case SystemLanguage::Korean: return "Korean";
    case SystemLanguage::Malay: return "Malay";
    case SystemLanguage::Norwegian: return "Norwegian";
    case SystemLanguage::Polish: return "Polish";
    case SystemLanguage::Portuguese: return "Portuguese";
    case SystemLanguage::Romanian: return "Romanian";
    case SystemLanguage::Russian: return "Russian";
    case SystemLanguage::Spanish: return "Spanish";
    case SystemLanguage::Swedish: return "Swedish";
    case SystemLanguage::Thai: return "Thai";
    case SystemLanguage::Turkish: return "Turkish";
    case SystemLanguage::Ukrainian: return "Ukrainian";
    case SystemLanguage::Vietnamese: return "Vietnamese";
    case SystemLanguage::Unknown: break;
  }
  return "Unknown";
}

SystemLanguage ParseLocaleLanguage(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; "-" is accepted for BCP 47 style values too.
  size_t end = locale.find_first_of(".@");
  // "pt_BR@euro" is cut to "pt_BR", which splits into "pt" and "br" and gives Portuguese. Without
  // a codeset or modifier, end is npos and the whole value is kept.
  std::string_view head = locale.substr(0, end);
  if (head.empty()) return SystemLanguage::Unknown;
  // Compared before lowering, so only the exact spellings count; "C.UTF-8" also arrives here as
  // "C".
  if (head == "C" || head == "POSIX") return SystemLanguage::English;
  size_t sep = head.find_first_of("_-");
  std::string lang = Lower(head.substr(0, sep));
  std::string rest = sep == std::string_view::npos ? "" : Lower(head.substr(sep + 1));
  if (lang == "zh") {
    if (rest.empty()) return SystemLanguage::Chinese;
    // Only the first separator splits, so "zh-Hant-HK" leaves "hant-hk" and needs the prefix test.
    // Other endings, such as "cn" or "hans", mean Simplified.
    if (rest == "tw" || rest == "hk" || rest == "mo" || rest.rfind("hant", 0) == 0) return SystemLanguage::ChineseTraditional;
    return SystemLanguage::ChineseSimplified;
  }
  for (const auto& c : kCodes) {
    if (lang == c.code) return c.language;
  }
  return SystemLanguage::Unknown;
}

SystemLanguage SystemLanguageFromEnvironment() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // The first variable with a value decides even if its language is not in the table; later ones
    // are not tried.
    if (v && *v) return ParseLocaleLanguage(v);
  }
  return SystemLanguage::Unknown;
}

// Goes line by line to the first that starts with "MemTotal:". For "MemTotal: 16384000 kB" the
// value is 16384000 * 1024 bytes, which divided by 1048576 gives 16000 MB.
std::optional<int> ParseMemTotalMb(std::string_view meminfo) {
  size_t pos = 0;
  while (pos < meminfo.size()) {
    size_t eol = meminfo.find('\n', pos);
    std::string_view line = meminfo.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    pos = eol == std::string_view::npos ? meminfo.size() : eol + 1;
    if (line.rfind("MemTotal:", 0) != 0) continue;
    line.remove_prefix(9);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    uint64_t value = 0;
    auto [p, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
    // No digits, or a number too large for 64 bits, makes the line malformed.
    if (ec != std::errc() || p == line.data()) return std::nullopt;
    std::string_view unit = line.substr(static_cast<size_t>(p - line.data()));
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    uint64_t bytes;
    if (unit.rfind("kB", 0) == 0) bytes = value * 1024;
    else if (unit.rfind("MB", 0) == 0) bytes = value * 1024 * 1024;
    else if (unit.empty()) bytes = value;
    else return std::nullopt;
    // Capped so that the cast to int cannot overflow.
    return static_cast<int>(std::min<uint64_t>(bytes / (1024 * 1024), INT32_MAX));
  }
  return std::nullopt;
}

int ReadSystemMemoryMb(const std::string& path) {
  return ParseMemTotalMb(ReadFileText(path, 1 << 16)).value_or(0);
}

namespace {

// The firmware's product name wins, with the vendor in brackets if there is one. A vendor without
// a product is ignored, and the device tree is asked next.
std::string DeviceModel() {
  std::string product = Trim(ReadFileText("/sys/devices/virtual/dmi/id/product_name", 256));
  std::string vendor = Trim(ReadFileText("/sys/devices/virtual/dmi/id/sys_vendor", 256));
  if (!product.empty()) return vendor.empty() ? product : product + " (" + vendor + ")";
  std::string board = Trim(ReadFileText("/proc/device-tree/model", 256));  // ARM boards
  return board.empty() ? "PC" : board;
}

struct GpuFacts {
  std::string vendor, driver;
  int vramMb = 0;
};

// Describes a single card: the first in name order that has a vendor id. With none found, the
// vendor stays empty and the memory 0, which QueryDeviceInfo takes as not known.
GpuFacts ReadGpu() {
  GpuFacts g;
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<fs::path> cards;
  for (auto& e : fs::directory_iterator("/sys/class/drm", ec)) {
    std::string n = e.path().filename().string();
    // Connectors are listed here too, as in "card0-HDMI-A-1"; the dash tells them from the card
    // "card0".
    if (n.rfind("card", 0) == 0 && n.find('-') == std::string::npos) cards.push_back(e.path());
  }
  // Directory order is unspecified; sorting makes the choice repeatable.
  std::sort(cards.begin(), cards.end());
  for (const auto& card : cards) {
    std::string id = Trim(ReadFileText((card / "device/vendor").string(), 32));
    if (id.empty()) continue;
    if (id == "0x8086") g.vendor = "Intel";
    else if (id == "0x10de") g.vendor = "NVIDIA";
    else if (id == "0x1002") g.vendor = "AMD";
    else g.vendor = id;
    // The driver entry is a link whose last path part is the driver's name. If it cannot be read,
    // the name is empty.
    g.driver = fs::read_symlink(card / "device/driver", ec).filename().string();
    std::string vram = Trim(ReadFileText((card / "device/mem_info_vram_total").string(), 32));
    // The file counts bytes: 8589934592 becomes 8192 MB. Cards without this file keep 0.
    if (!vram.empty()) g.vramMb = static_cast<int>(std::strtoull(vram.c_str(), nullptr, 10) / (1024 * 1024));
    break;
  }
  return g;
}

}  // namespace

DeviceInfo QueryDeviceInfo(const Renderer* renderer) {
  DeviceInfo info;
  info.deviceModel = DeviceModel();
  utsname u{};
  info.operatingSystem = uname(&u) == 0 ? std::string(u.sysname) + " " + u.release : "Linux";
  info.systemMemorySize = ReadSystemMemoryMb();
  info.language = SystemLanguageFromEnvironment();

  SDL_version v;
  SDL_GetVersion(&v);
  std::string sdl = "SDL " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
  std::string backend = renderer ? renderer->backendName() : "none";
  // No renderer is reported like the software one, so the /sys lookup runs only when another
  // backend draws.
  if (!renderer || backend == "software") {
    info.graphicsDeviceName = "SDL Software Renderer";
    info.graphicsDeviceVendor = "SDL";
  } else {
    GpuFacts g = ReadGpu();
    info.graphicsDeviceVendor = g.vendor.empty() ? "Unknown" : g.vendor;
    // Gives for example "Intel (i915)"; the backend's name stands in for a missing driver, or for
    // the whole name when no card was found.
    info.graphicsDeviceName = g.vendor.empty() ? backend : g.vendor + " (" + (g.driver.empty() ? backend : g.driver) + ")";
    info.graphicsMemorySize = g.vramMb;
  }
  info.graphicsDeviceVersion = sdl + " " + backend;
  // Without dedicated memory to report, the GPU shares system memory: count a quarter of it.
  if (info.graphicsMemorySize <= 0) info.graphicsMemorySize = info.systemMemorySize / 4;
  return info;
}

}  // namespace tt
