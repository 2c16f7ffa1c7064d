#pragma once
// The developer tools inside the running game: the hidden debug panel over every screen (counted
// on the main screen's level badge) and the store screenshots, built last in the first scene, and
// the hooks of the lower floors that wait for them (the streak line, the ads' verbose diagnostics,
// the UI manager's debug change, the selection screens' unlock-alls, the bot).
//
//   RegisterGameScenes(app);
//   RegisterDevTools(app);
//   app.scenes().LoadScene(0);
namespace tt {

class App;

// Canvas order of the panel: over the screens, the loading screen and the consent popup, under
// the UI root's message popup and toasts.
inline constexpr int kDebugCanvasOrder = 90;
// Where the hidden button is (under the game's canvas).
inline constexpr const char* kDebugHiddenButton = "GameCanvas/MainScreen/Top/LevelBadge";

void RegisterDevTools(App& app);
// Builds the tools into the first scene being built (RegisterDevTools runs it there).
void BuildDevTools();

}  // namespace tt
