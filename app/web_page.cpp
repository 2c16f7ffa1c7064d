// What the browser page may ask the running game (web build only): where a widget is, for the
// page's own test, and the saved progress it shows after a reload.
#ifdef __EMSCRIPTEN__  // the browser build only
#include "app/web_page.h"

#include <emscripten.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/display.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_test_driver.h"
#include "game/data/data_manager.h"
#include "game/data/user_data.h"
#include "game/levels/option_button.h"

namespace {
// The answer stays valid until the next call (the page copies it out at once).
const char* Answer(const nlohmann::json& j) {
  static std::string text;
  text = j.dump();
  return text.c_str();
}
}  // namespace

// {"found", "visible", "tappable", "x", "y", "text"}: x and y are the widget's centre as a share of
// the canvas from its top-left corner, so the page can turn them into a touch on the element.
extern "C" EMSCRIPTEN_KEEPALIVE const char* taletap_query(const char* path) {
  tt::App* app = tt::App::TryCurrent();
  if (!app || !path) return Answer({{"found", false}});
  tt::UITestDriver ui(*app);
  auto centre = ui.ScreenCenter(path);
  if (!centre) return Answer({{"found", false}});
  int w = 0, h = 0;
  if (auto* display = app->GetModule<tt::Display>(); display && display->renderer()) {
    w = display->renderer()->width();
    h = display->renderer()->height();
  }
  if (w <= 0 || h <= 0) return Answer({{"found", false}});
  return Answer({{"found", true},
                 {"visible", ui.IsVisible(path)},
                 {"tappable", ui.IsTappable(path)},
                 {"x", centre->x / w},
                 {"y", 1.0 - centre->y / h},
                 {"text", ui.GetText(path)}});
}

// The answer cards of the level on screen: [{"path", "right", "ad", "tappable", "x", "y"}], the
// same shares as above, so the page's test can answer as a player would.
extern "C" EMSCRIPTEN_KEEPALIVE const char* taletap_options() {
  nlohmann::json list = nlohmann::json::array();
  tt::App* app = tt::App::TryCurrent();
  tt::GameObject* row = app ? tt::GameObject::Find("GameCanvas/InGame/Options") : nullptr;
  if (!row) return Answer(list);
  for (int i = 0; i < row->transform()->childCount(); ++i) {
    tt::GameObject* go = row->transform()->GetChild(i)->gameObject();
    auto* option = go->GetComponent<tt::OptionButton>();
    if (!option || !go->activeInHierarchy()) continue;
    const std::string path = "GameCanvas/InGame/Options/" + go->name();
    nlohmann::json one = nlohmann::json::parse(taletap_query(path.c_str()));
    one["path"] = path;
    one["right"] = option->optionStage;
    one["ad"] = option->adsChoice;
    list.push_back(std::move(one));
  }
  return Answer(list);
}

// {"loaded", "level", "coins"} of the game in memory.
extern "C" EMSCRIPTEN_KEEPALIVE const char* taletap_progress() {
  if (!tt::App::TryCurrent()) return Answer({{"loaded", false}});
  auto* user = tt::DataManager::UserData();
  if (!user) return Answer({{"loaded", false}});
  return Answer({{"loaded", true}, {"level", user->level}, {"coins", user->totalCoin()}});
}

namespace tt {

void TellPageAutoplayDone(const std::string& summaryJson, bool ok) {
  EM_ASM({
    if (Module.taletapAutoplayDone) Module.taletapAutoplayDone(UTF8ToString($0), !!$1);
  }, summaryJson.c_str(), ok ? 1 : 0);
}

}  // namespace tt

#endif  // __EMSCRIPTEN__
