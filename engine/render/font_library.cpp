/*
 * Indexes the font files under the search folders once, at construction, then turns family names
 * and characters into face ids that Get opens as SDL_ttf fonts. The index has to be filled before
 * Discover runs, because registering a family looks its files up there. A face picked by FaceFor
 * goes through SyntheticStyle for the styling its file lacks, and FaceForCodepoint swaps it for a
 * fallback when a glyph is missing. Opened fonts and glyph answers stay cached for the library's
 * life.
 */
#include "engine/render/font_library.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "engine/render/sdl_runtime.h"

namespace tt {

namespace fs = std::filesystem;

std::vector<fs::path> FontLibrary::DefaultSearchDirs() {
  std::vector<fs::path> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
  if (const char* home = std::getenv("HOME"); home && *home) {
    dirs.push_back(fs::path(home) / ".local/share/fonts");
    dirs.push_back(fs::path(home) / ".fonts");
  }
  return dirs;
}

FontLibrary::FontLibrary() : FontLibrary(DefaultSearchDirs()) {}

FontLibrary::FontLibrary(std::vector<fs::path> searchDirs) : _dirs(std::move(searchDirs)) {
  _ttfAcquired = SdlRuntime::AcquireFonts();
  for (const auto& dir : _dirs) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    // Sorted walk, so the same machine always picks the same file for a name.
    std::vector<fs::path> found;
    // The error_code overloads keep an unreadable folder from throwing: a failed step ends this
    // folder's walk, and the files found so far are still indexed.
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_regular_file(ec)) found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    // emplace keeps the first path for a name, so a folder earlier in _dirs wins over a later one.
    for (const auto& p : found) _fileIndex.emplace(p.filename().string(), p.string());
  }
  Discover();
}

FontLibrary::~FontLibrary() {
  // Fonts have to be closed while SDL_ttf is still up, so its release comes after this loop.
  for (auto& [key, font] : _open) TTF_CloseFont(font);
  if (_ttfAcquired) SdlRuntime::ReleaseFonts();
}

std::string FontLibrary::FindFile(const std::string& fileName) const {
  if (fs::path(fileName).is_absolute()) {
    std::error_code ec;
    return fs::is_regular_file(fileName, ec) ? fileName : std::string();
  }
  auto it = _fileIndex.find(fileName);
  return it == _fileIndex.end() ? std::string() : it->second;
}

int FontLibrary::AddFace(const std::string& file, bool bold) {
  std::string path = FindFile(file);
  if (path.empty()) return -1;
  // A path already registered keeps its id and the bold flag it was first given, whatever bold
  // says now.
  for (size_t i = 0; i < _faces.size(); ++i) {
    if (_faces[i].path == path) return static_cast<int>(i);
  }
  _faces.push_back({path, bold});
  return static_cast<int>(_faces.size() - 1);
}

bool FontLibrary::RegisterFamily(const std::string& name, const std::string& regularFile, const std::string& boldFile) {
  int regular = AddFace(regularFile, false);
  if (regular < 0) return false;
  // A bold file that is not found does not fail the family: bold stays -1, FaceFor gives the
  // regular face and SyntheticStyle asks for synthetic bold.
  int bold = boldFile.empty() ? -1 : AddFace(boldFile, true);
  _families[name] = {regular, bold};
  return true;
}

