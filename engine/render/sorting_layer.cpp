/*
 * Keeps the ordered layer names and turns a name into its index, the sort value.
 */
#include "engine/render/sorting_layer.h"

#include <algorithm>
#include <set>

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace tt {

namespace {
struct SortingLayerState {
  std::vector<std::string> names{"Default"};
  std::set<std::string> warned;
};
SortingLayerState& State() {
  // Names set while no App is current go to the fallback, which lookups under an App don't read.
  if (App* app = App::TryCurrent()) return app->Statics<SortingLayerState>();
  static SortingLayerState fallback;
  return fallback;
}
}  // namespace

void SortingLayer::SetLayers(std::vector<std::string> names) {
  // Inserting shifts the rest: {"Back", "Front"} makes "Front" 2, not 1.
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  State().names = std::move(names);
}

const std::vector<std::string>& SortingLayer::layers() { return State().names; }

int SortingLayer::GetLayerValueFromName(const std::string& name) {
  SortingLayerState& s = State();
  auto it = std::find(s.names.begin(), s.names.end(), name.empty() ? std::string("Default") : name);
  if (it != s.names.end()) return static_cast<int>(it - s.names.begin());
  // The insert succeeds only on a name's first miss, which limits the logging.
  if (s.warned.insert(name).second) Log::Warning("[Render] Unknown sorting layer \"" + name + "\", drawn as Default");
  // Always found, since SetLayers guarantees it.
  auto def = std::find(s.names.begin(), s.names.end(), "Default");
  return static_cast<int>(def - s.names.begin());
}

}  // namespace tt
