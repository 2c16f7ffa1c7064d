#pragma once
// Named sorting layers, drawn in list order; "Default" is always there. Renderers refer to a layer
// by name; the list is set once by the game and kept by the running App.
#include <string>
#include <vector>

namespace tt {

struct SortingLayer {
  // Replaces the list (back to front); "Default" is added at the front when missing.
  static void SetLayers(std::vector<std::string> names);
  static const std::vector<std::string>& layers();
  // The layer's place in the list; an unknown name sorts as "Default" (and is logged once).
  static int GetLayerValueFromName(const std::string& name);
};

}  // namespace tt
