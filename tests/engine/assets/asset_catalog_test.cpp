// Reading catalogs: the rules an entry must keep, look-ups, and the catalog the build writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "engine/assets/asset_catalog.h"
#include "engine/assets/asset_data.h"
#include "engine/assets/asset_listing.h"
#include "tests/engine/assets/asset_test_util.h"

namespace tt::test {
namespace {

// Each row pairs a bad text with a fragment of the message it must cause, so the words around the
// fragment may change freely. The rows run from text that does not parse, through JSON of the
// wrong shape, to a root that is not a string.
TEST(AssetCatalog, RefusesTextThatIsNoCatalog) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "not valid JSON"},
      {"{\"assets\": [", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {"{\"version\": 1}", "no \"assets\" list"},
      {"{\"assets\": {}}", "no \"assets\" list"},
      {"{\"assets\": [], \"roots\": []}", "\"roots\" is not an object"},
      {"{\"assets\": [], \"roots\": {\"content\": 3}}", "is not a path"},
  };
  for (auto& c : cases) {
    std::string error;
    // A fault in the document as a whole yields no catalog, unlike a fault in one entry, which
    // costs only that entry.
    EXPECT_FALSE(AssetCatalog::Parse(c.text, "/base", &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
}

TEST(AssetCatalog, SkipsBrokenEntriesAndKeepsTheRest) {
  // Ten elements, of which only the first "ok" and "pic" are usable. That leaves two entries and
  // eight problems, matching one problem for each refused element.
  const char* text = R"({
    "roots": {"content": "content", "art": "/abs/art"},
    "assets": [
      {"key": "ok", "type": "json", "path": "ok.json", "root": "content", "labels": ["a", "b"]},
      {"type": "json", "path": "nokey.json"},
      {"key": "badtype", "type": "movie", "path": "x.mp4"},
      {"key": "escape", "type": "json", "path": "../../etc/passwd"},
      {"key": "absolute", "type": "json", "path": "/etc/passwd"},
      {"key": "noroot", "type": "json", "path": "x.json", "root": "elsewhere"},
      {"key": "ok", "type": "text", "path": "dup.txt"},
      {"key": "labels", "type": "json", "path": "l.json", "labels": "a"},
      {"key": "pic", "type": "texture", "path": "items/pic.png", "root": "art",
       "guid": "0f8fad5b-d9cb-469f-a165-70867728950e"},
      7
    ]})";
  std::string error;
  std::vector<std::string> problems;
  auto cat = AssetCatalog::Parse(text, "/base", &error, &problems);
  ASSERT_TRUE(cat) << error;
  ASSERT_EQ(cat->size(), 2u);
  EXPECT_EQ(problems.size(), 8u);
  // The order of the problems does not matter here. Seven fragments stand against eight problems,
  // because the absolute path has no fragment of its own and rests on the count above.
  for (const char* part : {"no key", "unknown type 'movie'", "leaves its root", "unknown root 'elsewhere'",
                           "duplicate key", "labels is not a list", "not an object"}) {
    bool found = false;
    for (auto& p : problems) found |= p.find(part) != std::string::npos;
    EXPECT_TRUE(found) << part;
  }
  const AssetEntry* ok = cat->Find("ok");
  ASSERT_TRUE(ok);
  // The relative root "content" is resolved against the base "/base". The file is still ok.json,
  // so the first entry with a key wins and the later dup.txt does not replace it.
  EXPECT_EQ(ok->file, std::filesystem::path("/base/content/ok.json"));
  EXPECT_TRUE(ok->HasLabel("b"));
  EXPECT_EQ(cat->Find("0f8fad5b-d9cb-469f-a165-70867728950e"), cat->Find("pic")) << "a GUID names its key";
  // A root that is already absolute is used as it stands and is not placed under "/base".
  EXPECT_EQ(cat->Find("pic")->file, std::filesystem::path("/abs/art/items/pic.png"));
  EXPECT_EQ(cat->Find("badtype"), nullptr);
}

TEST(AssetCatalog, FoldersAndLabels) {
  auto cat = AssetCatalog::Parse(R"({"assets": [
      {"key": "Sounds/sfx_click", "type": "audio", "path": "a.wav", "labels": ["Sounds"]},
      {"key": "Sounds/sfx_intro", "type": "audio", "path": "b.wav", "labels": ["Sounds"]},
      {"key": "Sounds/deep/x", "type": "audio", "path": "c.wav", "labels": ["Sounds", "Sounds/deep"]},
      {"key": "Soundsmith", "type": "json", "path": "d.json"}]})", "/", nullptr);
  ASSERT_TRUE(cat);
  // Only direct children count: sfx_click and sfx_intro. "Sounds/deep/x" lies one level lower, and
  // "Soundsmith" merely starts with the same letters.
  EXPECT_EQ(cat->InFolder("Sounds").size(), 2u);
  EXPECT_EQ(cat->InFolder("Sounds/").size(), 2u);
  EXPECT_EQ(cat->InFolder("Sounds/deep").size(), 1u);
  // Labels are matched by the entry's own list, not by its key, so the deeper asset counts here
  // because it carries "Sounds" itself.
  EXPECT_EQ(cat->WithLabel("Sounds").size(), 3u);
  // Braces and upper case are accepted. The next two are refused: one lacks its last digit, the
  // other has an x in place of the first dash.
  EXPECT_TRUE(LooksLikeGuid("{0F8FAD5B-D9CB-469F-A165-70867728950E}"));
  EXPECT_FALSE(LooksLikeGuid("0f8fad5b-d9cb-469f-a165-70867728950"));
  EXPECT_FALSE(LooksLikeGuid("0f8fad5bxd9cb-469f-a165-70867728950e"));
}

