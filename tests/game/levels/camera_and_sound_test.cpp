/*
 * Drives the level camera and the in-game sound by posting bus events and changing game states,
 * then reads back camera position and size, clips, volume and mute flags. The camera fixture
 * builds the scene in SetUp, while the sound tests build it through Sound(), after storing
 * preferences or counting listeners. Tests advance app time by hand, but the music track loads on
 * a worker thread, so waiting for it also spends real time.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/stored_settings.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/bus/event_dispatcher.h"
#include "game/levels/camera_in_game_controller.h"
#include "game/levels/in_game_sound_manager.h"
#include "tests/game/levels/level_test_app.h"

namespace tt {
namespace {

using test::LevelTest;

TEST(CameraFit, TheSegmentSpansTheScreenWidth) {
  // The size is half the visible height in world units: 10 * 1920 / 1080 / 2 = 8.889.
  EXPECT_NEAR(CameraInGameController::FitSize({0, 0, 0}, {10, 0, 0}, 1080, 1920), 8.889f, 0.001f);
  // The stage's corners: its width decides, not the diagonal.
  EXPECT_NEAR(CameraInGameController::FitSize({-5.4f, -9.6f, 0}, {5.4f, 9.6f, 0}, 540, 960), 9.6f, 0.001f);
  // A zero pixel width yields 0 rather than a division by zero.
  EXPECT_EQ(CameraInGameController::FitSize({0, 0, 0}, {10, 0, 0}, 0, 960), 0.f);
}

class CameraControllerTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    BuildScene();
    cam = LevelManager::GameCam();
    // A fatal failure in SetUp keeps the test body from running, so the tests use both pointers
    // unchecked.
    ASSERT_NE(cam, nullptr);
    controller = cam->GetComponent<CameraInGameController>();
    ASSERT_NE(controller, nullptr);
  }
  // Each pair is moveCamera and delayMove in seconds, and each entry gets the same path from x 0
  // to x 4.
  static Steps Pans(std::vector<std::pair<bool, float>> entries) {
    Steps s;
    for (auto [move, delay] : entries) {
      CameraData d;
      d.moveCamera = move;
      d.delayMove = delay;
      d.listPoints = {{0, 0, 0}, {4, 0, 0}};  // 4 units: a one-second pan
      s.camData.push_back(d);
    }
    return s;
  }
  float X() const { return cam->transform()->position().x; }
  Camera* cam = nullptr;
  CameraInGameController* controller = nullptr;
};

TEST_F(CameraControllerTest, FitsToTheLevelPointsAndKeepsThem) {
  EventDispatcher::Instance()->PostEvent(EventID::OnChangeCamSize, std::vector<Vec3>{{-5.4f, -9.6f, 0}, {5.4f, 9.6f, 0}});
  const float expected = 10.8f * cam->pixelHeight() / cam->pixelWidth() * 0.5f;
  EXPECT_NEAR(cam->orthographicSize(), expected, 0.001f);
  EXPECT_EQ(controller->listTf.size(), 2u);
  EventDispatcher::Instance()->PostEvent(EventID::OnChangeCamSize, std::vector<Vec3>{{1, 1, 1}});  // too few: kept
  EXPECT_NEAR(cam->orthographicSize(), expected, 0.001f);
}

TEST_F(CameraControllerTest, PansFollowTheStepsCameraData) {
  // Starting off at x 3 makes the jump to x 0 visible, and z -10 must survive although the path
  // points have z 0.
  cam->transform()->SetPosition({3, 0, -10});
  EventDispatcher::Instance()->PostEvent(EventID::OnPrologueStart, Pans({{true, 1}, {true, 2}}));
  EXPECT_EQ(cam->transform()->position(), (Vec3{0, 0, -10}));
  app.Advance(0.9);
  EXPECT_EQ(X(), 0.f);
  app.Advance(1.2);  // 2.1 s: the first pan (1 s long) has ended at x 4
  EXPECT_NEAR(X(), 4.f, 0.01f);
  EXPECT_EQ(controller->currentCamMoveStep, 1);
  // The 2 s delay counts from the first pan's start at 1 s; counted from its end at 2 s, the step
  // would still be 1 here.
  app.Advance(1.0);  // 3.1 s: the second pan started at 3 s, from 4 towards 4
  EXPECT_EQ(controller->currentCamMoveStep, 2);

  // A first entry that does not move means no pans at all for the step.
  EventDispatcher::Instance()->PostEvent(EventID::OnPrologueStart, Pans({{false, 0.5f}, {true, 0.5f}}));
  // Long enough for the second entry to have reached x 4 if it had run on its own.
  app.Advance(3);
  EXPECT_EQ(X(), 0.f);
  cam->transform()->SetPosition({2, 0, -10});
  EventDispatcher::Instance()->PostEvent(EventID::OnNextOrRetryLevel);
  EXPECT_EQ(cam->transform()->position(), (Vec3{0, 0, -10}));
}

class InGameSoundTest : public LevelTest {
 protected:
  // Builds the scene on every call, so a test calls it once and stores its preferences beforehand.
  InGameSoundManager* Sound() {
    BuildScene();
    auto* s = GameObject::Find("InGameSoundManager")->GetComponent<InGameSoundManager>();
    EXPECT_NE(s, nullptr);
    return s;
  }
  // The track is read on a worker thread: fails loudly when it never arrives.
  void WaitForTrack(InGameSoundManager* s) {
    // The one-millisecond sleep gives the worker real time, at least five seconds in total, and
    // stepping lets the app take in the result. The fatal check below leaves only this helper, so
    // the calling test carries on after a failure.
    for (int i = 0; i < 5000 && !s->musicSource->clip(); ++i) {
      app.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(s->musicSource->clip()) << "the track " << s->trackName() << " never loaded\n" << LogText();
  }
  // Added by a member initialiser, so the module is in the app before any scene is built.
  AudioSystem& audio = app.AddModule<AudioSystem>(AudioOutput::Silent);
};

TEST_F(InGameSoundTest, ATrackPlaysFadingInUnlessMusicIsOff) {
  InGameSoundManager* s = Sound();
  EXPECT_EQ(s->trackName().rfind("Bgm/Bgm Gameplay 0", 0), 0u);
  WaitForTrack(s);
  EXPECT_TRUE(s->musicSource->isPlaying());
  // Read right after the clip arrives, while the fade is still below full volume; 0.6 s later it
  // must be over.
  EXPECT_LT(s->musicSource->volume(), 1.f);
  app.Advance(0.6);
  EXPECT_FLOAT_EQ(s->musicSource->volume(), 1.f);
}

TEST_F(InGameSoundTest, WithMusicOffTheTrackLoadsButNeverStarts) {
  // A stored 1 means off, and the event's value below reads the same way: 0 unmutes, 1 mutes.
  PlayerPrefs::SetInt("BtnMusic", 1);
  InGameSoundManager* s = Sound();
  WaitForTrack(s);
  EXPECT_FALSE(s->musicSource->isPlaying());
  // Unmuting does not start a track that was held back at load.
  EventDispatcher::Instance()->PostEvent(EventID::OnMusicChange, 0);
  EXPECT_FALSE(s->musicSource->mute());
  EXPECT_FALSE(s->musicSource->isPlaying());
  EventDispatcher::Instance()->PostEvent(EventID::OnMusicChange, 1);
  EXPECT_TRUE(s->musicSource->mute());
}

TEST_F(InGameSoundTest, CuesFollowTheAnswerAndTheOutcome) {
  InGameSoundManager* s = Sound();
  // Needed before the comparisons below, where a missing cue could match an empty source as null
  // equals null.
  ASSERT_TRUE(s->pickOption && s->loseClip && s->winClip && s->optionAppear) << "a level cue is missing from the content";
  EventDispatcher::Instance()->PostEvent(EventID::OnPrologueDone);
  EXPECT_EQ(s->audioSource->clip(), s->optionAppear);
  EventDispatcher::Instance()->PostEvent(EventID::OnSelectFalseEnding);
  EXPECT_EQ(s->audioSource->clip(), s->pickOption);
  EXPECT_TRUE(s->audioSource->isPlaying());
  GameStateManager::GameOver();
  EXPECT_EQ(s->audioSource->clip(), s->loseClip);
  EventDispatcher::Instance()->PostEvent(EventID::OnPassLevel);
  EXPECT_EQ(s->audioSource->clip(), s->winClip);
  // No change event is posted: the stored value takes effect at the next cue.
  PlayerPrefs::SetInt("BtnSound", 1);
  EventDispatcher::Instance()->PostEvent(EventID::OnSelectTrueEnding);
  EXPECT_TRUE(s->audioSource->mute());
  GameStateManager::Init();
  EXPECT_FLOAT_EQ(s->musicSource->volume(), InGameSoundManager::kInitVolume);
}

TEST_F(InGameSoundTest, AfterTheSceneGoesNoListenerIsLeft) {
  // The clamp treats a negative count as no listeners, so the plus-one below holds.
  const int before = std::max(0, EventDispatcher::Instance()->ListenerCount(EventID::OnMusicChange));
  InGameSoundManager* s = Sound();
  EXPECT_EQ(EventDispatcher::Instance()->ListenerCount(EventID::OnMusicChange), before + 1);
  const size_t states = GameStateManager::OnStateChanged().count();
  // The counts are read one step after Destroy, once the object's listeners are gone.
  GameObject::Destroy(s->gameObject());
  app.Step();
  EXPECT_EQ(EventDispatcher::Instance()->ListenerCount(EventID::OnMusicChange), before);
  EXPECT_LT(GameStateManager::OnStateChanged().count(), states);
  EventDispatcher::Instance()->PostEvent(EventID::OnMusicChange, 1);  // reaches nothing stale
}

}  // namespace
}  // namespace tt
