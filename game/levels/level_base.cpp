/*
 * Runs a story level as a series of steps, each made of a prologue, an idle loop and an ending
 * picked by event. Enabling resolves the named points, announces the level and plays the prologue
 * of the current step. A right or ad ending moves on to the next step, or passes the level after
 * the last one, while a wrong ending loses it. Two flags keep order: tempCheck lets a prologue
 * finish once, and _answered accepts one answer per step. Follow-ups wait in a single slot on the
 * playing track entry.
 */
#include "game/levels/level_base.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"
#include "engine/core/transform.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/user_data.h"
#include "game/levels/level_reports.h"
#include "game/levels/level_skeleton.h"
#include "game/services/firebase_manager.h"

namespace tt {
namespace {

constexpr const char* kCheckTag = "[Check Crash Animation] ";

bool SoundOff() { return PlayerPrefs::GetInt("BtnSound", 0) != 0; }

// Fills the first {0} and the first {1}; a placeholder the pattern lacks is passed over. With
// "premium_{0}_level_start_{1}", 2 and 7 the result is "premium_2_level_start_7".
std::string Format(std::string_view pattern, const std::string& a, const std::string& b = {}) {
  std::string out(pattern);
  if (auto p = out.find("{0}"); p != std::string::npos) out.replace(p, 3, a);
  if (auto p = out.find("{1}"); p != std::string::npos) out.replace(p, 3, b);
  return out;
}

}  // namespace

// Step numbers count from 0, so "prologue" on the second step gives "prologue_1".
std::string LevelBase::AnimName(std::string_view base, int step) {
  return std::string(base) + "_" + std::to_string(step);
}

// An index outside the list yields an empty step, so the events can still be posted for a level
// without steps.
Steps LevelBase::CurrentSteps() const {
  if (currentStep < 0 || currentStep >= static_cast<int>(steps.size())) return {};
  return steps[static_cast<size_t>(currentStep)];
}

std::vector<Vec3> LevelBase::PointPositions() const {
  std::vector<Vec3> out;
  for (const auto& p : points)
    if (Transform* t = p.get()) out.push_back(t->position());
  return out;
}

SkeletonAnimation* LevelBase::Skeleton() const {
  if (SkeletonAnimation* s = skeleton.get()) return s;
  return gameObject() ? GetComponent<SkeletonAnimation>() : nullptr;
}

std::string LevelBase::LevelName() const { return gameObject() ? name() : std::string(); }

bool LevelBase::StepHasOptions(int step) const {
  return step >= 0 && step < static_cast<int>(steps.size()) && !steps[static_cast<size_t>(step)].optionDatas.empty();
}

void LevelBase::ResolvePoints() {
  Transform* self = transform();
  auto find = [self](const std::string& n) -> Transform* {
    if (Transform* t = self->Find(n)) return t;
    return nullptr;
  };
  if (points.empty()) {
    for (const auto& n : pointNames) {
      if (Transform* t = find(n)) points.emplace_back(t);
      else LevelReports::ContentFault("[LevelBase] point '" + n + "' not found in " + LevelName());
    }
  }
  for (auto& step : steps)
    for (auto& cam : step.camData) {
      // A list already filled is kept, so enabling again does not add the same positions twice.
      // Positions are stored as they are now, unlike points, which are read afresh from their
      // transforms.
      if (!cam.listPoints.empty() || cam.pointNames.empty()) continue;
      for (const auto& n : cam.pointNames)
        if (Transform* t = find(n)) cam.listPoints.push_back(t->position());
        else LevelReports::ContentFault("[LevelBase] camera point '" + n + "' not found in " + LevelName());
    }
}

void LevelBase::OnEnable() {
  RegisterListener(this, EventID::OnSelectTrueEnding, Callback::Of(this, &LevelBase::OnSelectTrueEnding));
  RegisterListener(this, EventID::OnSelectFalseEnding, Callback::Of(this, &LevelBase::OnSelectFalseEnding));
  RegisterListener(this, EventID::OnWatchAds, Callback::Of(this, &LevelBase::OnWatchAds));
  RegisterListener(this, EventID::OnSoundChange, Callback::Of(this, &LevelBase::OnSoundChange));
  // Has to come before the events below, because the step they carry is a copy and would otherwise
  // lack its camera positions.
  ResolvePoints();
  _answered = false;

  if (steps.empty()) LevelReports::ContentFault(kCheckTag + std::string("no steps in level ") + LevelName());
  for (int i = 0; i < static_cast<int>(steps.size()); ++i)
    if (!StepHasOptions(i))
      LevelReports::ContentFault(kCheckTag + std::string("step ") + std::to_string(i) + " has no options in level " +
                                 LevelName());

  // A true result means the check has already posted both events with a reduced step, so posting
  // them here as well would announce the level twice.
  if (!CheckAdsEnding()) {
    PostEvent(this, EventID::OnLevelLoaded, CurrentSteps());
    PostEvent(this, EventID::OnLevelReady, static_cast<int>(steps.size()));
  }
  PostEvent(this, EventID::OnChangeCamSize, PointPositions());
  ShowPrologue();
  StartLoopSource();
  LogLevelStart();
}

void LevelBase::OnDisable() {
  RemoveListener(this, EventID::OnSelectTrueEnding, Callback::Of(this, &LevelBase::OnSelectTrueEnding));
  RemoveListener(this, EventID::OnSelectFalseEnding, Callback::Of(this, &LevelBase::OnSelectFalseEnding));
  RemoveListener(this, EventID::OnWatchAds, Callback::Of(this, &LevelBase::OnWatchAds));
  RemoveListener(this, EventID::OnSoundChange, Callback::Of(this, &LevelBase::OnSoundChange));
  // The waiting callback holds this object, so it is withdrawn to keep a late completion from
  // driving a disabled level.
  LevelSkeleton::RemoveComplete(_waitingEntry, _waitingId);
  _waitingEntry.reset();
  _waitingId = 0;
}

// Looks at levels whose first step has exactly three options. Returns true only when it has
// announced the level itself; on false the caller must do so.
bool LevelBase::CheckAdsEnding() {
  if (steps.empty() || steps[0].optionDatas.size() != 3) return false;
  SkeletonAnimation* sk = Skeleton();
  if (!sk) {
    LevelReports::ContentFault(kCheckTag + std::string("skeleton not found in ") + LevelName());
    return false;
  }
  if (LevelSkeleton::FindAnimation(sk, kAdsEndingCheck)) return false;
  // Without its ending the ad option cannot be played: offer the step without it.
  Steps reduced = CurrentSteps();
  // Ad options are dropped and at most two others stay, in their order. Right, wrong and ad leaves
  // right and wrong; three options without an ad among them leave the first two.
  std::vector<OptionData> kept;
  for (const auto& o : reduced.optionDatas)
    if (!o.optionAds && kept.size() < 2) kept.push_back(o);
  reduced.optionDatas = std::move(kept);
  PostEvent(this, EventID::OnLevelLoaded, reduced);
  PostEvent(this, EventID::OnLevelReady, static_cast<int>(steps.size()));
  LevelReports::ContentFault(kCheckTag + std::string("ads option animation not found in level ") + LevelName());
  return true;
}

void LevelBase::ShowPrologue() {
  // Both flags are cleared before playback so that each new step can finish its prologue and take
  // an answer.
  tempCheck = false;
  _answered = false;
  PostEvent(this, EventID::OnPrologueStart, CurrentSteps());
  const int step = currentStep;
  PlayOnce(AnimName("prologue", step), [this, step] { OnPrologueDone(step); });
  SetAndPlaySound(prologueClip, loopIntro);
}

// The step number was captured when the prologue began, so a completion belonging to an earlier
// step is ignored.
void LevelBase::OnPrologueDone(int step) {
  if (tempCheck || step != currentStep) return;
  tempCheck = true;
  PlayLoop(AnimName("prologue_idle", step));
  SetAndPlaySound(prologueIdleClip, true);
  PostEvent(this, EventID::OnPrologueDone);
  // Nothing to choose on this step: it plays on as if answered right rather than waiting forever;
  // posted, so the screen and the sound hear an answer as usual.
  if (!StepHasOptions(step)) PostEvent(this, EventID::OnSelectTrueEnding);
}

// The three answer handlers share _answered: the first answer on a step counts, and later ones do
// nothing until the next prologue.
void LevelBase::OnSelectTrueEnding(const EventParam& data) {
  if (_answered) return;
  _answered = true;
  PlayEnding("dap an", "dap an_idle", optionTrueClip, data);
}

void LevelBase::OnWatchAds(const EventParam& data) {
  if (_answered) return;
  _answered = true;
  // With no ad ending for this step, the right ending's animations play instead, still with the ad
  // clip, and the level moves on in the same way.
  if (!LevelSkeleton::FindAnimation(Skeleton(), AnimName("dap an_ads", currentStep))) {
    ReportMissing(AnimName("dap an_ads", currentStep));
    PlayEnding("dap an", "dap an_idle", optionAdsClip, data);
    return;
  }
  PlayEnding("dap an_ads", "dap an_ads_idle", optionAdsClip, data);
}

void LevelBase::PlayEnding(std::string_view base, std::string_view idleBase, const AudioClipPtr& clip,
                           EventParam data) {
  SetAndPlaySound(clip, false);
  // Both names are built from the step as it is now, since the follow-up may raise currentStep.
  const int step = currentStep;
  std::string idle = AnimName(idleBase, step);
  // The idle loop starts before the level moves on. On the last step it fills the pass delay; on
  // an earlier one the next prologue replaces it at once.
  PlayOnce(AnimName(base, step), [this, idle, data] {
    PlayLoop(idle);
    AfterRightEnding(data);
  });
}

void LevelBase::AfterRightEnding(const EventParam& data) {
  if (steps.size() > 1 && currentStep < static_cast<int>(steps.size()) - 1) {
    // Raised first, because ShowPrologue and the event both read it. With three steps, steps 0 and
    // 1 lead to 1 and 2, and step 2 falls through to the pass.
    ++currentStep;
    ShowPrologue();
    PostEvent(this, EventID::OnNextStep, CurrentSteps());
    return;
  }
  // The pass delay runs on the game clock, so a paused game does not win behind the pause screen.
  struct Pass {
    // The level and payload come in as parameters, which the coroutine frame keeps across the
    // wait. Captures of a lambda coroutine would be gone once the lambda object was destroyed.
    static Sequence Run(LevelBase* self, EventParam payload) {
      co_await WaitSeconds{kPassLevelDelay};
      PostEvent(self, EventID::OnPassLevel, payload);
      GameStateManager::Complete(payload);
    }
  };
  StartSequence(Pass::Run(this, data));
}

// A wrong answer ends the level on whichever step it comes, so no step count is checked.
void LevelBase::OnSelectFalseEnding(const EventParam& data) {
  if (_answered) return;
  _answered = true;
  SetAndPlaySound(optionFalseClip, false);
  const int step = currentStep;
  std::string idle = AnimName("sai_idle", step);
  PlayOnce(AnimName("sai", step), [this, idle, data] {
    PlayLoop(idle);
    Log::Info("False ending => Game Over");
    // Real time: the loss comes even while the game clock is slowed or stopped.
    struct Lose {
      static Sequence Run(LevelBase* self, EventParam payload) {
        co_await WaitRealSeconds{kFalseEndingDelay};
        self->LogLevelFalse();
        GameStateManager::GameOver(payload);
      }
    };
    StartSequence(Lose::Run(this, data));
  });
}

// Applies to sounds already playing; a payload without a number counts as sound on.
void LevelBase::OnSoundChange(const EventParam& data) {
  const bool mute = data.ValueOr<int>(0) == 1;
  if (AudioSource* s = soundSource.get()) s->SetMute(mute);
  if (AudioSource* s = loopSource.get()) s->SetMute(mute);
}

// Starting a clip replaces the one before it. Without a clip nothing is touched, so the previous
// sound, a looping one included, plays on.
void LevelBase::SetAndPlaySound(const AudioClipPtr& clip, bool loop) {
  AudioSource* s = soundSource.get();
  if (!s || !clip) return;
  s->SetMute(SoundOff());
  s->SetClip(clip);
  s->SetLoop(loop);
  s->Play();
}

// The ambient loop has its own source, so the clips that change with each step do not cut it off.
void LevelBase::StartLoopSource() {
  AudioSource* s = loopSource.get();
  if (!enableLoopSource || !s || !loopAudio) return;
  s->SetMute(SoundOff());
  s->SetClip(loopAudio);
  s->SetLoop(true);
  s->Play();
}

void LevelBase::LogLevelStart() {
  UserData* u = DataManager::UserData();
  if (!u) return;
  if (u->isInPremiumProgress) {
    // A selection of -1 means none was made, and the player's own progress counts instead. With
    // selectedLevel -1 and level 12, the plain branch below logs "level_start_12".
    const int s = u->selectedStory != -1 ? u->selectedStory : u->currentStory;
    const int l = u->selectedPremiumLevel;
    FirebaseManager::LogLevelStart(l, Format("premium_{0}_level_start_{1}", std::to_string(s), std::to_string(l)));
  } else {
    const int n = u->selectedLevel != -1 ? u->selectedLevel : u->level;
    FirebaseManager::LogLevelStart(n, Format("level_start_{0}", std::to_string(n)));
  }
}

// Picks story and level by the same rule as LogLevelStart, so a loss is logged under the numbers
// of its start as long as the user data has not changed.
void LevelBase::LogLevelFalse() {
  UserData* u = DataManager::UserData();
  if (!u) return;
  if (u->isInPremiumProgress) {
    const int s = u->selectedStory != -1 ? u->selectedStory : u->currentStory;
    const int l = u->selectedPremiumLevel;
    FirebaseManager::LogLevelFalse(l, Format("premium_{0}_level_false_{1}", std::to_string(s), std::to_string(l)));
  } else {
    const int n = u->selectedLevel != -1 ? u->selectedLevel : u->level;
    FirebaseManager::LogLevelFalse(n, Format("level_false_{0}", std::to_string(n)));
  }
}

void LevelBase::ReportMissing(const std::string& anim) {
  LevelReports::ContentFault(kCheckTag + std::string("animation '") + anim + "' not found in level " + LevelName());
}

void LevelBase::PlayOnce(const std::string& anim, std::function<void()> then) {
  // The old follow-up is withdrawn before the new animation is set, so replacing a track cannot
  // set it off.
  LevelSkeleton::RemoveComplete(_waitingEntry, _waitingId);
  _waitingEntry.reset();
  _waitingId = 0;
  SkeletonAnimation* sk = Skeleton();
  std::shared_ptr<TrackEntry> entry;
  if (sk && LevelSkeleton::FindAnimation(sk, anim)) entry = LevelSkeleton::SetAnimation(sk, 0, anim, false);
  if (!entry) {
    ReportMissing(anim);
    struct Next {
      static Sequence Run(std::function<void()> f) {
        co_await WaitFrame{};
        f();
      }
    };
    // Running a frame later lets the caller finish first. ShowPrologue starts its clip after this
    // call, so an immediate follow-up would start the idle clip only to have the prologue clip
    // replace it.
    StartSequence(Next::Run(std::move(then)));
    return;
  }
  _waitingEntry = entry;
  _waitingId = LevelSkeleton::OnComplete(entry, this, [this, then = std::move(then)](TrackEntry&) {
    // Emptied before the follow-up, which can reach PlayOnce again through the next step's
    // prologue; clearing afterwards would wipe the new wait.
    _waitingEntry.reset();
    _waitingId = 0;
    then();
  });
}

// Leaves the waiting slot alone, as a loop has no follow-up here. If the animation is missing, the
// track keeps what it was showing.
void LevelBase::PlayLoop(const std::string& anim) {
  SkeletonAnimation* sk = Skeleton();
  if (!sk || !LevelSkeleton::FindAnimation(sk, anim)) {
    ReportMissing(anim);
    return;
  }
  LevelSkeleton::SetAnimation(sk, 0, anim, true);
}

}  // namespace tt
