#pragma once
// The browser page around the game (web build only).
#include <string>

namespace tt {

// Hands the bot's summary to the page (Module.taletapAutoplay), which shows and keeps it.
void TellPageAutoplayDone(const std::string& summaryJson, bool ok);

}  // namespace tt
