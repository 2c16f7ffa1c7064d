#pragma once
// Progress and selection values of a loaded save checked against the catalogs: a drag frontier or
// a story's progress past its catalog, a story index the record or the catalog cannot hold, and
// replay or story selections that cannot be played (left over from a quit or edited). Each is put
// back into range with a log line, so no screen indexes past an array or starts a level that is not
// there. A main-list replay left from the last run ends, as leaving through the pause ends it. A
// story left half-way is kept, to go on with.
#include <string>
#include <vector>

namespace tt {

struct UserData;
class DOPLevelAsset;
class PremiumStoryAsset;

// Repairs u in place; returns what was repaired, one line each (also logged). A missing catalog
// leaves the values that depend on it alone.
std::vector<std::string> RepairProgress(UserData& u, const DOPLevelAsset* dops, const PremiumStoryAsset* stories);

}  // namespace tt
