#pragma once
// The screen moved down beside the display that sizes it; older includes still find it here.
#include "engine/render/screen.h"