void FontLibrary::Discover() {
  // DejaVu covers Latin, Cyrillic, Greek and Vietnamese; the CJK faces only join as fallbacks.
  if (!RegisterFamily("Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf")) {
    // The || chain stops at the first family whose regular file is found.
    RegisterFamily("Sans", "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf") ||
        RegisterFamily("Sans", "FreeSans.ttf", "FreeSansBold.ttf");
  }
  RegisterFamily("Sans Condensed", "DejaVuSansCondensed.ttf", "DejaVuSansCondensed-Bold.ttf");
  RegisterFamily("Serif", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf");
  RegisterFamily("Mono", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf");
  // The UI theme's rounded faces, where installed; missing letters fall back to DejaVu.
  RegisterFamily("Comfortaa", "Comfortaa-Regular.ttf", "Comfortaa-Bold.ttf");
  RegisterFamily("Quicksand", "Quicksand-Regular.ttf", "Quicksand-Bold.ttf");
  for (const char* cjk : {"wqy-microhei.ttc", "wqy-zenhei.ttc", "NotoSansCJK-Regular.ttc", "DroidSansFallbackFull.ttf"}) {
    int f = AddFace(cjk, false);
    if (f >= 0) {
      _cjkFace = f;
      break;
    }
  }
  // With no Latin family found, the CJK face stands in as "Sans", so unknown family names still
  // resolve to something.
  if (!_families.count("Sans") && _cjkFace >= 0) _families["Sans"] = {_cjkFace, -1};
  // "Sans" goes in before the CJK face, so a character both of them have is drawn from "Sans".
  if (auto it = _families.find("Sans"); it != _families.end()) _fallbacks.push_back(it->second.regular);
  if (_cjkFace >= 0) _fallbacks.push_back(_cjkFace);
}

int FontLibrary::FaceFor(const std::string& family, FontStyle style) const {
  auto it = _families.find(family);
  if (it == _families.end()) it = _families.find("Sans");
  if (it == _families.end()) return _faces.empty() ? -1 : 0;
  if (IsBold(style) && it->second.bold >= 0) return it->second.bold;
  return it->second.regular;
}

FontStyle FontLibrary::SyntheticStyle(int face, FontStyle wanted) const {
  if (face < 0) return FontStyle::Normal;
  // Bold wanted from a bold file needs nothing more, while bold wanted from a regular file comes
  // back as synthetic bold. Faces record no italic flag, so a wanted italic is synthetic every
  // time.
  bool bold = IsBold(wanted) && !_faces[static_cast<size_t>(face)].bold;
  return MakeStyle(bold, IsItalic(wanted));
}

TTF_Font* FontLibrary::Get(int face, int size, FontStyle synthetic) {
  if (face < 0 || face >= static_cast<int>(_faces.size()) || size <= 0) return nullptr;
  size = std::min(size, 512);
  // The face sits from bit 32 up, the size from bit 8 and the style in the low byte, so they
  // cannot overlap with the size capped at 512. Face 2 at size 16 in bold gives 0x200001001.
  uint64_t key = (static_cast<uint64_t>(face) << 32) | (static_cast<uint64_t>(size) << 8) |
                 static_cast<uint64_t>(synthetic);
  auto it = _open.find(key);
  if (it != _open.end()) return it->second;
  TTF_Font* font = TTF_OpenFontIndex(_faces[static_cast<size_t>(face)].path.c_str(), size, 0);
  if (font) {
    int style = (IsBold(synthetic) ? TTF_STYLE_BOLD : 0) | (IsItalic(synthetic) ? TTF_STYLE_ITALIC : 0);
    TTF_SetFontStyle(font, style);
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  }
  // A null is stored too, so a file that failed to open is not tried again on each call.
  _open[key] = font;
  return font;
}

int FontLibrary::FaceForCodepoint(int face, char32_t cp) {
  if (face < 0) return face;
  auto has = [this](int f, char32_t c) {
    uint64_t key = (static_cast<uint64_t>(f) << 32) | c;
    auto it = _glyphKnown.find(key);
    if (it != _glyphKnown.end()) return it->second;
    // Coverage is asked at one fixed size and the answer serves all sizes. A font that does not
    // open counts as lacking the glyph.
    TTF_Font* font = Get(f, 16);
    bool yes = font && TTF_GlyphIsProvided32(font, c) != 0;
    _glyphKnown[key] = yes;
    return yes;
  };
  // Control characters such as newline stay with the given face and never search the fallbacks.
  if (cp < 0x20 || has(face, cp)) return face;
  for (int f : _fallbacks) {
    if (f != face && has(f, cp)) return f;
  }
  return face;
}

}  // namespace tt