TEST(AssetCatalog, ContentDirOverridesTheBuiltInPath) {
  const char* old = std::getenv("TALETAP_CONTENT_DIR");
  // The value is copied because the pointer from getenv may no longer hold it once setenv changes
  // the variable.
  std::string saved = old ? old : "";
  setenv("TALETAP_CONTENT_DIR", "/opt/taletap", 1);
  // The variable names a folder, and the file name catalog.json is added to it.
  EXPECT_EQ(AssetCatalog::DefaultPath(), std::filesystem::path("/opt/taletap/catalog.json"));
  unsetenv("TALETAP_CONTENT_DIR");
  EXPECT_EQ(AssetCatalog::DefaultPath().filename(), "catalog.json");
  EXPECT_TRUE(AssetCatalog::DefaultPath().is_absolute()) << "the build's catalog, wherever the game starts";
  if (old) setenv("TALETAP_CONTENT_DIR", saved.c_str(), 1);
}

// Reads the whole stream from its start and leaves the position at the end. The character is kept
// as an int so that a 0xff byte is not mistaken for EOF.
std::string ReadBack(std::FILE* f) {
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

// ListAssets takes only the two output streams, so the test points it at its own catalog through
// the environment variable and restores the old value at the end.
TEST(AssetCatalog, ListingPrintsKeyTypeAndLabelsPerLine) {
  auto dir = AssetTempFolder("listing");
  // The unnamed stream closes at the end of the statement, so the text is on disk before
  // ListAssets reads it.
  std::ofstream(dir / "catalog.json") << R"({"assets": [
      {"key": "items/wall/3", "type": "texture", "path": "w.png", "labels": ["items", "items/wall"]},
      {"key": "AdsSettingsAsset", "type": "json", "path": "a.json"}]})";
  const char* old = std::getenv("TALETAP_CONTENT_DIR");
  std::string saved = old ? old : "";
  setenv("TALETAP_CONTENT_DIR", dir.c_str(), 1);
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(ListAssets(out, err), 0);
  // Lines follow the catalog's order and labels are joined by commas. An asset without labels
  // still gets its second tab, so each line has three columns.
  EXPECT_EQ(ReadBack(out), "items/wall/3\ttexture\titems,items/wall\nAdsSettingsAsset\tjson\t\n");
  // Overwriting the file between two calls shows that the catalog is read afresh: the second call
  // returns 1 and puts the reason on the error stream.
  std::ofstream(dir / "catalog.json") << "{";
  EXPECT_EQ(ListAssets(out, err), 1);
  EXPECT_NE(ReadBack(err).find("not valid JSON"), std::string::npos);
  std::fclose(out);
  std::fclose(err);
  if (old) setenv("TALETAP_CONTENT_DIR", saved.c_str(), 1);
  else unsetenv("TALETAP_CONTENT_DIR");
}

// The catalog this build wrote: every entry points at a file that loads as its type says.
TEST(AssetCatalog, TheBuildsCatalogLoadsEveryAsset) {
  std::string error;
  std::vector<std::string> problems;
  auto cat = AssetCatalog::LoadFile(AssetCatalog::DefaultPath(), &error, &problems);
  ASSERT_TRUE(cat) << error;
  // The message is built only when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  for (const auto& e : cat->entries()) {
    if (e.type == AssetType::Texture || e.type == AssetType::Audio) {
      EXPECT_TRUE(std::filesystem::exists(e.file)) << e.key;
      continue;  // decoded by their own tests; here only their presence matters
    }
    // A loader reports failure by throwing. Catching inside the loop names the asset at fault and
    // lets the remaining entries be checked too.
    try {
      auto asset = LoadAssetFile(e);
      // The item, level and story catalogs name their pictures and levels by key.
      if (auto data = std::dynamic_pointer_cast<const JsonAsset>(asset)) {
        // The walker calls itself to reach any depth, which is why it is a std::function captured
        // by reference: a lambda held in an auto variable cannot name itself in its own body.
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
          if (j.is_object()) {
            for (auto& [k, v] : j.items()) {
              // Only strings under these names count as references. Other values under them, such
              // as null, are not looked up but are still walked for nested references.
              bool isRef = k == "main" || k == "itemObject" || k == "levelReference" || k == "levelAvatar" || k == "storyAvatar";
              if (isRef && v.is_string()) {
                EXPECT_TRUE(cat->Find(v.get<std::string>())) << e.key << " names '" << v << "'";
              }
              walk(v);
            }
          } else if (j.is_array()) {
            for (auto& v : j) walk(v);
          }
        };
        walk(data->json);
      }
      // Levels name their option pictures and sprites by key: each must be a texture of the catalog.
      if (auto obj = std::dynamic_pointer_cast<const ObjectAsset>(asset)) {
        // Names are gathered over the whole document first and checked afterwards, so a picture
        // used twice is also checked twice.
        std::vector<std::string> pictures;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
          if (j.is_object()) {
            for (auto& [k, v] : j.items()) {
              if ((k == "optionSprite" || k == "sprite") && v.is_string()) pictures.push_back(v.get<std::string>());
              walk(v);
            }
          } else if (j.is_array()) {
            for (auto& v : j) walk(v);
          }
        };
        walk(obj->source);
        for (auto& p : pictures) {
          const AssetEntry* pic = cat->Find(p);
          // The null test comes first because a name missing from the catalog has no entry whose
          // type could be read.
          EXPECT_TRUE(pic && pic->type == AssetType::Texture) << e.key << " names the picture '" << p << "'";
        }
      }
    } catch (const std::exception& ex) {
      ADD_FAILURE() << e.key << ": " << ex.what();
    }
  }
}

}  // namespace
}  // namespace tt::test
