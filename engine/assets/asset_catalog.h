#pragma once
// The list of addressable content: every asset's key, type, labels and file, written by the build
// (make_catalog.cmake scans content/ and the generated folders). Keys are paths without the
// extension relative to their folder root ("items/wall/3", "Sounds/sfx_click"), so the same key
// also serves packed-resource look-ups by path.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

enum class AssetType { Skeleton, Texture, Audio, Json, Text, Level, Prefab };

std::string_view AssetTypeName(AssetType type);
std::optional<AssetType> ParseAssetType(std::string_view name);
// Skeletons, levels and prefabs become objects when instantiated; the rest are only loaded.
bool IsObjectType(AssetType type);

struct AssetEntry {
  std::string key;
  AssetType type = AssetType::Json;
  std::vector<std::string> labels;
  std::string guid;             // stable per key; a reference may name the asset by it
  std::filesystem::path file;   // resolved, absolute when the catalog's roots are

  bool HasLabel(std::string_view label) const;
};

class AssetCatalog {
 public:
  // Parses catalog text. Entries that break the rules (no key, unknown type, a path leaving its
  // root, a duplicate key) are skipped and described in *problems; a catalog that is not JSON or
  // has no "assets" list yields nullopt with the reason in *error.
  static std::optional<AssetCatalog> Parse(std::string_view text, const std::filesystem::path& baseDir,
                                           std::string* error, std::vector<std::string>* problems = nullptr);
  static std::optional<AssetCatalog> LoadFile(const std::filesystem::path& path, std::string* error,
                                              std::vector<std::string>* problems = nullptr);

  // The catalog the game runs with: $TALETAP_CONTENT_DIR/catalog.json when that is set, else the
  // one the build wrote (TALETAP_CATALOG_PATH).
  static std::filesystem::path DefaultPath();

  const std::vector<AssetEntry>& entries() const { return _entries; }
  size_t size() const { return _entries.size(); }
  // By key, or by the GUID of a key.
  const AssetEntry* Find(std::string_view keyOrGuid) const;
  // Every entry carrying the label, in catalog order.
  std::vector<const AssetEntry*> WithLabel(std::string_view label) const;
  // The direct contents of a folder of keys ("Sounds" → "Sounds/a", "Sounds/b", not "Sounds/x/c").
  std::vector<const AssetEntry*> InFolder(std::string_view folder) const;

 private:
  std::vector<AssetEntry> _entries;
  std::map<std::string, size_t, std::less<>> _byKey;
  std::map<std::string, size_t, std::less<>> _byGuid;
};

// True for the 8-4-4-4-12 hexadecimal form, with or without braces.
bool LooksLikeGuid(std::string_view text);

}  // namespace tt
