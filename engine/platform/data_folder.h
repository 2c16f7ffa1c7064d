#pragma once
// The data folder moved down to core, which saves settings into it; older includes still find it here.
#include "engine/core/data_folder.h"
