/*
 * Drives the skeleton through a chain: prologue, idle, then win and win idle once ShowWinGame is
 * called. Each step that has a follow-up hangs it on the completion of its track entry, kept in a
 * single waiting slot. Starting another animation clears that slot first, so a replaced animation
 * can no longer trigger its follow-up.
 */
#include "game/levels/dop_level_base.h"

#include "engine/core/game_object.h"
#include "engine/core/sequence.h"
#include "engine/core/transform.h"
#include "game/bus/event_dispatcher_extension.h"
#include "game/bus/game_state_manager.h"
#include "game/data/data_manager.h"
#include "game/data/user_data.h"
#include "game/levels/level_reports.h"
#include "game/levels/level_skeleton.h"

namespace tt {

std::vector<Vec3> DOPLevelBase::PointPositions() const {
  std::vector<Vec3> out;
  for (const auto& p : points)
    if (Transform* t = p.get()) out.push_back(t->position());
  return out;
}

SkeletonAnimation* DOPLevelBase::Skeleton() const {
  if (SkeletonAnimation* s = skeleton.get()) return s;
  return gameObject() ? GetComponent<SkeletonAnimation>() : nullptr;
}

void DOPLevelBase::ReportFault(const std::string& what) const {
  LevelReports::ContentFault("[DOPLevel] " + what + " in level " + (gameObject() ? name() : std::string()));
}

// Points already set win over the names. A name that is not found is reported and skipped, so the
// list can end up shorter than pointNames.
void DOPLevelBase::ResolvePoints() {
  if (!points.empty()) return;
  for (const auto& n : pointNames) {
    if (Transform* t = transform()->Find(n)) points.emplace_back(t);
    else ReportFault("point '" + n + "' not found");
  }
}

void DOPLevelBase::OnEnable() {
  ResolvePoints();
  tempCheck = false;
  isLevelPassed = false;
  ShowPrologue();
  PostEvent(this, EventID::OnLevelLoaded);
  PostEvent(this, EventID::OnLevelReady, 1);
}

void DOPLevelBase::OnDisable() { StopWaiting(); }

void DOPLevelBase::ShowPrologue() {
  isReadyToInteract = false;
  PlayOnce(kPrologue, [this] { OnPrologueDone(); });
  PostEvent(this, EventID::OnChangeCamSize, PointPositions());
}

// Touches open here and not before, and tempCheck lets the body run once per enable.
void DOPLevelBase::OnPrologueDone() {
  if (tempCheck) return;
  tempCheck = true;
  PlayLoop(kPrologueIdle);
  isReadyToInteract = true;
  const UserData* u = DataManager::UserData();
  if (u && !u->isDopDragTutShowed) PostEvent(this, EventID::OnDOPDragTutStart);
}

void DOPLevelBase::ShowWinGame() {
  PlayOnce(kWin, [this] {
    PlayLoop(kWinIdle, [this] {
      if (isLevelPassed) return;
      // Set before the delay starts, so a second call cannot start another pass sequence.
      isLevelPassed = true;
      struct Pass {
        static Sequence Run(DOPLevelBase* self) {
          co_await WaitSeconds{kPassLevelDelay};
          PostEvent(self, EventID::OnPassLevel);
          GameStateManager::Complete();
        }
      };
      StartSequence(Pass::Run(this));
    });
  });
}

void DOPLevelBase::StopWaiting() {
  LevelSkeleton::RemoveComplete(_waitingEntry, _waitingId);
  _waitingEntry.reset();
  _waitingId = 0;
}

// The caller must have emptied the slot first, as it is overwritten here without unsubscribing.
void DOPLevelBase::Wait(const std::shared_ptr<TrackEntry>& entry, std::function<void()> then) {
  _waitingEntry = entry;
  _waitingId = LevelSkeleton::OnComplete(entry, this, [this, then = std::move(then)](TrackEntry&) {
    // The slot is emptied before the follow-up runs, because the follow-up usually plays the next
    // animation and fills the slot again. Clearing it afterwards would lose that new subscription.
    _waitingEntry.reset();
    _waitingId = 0;
    then();
  });
}

namespace {
// The function is taken by value so that the coroutine's own frame keeps it alive across the wait.
Sequence NextFrame(std::function<void()> f) {
  co_await WaitFrame{};
  f();
}
}  // namespace

void DOPLevelBase::PlayOnce(const std::string& anim, std::function<void()> then) {
  StopWaiting();
  SkeletonAnimation* sk = Skeleton();
  std::shared_ptr<TrackEntry> entry;
  if (sk && LevelSkeleton::FindAnimation(sk, anim)) entry = LevelSkeleton::SetAnimation(sk, 0, anim, false);
  if (!entry) {
    ReportFault("animation '" + anim + "' not found");
    StartSequence(NextFrame(std::move(then)));
    return;
  }
  Wait(entry, std::move(then));
}

void DOPLevelBase::PlayLoop(const std::string& anim, std::function<void()> onFirstLoop) {
  StopWaiting();
  SkeletonAnimation* sk = Skeleton();
  std::shared_ptr<TrackEntry> entry;
  if (sk && LevelSkeleton::FindAnimation(sk, anim)) entry = LevelSkeleton::SetAnimation(sk, 0, anim, true);
  if (!entry) {
    ReportFault("animation '" + anim + "' not found");
    if (onFirstLoop) StartSequence(NextFrame(std::move(onFirstLoop)));
    return;
  }
  if (onFirstLoop) Wait(entry, std::move(onFirstLoop));
}

}  // namespace tt
