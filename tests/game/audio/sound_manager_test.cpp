// The sound-effect player on the silent output: the index at boot, on-demand loads, one-shots on
// short-lived objects, the sound switch, and the UI library's sounds.
#include <gtest/gtest.h>

#include "audio_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/stored_settings.h"
#include "engine/core/transform.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_obj.h"
#include "game/bus/event_dispatcher.h"
#include "game/ui/ui_sound.h"

namespace tt {
namespace {

// Plays effects by name through SoundManager and checks them by looking at the player's child
// objects, because each sound runs on an object of its own below the player. Tests pack short WAVs
// into a catalog first, then make the player, play and step frames. Clips are kept in an index by
// name, filled at start, by loading a folder or on first use, and the tests check what enters it.
// The sound switch is stored as 0 for on and 1 for off.
class SoundTest : public test::AudioTest {
 protected:
  SoundManager* MakePlayer(bool indexAtStart = false) {
    auto* go = GameObject::Create("Sound");
    sound = go->AddComponent<SoundManager>();
    // Both settings must be in place before the step, in which the player starts. Left at their
    // defaults, it would index the sounds and play the intro, adding objects that the tests would
    // count.
    sound->loadAllSoundsAtStart = indexAtStart;
    sound->soundIntro = "";
    app.Step();
    return sound;
  }
  // The live player objects under the sound player.
  std::vector<GameObject*> Kids() const {
    std::vector<GameObject*> out;
    // Objects already destroyed can still be attached as children, so they are filtered out.
    for (int i = 0; i < sound->transform()->childCount(); ++i)
      if (GameObject* go = sound->transform()->GetChild(i)->gameObject(); go->IsAlive()) out.push_back(go);
    return out;
  }
  int Temps(const std::string& name) const {
    int n = 0;
    // Only temporary objects carry this name, so sounds playing on pooled objects are not counted.
    for (GameObject* go : Kids()) n += go->name() == "TempAudio - " + name;
    return n;
  }
  void RunIndex(const std::string& path = "") {
    bool done = false;
    // The path and flag are passed as parameters because a coroutine keeps those in its own frame,
    // while captures would stay in the lambda object. The flag is set only after the inner load
    // has ended, which gives the frame loop something to wait for.
    auto seq = [](std::string p, bool* flag) -> Sequence {
      Sequence load = SoundManager::DOLoadAllSounds(std::move(p));
      co_await std::move(load);
      *flag = true;
    };
    sound->StartSequence(seq(path, &done));
    StepUntil([&] { return done; }, "the sound index");
  }

