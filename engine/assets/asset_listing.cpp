/*
 * Reads the default catalog directly and prints its entries to out, while a load error or skipped
 * entries go to err and leave the listing parseable. Skipped entries do not change the exit code.
 */
#include "engine/assets/asset_listing.h"

#include <string>
#include <vector>

#include "engine/assets/asset_catalog.h"

namespace tt {

int ListAssets(std::FILE* out, std::FILE* err) {
  std::string error;
  std::vector<std::string> problems;
  auto path = AssetCatalog::DefaultPath();
  auto cat = AssetCatalog::LoadFile(path, &error, &problems);
  if (!cat) {
    std::fprintf(err, "taletap: %s\n", error.c_str());
    return 1;
  }
  for (auto& p : problems) std::fprintf(err, "taletap: %s: entry skipped: %s\n", path.string().c_str(), p.c_str());
  for (const auto& e : cat->entries()) {
    std::string labels;
    // The comma waits until labels is non-empty: a and b give "a,b".
    for (auto& l : e.labels) labels += (labels.empty() ? "" : ",") + l;
    std::fprintf(out, "%s\t%s\t%s\n", e.key.c_str(), std::string(AssetTypeName(e.type)).c_str(), labels.c_str());
  }
  return 0;
}

}  // namespace tt
