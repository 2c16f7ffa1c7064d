#pragma once
// Plugs the engine's window, sound, input, UI and screenshot modules into a new App, in the order
// the frame needs them.
namespace tt {

class App;
struct Options;

// Call before the App exists: a headless run must pick SDL's dummy drivers first.
void PrepareEngine(const Options& options);
void AttachEngineModules(App& app, const Options& options);
// Ends the run: the last frame's screenshot, when screenshots are on.
void FinishEngineModules(App& app);

}  // namespace tt
