#pragma once
// `taletap --list-assets`: every asset of the catalog, one a line, as "key<TAB>type<TAB>labels"
// (labels comma-separated). Needs no running game.
#include <cstdio>

namespace tt {

// Returns the process exit code: 0, or 1 when the catalog cannot be read.
int ListAssets(std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace tt
