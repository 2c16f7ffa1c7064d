#pragma once
// Finds fonts on the machine (a plain search of the usual font folders, no fontconfig) and opens
// them per pixel size. Each family has a regular and a bold face; characters a face lacks come
// from the fallbacks (a CJK face where installed), so Latin, Cyrillic, Vietnamese and Chinese
// text all show.
#include <SDL_ttf.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tt {

enum class FontStyle : uint8_t { Normal = 0, Bold = 1, Italic = 2, BoldItalic = 3 };
inline bool IsBold(FontStyle s) { return (static_cast<int>(s) & 1) != 0; }
inline bool IsItalic(FontStyle s) { return (static_cast<int>(s) & 2) != 0; }
inline FontStyle MakeStyle(bool bold, bool italic) { return static_cast<FontStyle>((bold ? 1 : 0) | (italic ? 2 : 0)); }

class FontLibrary {
 public:
  // The system folders: /usr/share/fonts, /usr/local/share/fonts, ~/.local/share/fonts, ~/.fonts.
  FontLibrary();
  explicit FontLibrary(std::vector<std::filesystem::path> searchDirs);
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  static std::vector<std::filesystem::path> DefaultSearchDirs();
  // The first file of this name under the search folders; empty when none.
  std::string FindFile(const std::string& fileName) const;

  // Families by name; "" and unknown names fall back to the default ("Sans", DejaVu Sans).
  // Found when installed: "Sans", "Sans Condensed", "Serif", "Mono", "Comfortaa", "Quicksand".
  // Files are file names to find or absolute paths; an empty bold file makes bold synthetic.
  bool RegisterFamily(const std::string& name, const std::string& regularFile, const std::string& boldFile = "");
  bool HasFamily(const std::string& name) const { return _families.count(name) != 0; }
  bool hasCjkFallback() const { return _cjkFace >= 0; }
  // At least one usable face was found.
  bool usable() const { return !_faces.empty(); }

  // A face is an opened font file; ids are stable for the library's life.
  int FaceFor(const std::string& family, FontStyle style) const;
  // The face that draws this character: the given one if it has the glyph, else a fallback
  // that does, else the given one (which shows its missing-glyph box).
  int FaceForCodepoint(int face, char32_t codepoint);
  // Synthetic bold/italic still needed after picking a face for a style.
  FontStyle SyntheticStyle(int face, FontStyle wanted) const;
  const std::string& facePath(int face) const { return _faces[static_cast<size_t>(face)].path; }

  // The opened font at a pixel size with a synthetic style; null when the file cannot be read.
  TTF_Font* Get(int face, int size, FontStyle synthetic = FontStyle::Normal);

 private:
  struct Face {
    std::string path;
    bool bold = false;  // the file itself is bold
  };
  struct Family {
    int regular = -1;
    int bold = -1;
  };
  int AddFace(const std::string& file, bool bold);
  void Discover();

  std::vector<std::filesystem::path> _dirs;
  std::unordered_map<std::string, std::string> _fileIndex;  // file name -> first path found
  std::vector<Face> _faces;
  std::map<std::string, Family> _families;
  std::vector<int> _fallbacks;  // tried in order for missing glyphs
  int _cjkFace = -1;
  std::map<uint64_t, TTF_Font*> _open;
  std::unordered_map<uint64_t, bool> _glyphKnown;
  bool _ttfAcquired = false;
};

}  // namespace tt
