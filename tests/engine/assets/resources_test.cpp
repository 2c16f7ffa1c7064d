// Packed resources by path: the catalog's keys, loaded on demand and kept until unused.
#include <gtest/gtest.h>

#include "engine/assets/resources.h"
#include "tests/engine/assets/asset_test_util.h"

namespace tt::test {
namespace {

class ResourcesTest : public AssetTest {};

// Resources hands out shared pointers in place of handles, so whether an asset is unused depends
// on who still holds a pointer when UnloadUnusedAssets is called.
TEST_F(ResourcesTest, LoadsByPathKeepsAndUnloadsUnused) {
  AddFile("AdsSettingsAsset", "json", "AdsSettingsAsset.json", R"({"appKey": "k"})");
  AddFile("lang/en-UK", "json", "lang/en-UK.json", R"({"hello": "Hello"})", {"lang"});
  AddFile("lang/vi", "json", "lang/vi.json", R"({"hello": "Xin chao"})", {"lang"});
  AddFile("lang/bad", "json", "lang/bad.json", "{", {"lang"});
  Publish();

  auto ads = Resources::Load<JsonAsset>("AdsSettingsAsset");
  ASSERT_TRUE(ads);
  EXPECT_EQ(ads->json["appKey"], "k");
  EXPECT_EQ(Resources::Load("AdsSettingsAsset"), ads) << "loaded once, then handed out again";
  EXPECT_EQ(Resources::Load("Missing/thing"), nullptr);
  // The asset is in memory, but as JSON. Asking for another type gives null and does not reload
  // the file as text.
  EXPECT_EQ(Resources::Load<TextAsset>("AdsSettingsAsset"), nullptr) << "the wrong type reads as none";

  auto langs = Resources::LoadAll("lang");
  EXPECT_EQ(langs.size(), 2u) << "the broken file is skipped";

  // Held by us: kept. Dropped: unloaded.
  langs.clear();
  // Clearing the list only drops the pointers; this call frees the two languages. The settings
  // asset stays because ads still points to it.
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 2u);
  EXPECT_TRUE(AssetSystem::Current().IsInMemory("AdsSettingsAsset"));
  EXPECT_FALSE(AssetSystem::Current().IsInMemory("lang/vi"));
  ads.reset();
  EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
  // Nothing is left in memory, so the broken language file has left no trace either.
  EXPECT_EQ(AssetSystem::Current().inMemoryCount(), 0u);

  AssetHandle h = Resources::LoadAsync("lang/vi");
  ASSERT_TRUE(Pump(h));
  EXPECT_EQ(h.As<JsonAsset>()->json["hello"], "Xin chao");
  // A second request for the same path returns an equal handle, not a new one with its own count.
  EXPECT_EQ(Resources::LoadAsync("lang/vi"), h);
}

}  // namespace
}  // namespace tt::test
