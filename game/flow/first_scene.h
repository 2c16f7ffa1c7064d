#pragma once
// The game's scenes and its composition root. The first scene (build index 0) holds every manager
// and every screen for the whole run; one content scene at a time sits on top of it at scene
// index 1: "2_Idle" (build index 1) behind the main screen, or "3_Battle" (build index 2) for a
// level. The first scene's builder creates everything once and plugs the hooks the lower floors
// leave for it.
//
//   RegisterGameScenes(app);
//   app.scenes().LoadScene(0);
#include <functional>
#include <string>

namespace tt {

class App;
class Scene;

struct GameScenes {
  static constexpr const char* kFirst = "1_Main";
  static constexpr const char* kIdle = "2_Idle";
  static constexpr const char* kBattle = "3_Battle";  // built by the levels' BuildBattleScene
};

// Adds the three scenes to the App's build list, the first scene at index 0.
void RegisterGameScenes(App& app);
// Builds the first scene: managers, screens and hooks.
void BuildFirstScene(Scene& scene);
// Builders of the floors above the flow (the developer tools), run last in every first scene of
// this App; the executable adds them, so the first scene never includes what stands on it.
void AddFirstSceneBuilder(App& app, std::function<void()> build);

}  // namespace tt
