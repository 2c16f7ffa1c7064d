#include <gtest/gtest.h>


#include "engine/assets/asset_system.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/game_object.h"
#include "game/util/file_extend.h"
#include "tests/game/data/data_test_app.h"
#include "tests/support/wait_for_worker.h"

namespace tt {
namespace {

using test::DataTest;

class PackedResourcesTest : public DataTest {};

// Generated content (the music) is not under content/: it is found through the asset catalog.
TEST_F(PackedResourcesTest, GeneratedMusicComesThroughTheAssetCatalog) {
  const AssetEntry* track = nullptr;
  for (const AssetEntry* e : AssetSystem::Current().catalog().InFolder("tracks"))
    if (e->type == AssetType::Audio) track = e;
  if (!track) GTEST_SKIP() << "the build's catalog lists no music";
  auto* files = GameObject::Create("Files")->AddComponent<FileExtend>();
  std::optional<FileStatus> status, wrongType;
  std::shared_ptr<AudioClip> clip;
  files->StartSequence(FileExtend::DOGetRes<AudioClip>([&](auto c, FileStatus s) { clip = c; status = s; }, track->key));
  // The catalog's entry is audio: asked for as a picture it is not found.
  files->StartSequence(FileExtend::DOGetRes<Texture>([&](auto, FileStatus s) { wrongType = s; }, track->key));
  // The file is read on a worker.
  test::WaitForWorker([&] { return status && wrongType; }, [&] { app.Step(); }, "the packed music was never read");
  EXPECT_EQ(status, FileStatus::Success);
  ASSERT_TRUE(clip);
  EXPECT_GT(clip->length(), 0);
  EXPECT_EQ(wrongType, FileStatus::NotFound);
}

}  // namespace
}  // namespace tt