  SoundManager* sound = nullptr;
};

TEST_F(SoundTest, TheBootIndexHoldsEverySoundTheBuildMade) {
  // The build's own catalog: every synthesised effect is found under its name.
  size_t packed = 0;
  for (const AssetEntry* e : AssetSystem::Current().catalog().InFolder("Sounds")) packed += e->type == AssetType::Audio;
  if (packed == 0) GTEST_SKIP() << "the build's catalog lists no sounds";
  MakePlayer();
  RunIndex();
  // Equal sizes mean that no file was skipped and no two share a name.
  EXPECT_EQ(SoundManager::allSounds().size(), packed);
  for (const char* name : {"sfx_intro", "sfx_click", "sfx_crowd_applause_01", "sfx_crowd_oohs_03", "sfx_type",
                           "sfx_timer_0", "sfx_timer_1", "sfx_score_loop", "sfx_score_stop"})
    EXPECT_TRUE(SoundManager::allSounds().count(name)) << name;
  EXPECT_EQ(Logged("is not correct"), 0);
}

TEST_F(SoundTest, AWrongFolderIsLoggedAndLeavesTheIndexAlone) {
  // A negative length packs a file that cannot be decoded. sfx_a appears twice with different
  // lengths so that the kept clip can be recognised, and Broken holds nothing that loads.
  PackSounds({{"Sounds/sfx_a", 0.1}, {"Sounds/sfx_bad", -1}, {"Alt/sfx_a", 0.3}, {"Alt/sfx_b", 0.1}, {"Broken/sfx_c", -1}});
  MakePlayer();
  // An empty path stands for the Sounds folder. One broken file in it does not make the folder
  // wrong, since another one loads.
  SoundManager::LoadAllSounds("");
  AudioClipPtr first = SoundManager::allSounds().at("sfx_a");
  EXPECT_EQ(SoundManager::allSounds().count("sfx_bad"), 0u) << "a broken file is skipped";
  EXPECT_EQ(Logged("is not correct"), 0);
  SoundManager::LoadAllSounds("Nowhere");
  RunIndex("Nowhere");
  SoundManager::LoadAllSounds("Broken");
  RunIndex("Broken");
  // Each wrong folder is tried once by the direct call and once by the sequence, which gives two
  // messages.
  EXPECT_EQ(Logged("[LoadAllSounds] Nowhere is not correct!?"), 2);
  EXPECT_EQ(Logged("[LoadAllSounds] Broken is not correct!?"), 2);
  EXPECT_EQ(SoundManager::allSounds().size(), 1u);
  // A second folder adds its new names; a name already indexed keeps its first clip.
  RunIndex("Alt");
  EXPECT_EQ(SoundManager::allSounds().size(), 2u);
  EXPECT_EQ(SoundManager::allSounds().at("sfx_a"), first);
  // 0.1 s is the length of the copy in Sounds; the one in Alt lasts 0.3 s.
  EXPECT_NEAR(first->length(), 0.1, 0.001);
}

TEST_F(SoundTest, EachEffectPlaysOnItsOwnObjectThatGoesWhenItEnds) {
  PackSounds({{"Sounds/sfx_beep", 0.5}});
  MakePlayer();
  SoundManager::Play("sfx_beep");
  SoundManager::Play("sfx_beep");  // twice in a row: both play, overlapping
  EXPECT_EQ(Temps("sfx_beep"), 2);
  EXPECT_TRUE(SoundManager::allSounds().count("sfx_beep")) << "loaded and indexed on first use";
  for (GameObject* go : Kids()) {
    AudioSource* src = go->GetComponent<AudioSource>();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_FLOAT_EQ(src->volume(), 0.65f);
  }
  // At 0.45 s the 0.5 s clips still run; 0.1 s later, at 0.55 s, their objects must be gone.
  Run(0.45);
  EXPECT_EQ(Temps("sfx_beep"), 2);
  Run(0.1);
  EXPECT_EQ(Temps("sfx_beep"), 0);
  EXPECT_EQ(Kids().size(), 0u) << "freed after playing";
}

TEST_F(SoundTest, PooledObjectsAreReusedOnceIdle) {
  PackSounds({{"Sounds/sfx_beep", 0.2}});
  MakePlayer();
  // The size must be set before the pool is built from it.
  sound->soundObjTempList = 2;
  SoundManager::InitSoundObjTempList();
  for (int i = 0; i < 3; ++i) SoundManager::Play("sfx_beep");
  EXPECT_EQ(Temps("sfx_beep"), 1) << "the pool is busy: the third takes a temporary object";
  // 0.3 s outlasts the 0.2 s clip, so both pooled objects are idle again and the temporary one is
  // gone.
  Run(0.3);
  SoundManager::Play("sfx_beep");
  EXPECT_EQ(Temps("sfx_beep"), 0);
  EXPECT_EQ(SoundManager::soundObjList().size(), 2u);
}

TEST_F(SoundTest, TheSoundSwitchSilencesEverythingUntilTurnedBackOn) {
  PackSounds({{"Sounds/sfx_click", 0.1}, {"Sounds/sfx_toast", 0.1}});
  PlayerPrefs::SetInt("BtnSound", 1);
  MakePlayer();
  SoundManager::Play("sfx_click");
  UISound::Play("sfx_toast");  // toasts go through the same player
  EXPECT_EQ(Kids().size(), 0u);
  // Switched on: the click confirms it.
  PlayerPrefs::SetInt("BtnSound", 0);
  EventDispatcher::Instance()->PostEvent(EventID::OnSoundChange, 0);
  // The test plays nothing here: the player itself makes the click in response to the event.
  EXPECT_EQ(Temps("sfx_click"), 1);
  UISound::Play("sfx_toast");
  EXPECT_EQ(Temps("sfx_toast"), 1);
}

TEST_F(SoundTest, AnUnknownNameIsWarnedAndPlaysNothing) {
  PackSounds({{"Sounds/sfx_click", 0.1}});
  MakePlayer();
  SoundManager::Play("sfx_nothing");
  SoundManager::Play("");
  EXPECT_EQ(Kids().size(), 0u);
  EXPECT_EQ(Logged("[SoundManager]  There is no sound file with the name [sfx_nothing]"), 1);
  // A failed lookup must not leave an empty entry behind in the index.
  EXPECT_EQ(SoundManager::allSounds().count("sfx_nothing"), 0u);
}

TEST_F(SoundTest, StartIndexesAndPlaysTheIntroOnlyWithBothSwitchesOn) {
  PackSounds({{"Sounds/sfx_intro", 0.3}, {"Sounds/sfx_click", 0.1}});
  PlayerPrefs::SetInt("BtnMusic", 1);
  // Made directly and not through MakePlayer, which would turn off the very index and intro under
  // test.
  auto* quiet = GameObject::Create("Quiet")->AddComponent<SoundManager>();
  app.Step();
  EXPECT_EQ(quiet->transform()->childCount(), 0) << "no intro with the music off";
  GameObject::Destroy(quiet->gameObject());
  app.Step();
  EXPECT_FALSE(UISound::hasPlayer());

  PlayerPrefs::SetInt("BtnMusic", 0);
  sound = GameObject::Create("Sound")->AddComponent<SoundManager>();
  // No frame has passed yet, so the player registers with the UI sounds when it is added, not at
  // its first step.
  EXPECT_TRUE(UISound::hasPlayer());
  app.Step();
  EXPECT_EQ(Temps("sfx_intro"), 1);
  // The index is filled over several frames, so the test waits for both packed sounds to arrive.
  StepUntil([&] { return SoundManager::allSounds().size() == 2; }, "the index at start");
}

}  // namespace
}  // namespace tt
