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
// One frame. On a fixed step a frame takes next to no time, so while a worker is busy (the asset
// loader, a remote-settings fetch) each frame lasts at least its step of wall time: the work is
// never timed out by frames that ran faster than the clock it is measured against. In real time
// the frame is paced to the target frame rate, as App::Run does.
void StepPaced(App& app);

}  // namespace tt
