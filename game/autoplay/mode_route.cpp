#include "game/autoplay/mode_route.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_test_driver.h"
#include "game/data/data_manager.h"
#include "game/data/level_catalogs.h"
#include "game/data/user_data.h"
#include "game/levels/dop_drag_level.h"
#include "game/levels/level_manager.h"
#include "game/screens/ui_main_screen.h"

namespace tt {

namespace {

constexpr const char* kTag = "[Autoplay] ";

// Frames a finger takes to carry the draggable: slow enough for the drag to follow it.
constexpr int kDragSteps = 16;

int DopCount() {
  const DOPLevelAsset* dops = DataManager::DOPLevelAsset();
  return dops ? static_cast<int>(dops->allDopLevels.size()) : 0;
}

const PremiumStory* Story(int index) {
  const PremiumStoryAsset* asset = DataManager::PremiumAsset();
  if (!asset || index < 0 || index >= static_cast<int>(asset->allStories.size())) return nullptr;
  return asset->allStories[static_cast<size_t>(index)].get();
}

DOPDragLevel* CurrentDragLevel() {
  LevelManager* manager = LevelManager::instance();
  GameObject* obj = manager ? manager->currentLevelObject.get() : nullptr;
  return obj ? obj->GetComponent<DOPDragLevel>() : nullptr;
}

// The middle of a collider's shape, in world space.
std::optional<Vec2> ColliderMiddle(const Collider2D& c) {
  Vec2 local = c.offset;
  if (const auto* poly = dynamic_cast<const PolygonCollider2D*>(&c)) {
    if (poly->points.empty()) return std::nullopt;
    Vec2 sum{0, 0};
    for (Vec2 p : poly->points) sum = sum + p;
    local = local + sum * (1.f / static_cast<float>(poly->points.size()));
  }
  return c.transform()->TransformPoint(Vec3(local.x, local.y, 0)).xy();
}

bool OnScreen(Vec2 p, float margin) {
  return p.x >= margin && p.y >= margin && p.x <= Screen::width() - margin && p.y <= Screen::height() - margin;
}

}  // namespace

std::optional<AutoplayMode> ParseAutoplayMode(const std::string& text) {
  if (text == "story") return AutoplayMode::Story;
  if (text == "drag") return AutoplayMode::Drag;
  if (text == "premium") return AutoplayMode::Premium;
  return std::nullopt;
}

const char* AutoplayModeName(AutoplayMode mode) {
  switch (mode) {
    case AutoplayMode::Story: return "story";
    case AutoplayMode::Drag: return "drag";
    case AutoplayMode::Premium: return "premium";
  }
  return "story";
}

void AddModeSummary(nlohmann::ordered_json& j, const ModeSummary& s) {
  j["mode"] = AutoplayModeName(s.mode);
  if (s.mode == AutoplayMode::Story) return;
  j["modeLevels"] = s.levels;
  if (s.mode == AutoplayMode::Drag) j["dopLevel"] = s.dopLevel;
  if (s.mode == AutoplayMode::Premium) j["premiumLevels"] = s.premiumLevels;
}

ModeRoute::ModeRoute(App& app, UITestDriver& driver, AutoplayMode mode, Stuck onStuck)
    : _app(app), _driver(driver), _mode(mode), _onStuck(std::move(onStuck)) {}

bool ModeRoute::ModeOpen() const {
  const UIMainScreen* home = UIMainScreen::Instance();
  const UserData* u = DataManager::UserData();
  if (!home || !u) return false;
  switch (_mode) {
    case AutoplayMode::Story: return true;
    case AutoplayMode::Drag: return UIMainScreen::IsUnlocked(home->levelToUnlockBtnNewAdvanture, u->level);
    case AutoplayMode::Premium: return UIMainScreen::IsUnlocked(home->levelToUnlockBtnPremium, u->level);
  }
  return false;
}

bool ModeRoute::InMode() const {
  const UserData* u = DataManager::UserData();
  const PlayMode playMode = DataManager::flags().playMode;
  switch (_mode) {
    case AutoplayMode::Story: return true;
    case AutoplayMode::Drag: return playMode == PlayMode::DOP;
    case AutoplayMode::Premium: return playMode == PlayMode::ABChoice && u && u->selectedStory != -1;
  }
  return false;
}

bool ModeRoute::LevelCounts() const { return InMode(); }

bool ModeRoute::AtHome() {
  _leaving = false;
  switch (_mode) {
    case AutoplayMode::Story: return _driver.TapIfTappable(kMainPlay);
    case AutoplayMode::Drag: return DragHome();
    case AutoplayMode::Premium: return PremiumHome();
  }
  return false;
}

bool ModeRoute::DragHome() {
  const UserData* u = DataManager::UserData();
  const int count = DopCount();
  if (u && count > 0) {
    const int frontier = std::clamp(u->dopLevel, 0, count - 1);
    if (_driver.TapIfTappable(kDopLevels + std::to_string(frontier))) return true;
  }
  if (_driver.TapIfEnabled(kMainDrag)) return true;
  // Still locked: the story levels open it.
  return !ModeOpen() && _driver.TapIfTappable(kMainPlay);
}

bool ModeRoute::PremiumHome() {
  const UserData* u = DataManager::UserData();
  const PremiumStoryAsset* asset = DataManager::PremiumAsset();
  if (!u || !asset || asset->allStories.empty()) {
    if (_onStuck) _onStuck("no premium stories to play");
    return false;
  }
  // A story's level list is open: its current level (a finished story replays its first).
  if (const PremiumStory* open = Story(u->selectedStory)) {
    const int count = static_cast<int>(open->premiumLevels.size());
    const int slot = std::clamp(open->index, 0, PremiumStory::kMaxStories - 1);
    int level = u->premiumLevels[static_cast<size_t>(slot)];
    if (level < 0 || level >= count) level = 0;
    if (_driver.TapIfTappable(std::string(kStoryLevels) + open->storyName + " button " + std::to_string(level))) return true;
  }
  // The story list is open: the first story not finished yet, else the first.
  const PremiumStory* pick = nullptr;
  for (const auto& s : asset->allStories) {
    if (!s || s->index < 0 || s->index >= PremiumStory::kMaxStories) continue;
    if (u->premiumLevels[static_cast<size_t>(s->index)] < static_cast<int>(s->premiumLevels.size())) {
      pick = s.get();
      break;
    }
  }
  if (!pick) pick = asset->allStories.front().get();
  const std::string storyPath = kStories + std::to_string(pick->index);
  if (_driver.IsTappable(storyPath)) {
    const bool locked = !u->isStoryUnlocked[static_cast<size_t>(std::clamp(pick->index, 0, 4))];
    if (locked) {
      // The tap asks for its video; a story still locked after a few tries, a few seconds apart so
      // the network can load one, has none to give.
      const double now = _app.time().unscaledTime;
      if (_unlockStory != pick->index) _unlockStory = pick->index, _unlockTries = 0, _nextUnlockTry = now;
      if (now < _nextUnlockTry) return false;
      _nextUnlockTry = now + kUnlockRetrySeconds;
      if (++_unlockTries > kMaxUnlockTries) {
        if (_onStuck) _onStuck("premium story " + std::to_string(pick->index) + " stayed locked after " +
                               std::to_string(kMaxUnlockTries) + " videos");
        return false;
      }
    }
    return _driver.TapIfTappable(storyPath);
  }
  if (_driver.TapIfEnabled(kMainPremium)) return true;
  return !ModeOpen() && _driver.TapIfTappable(kMainPlay);
}

bool ModeRoute::InLevel() {
  if (_mode == AutoplayMode::Story) return false;
  if (!InMode()) {
    if (!ModeOpen()) return false;
    // The mode is open now: home, to take it from there.
    if (_driver.TapIfTappable(kPause)) {
      _leaving = true;
      return true;
    }
    return false;
  }
  return _mode == AutoplayMode::Drag && Drag();
}

bool ModeRoute::InPause() { return _leaving && _driver.TapIfTappable(kPauseHome); }

std::optional<std::pair<Vec2, Vec2>> ModeRoute::DragPoints(const DOPDragLevel& level, int attempt) {
  const Camera* cam = LevelManager::GameCam();
  GameObject* obj = level.Draggable();
  if (!cam || !obj || !obj->activeInHierarchy()) return std::nullopt;
  // A point of the draggable the finger can take it by: the middle of one of its colliders, if
  // nothing else is hit there first.
  std::optional<Vec2> grip;
  for (Collider2D* c : obj->GetComponentsInChildren<Collider2D>()) {
    std::optional<Vec2> mid = ColliderMiddle(*c);
    if (!mid) continue;
    Collider2D* hit = Physics2D::OverlapPoint(*mid);
    if (hit && (hit->gameObject() == obj || hit->transform()->IsChildOf(obj->transform()))) {
      grip = mid;
      break;
    }
  }
  if (!grip) return std::nullopt;
  const Transform* root = level.transform();
  const Vec3 start = obj->transform()->position();
  Vec3 goal;
  if (level.dragType == DragType::ToIdentifyPos && level.targetTf) {
    goal = level.targetTf->position();
  } else {
    // Half as far again as the level asks, along one of four ways (the attempt turns it) that
    // stays on screen.
    const float scale = std::max(std::abs(root->lossyScale().x), 1e-6f);
    const float far = level.distanceFromRootToPassLevel * 1.5f * scale;
    static constexpr Vec2 kWays[] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
    goal = start;
    for (int i = 0; i < 4; ++i) {
      const Vec2 way = kWays[(i + attempt) % 4];
      const Vec3 end = start + Vec3(way.x * far, way.y * far, 0);
      if (OnScreen(cam->WorldToScreenPoint(Vec3(grip->x, grip->y, 0) + (end - start)).xy(), 40)) {
        goal = end;
        break;
      }
    }
  }
  // The draggable follows the finger by its movement, so the finger travels as far as the object must.
  const Vec3 from(grip->x, grip->y, 0);
  const Vec2 a = cam->WorldToScreenPoint(from).xy();
  const Vec2 b = cam->WorldToScreenPoint(from + (goal - start)).xy();
  return std::make_pair(a, b);
}

bool ModeRoute::Drag() {
  const int64_t frame = _app.time().frameCount;
  if (frame < _dragDoneFrame) return false;
  DOPDragLevel* level = CurrentDragLevel();
  if (!level || !level->isReadyToInteract) return false;
  // A level object's address may be reused by the next one: compare it as a live reference.
  if (_dragLevel.get() != level) _dragLevel = level, _dragTries = 0;
  if (_dragTries >= kMaxDragTries) {
    if (_onStuck) _onStuck("drag level did not pass after " + std::to_string(kMaxDragTries) + " drags");
    return false;
  }
  auto points = DragPoints(*level, _dragTries);
  if (!points) return false;
  ++_dragTries;
  const auto [a, b] = *points;
  Log::Info(std::string(kTag) + "frame " + std::to_string(frame) + ": drag from (" + std::to_string(int(a.x)) + ", " + std::to_string(int(a.y)) + ") to (" +
            std::to_string(int(b.x)) + ", " + std::to_string(int(b.y)) + ")");
  _driver.DragAt(a, b, kDragSteps);
  // Press, the steps and the release, plus a frame for the level to judge it.
  _dragDoneFrame = frame + kDragSteps + 4;
  return true;
}

ModeSummary ModeRoute::Summary(const UserData* saved, int levels) const {
  ModeSummary s;
  s.mode = _mode;
  s.levels = levels;
  if (saved) {
    s.dopLevel = saved->dopLevel;
    for (size_t i = 0; i < s.premiumLevels.size(); ++i) s.premiumLevels[i] = saved->premiumLevels[i];
  }
  return s;
}

}  // namespace tt
