#ifdef __EMSCRIPTEN__  // the browser build only
#include "engine/core/browser_storage.h"

#include <emscripten.h>

#include <functional>
#include <mutex>

#include "engine/core/app.h"
#include "engine/core/data_folder.h"
#include "engine/core/log.h"

namespace tt {

namespace {
struct StorageState {
  std::string problem;
  std::function<void(const std::string&)> listener;
  bool told = false;
};
StorageState& State() {
  static StorageState s;
  return s;
}

// The listener hears of the problem once, inside a frame, where the game's objects are current.
void TellListener() {
  auto& s = State();
  if (s.problem.empty() || s.told || !s.listener) return;
  App* app = App::TryCurrent();
  if (!app) return;
  s.told = true;
  app->PostToMainThread([] {
    auto& st = State();
    if (st.listener) st.listener(st.problem);
  });
}
}  // namespace

namespace BrowserStorage {

void RequestSync() {
  EM_ASM({
    if (Module.taletapStorage) Module.taletapStorage.sync();
  });
}

std::string Problem() { return State().problem; }

}  // namespace BrowserStorage

std::string DataFolderPersistenceProblem() { return State().problem; }

void OnDataFolderPersistenceProblem(std::function<void(const std::string&)> listener) {
  State().listener = std::move(listener);
  State().told = false;
  TellListener();
}

}  // namespace tt

// Called by the page when the storage is refused at start or a copy fails; the first reason stays.
extern "C" EMSCRIPTEN_KEEPALIVE void taletap_storage_problem(const char* why) {
  auto& s = tt::State();
  if (!s.problem.empty()) return;
  s.problem = why && *why ? why : "the browser refused to store the game's data";
  tt::Log::Warning("[Storage] progress will not outlive this page: " + s.problem);
  tt::TellListener();
}

#endif  // __EMSCRIPTEN__
