#pragma once
// The browser build's persistent storage: the data folder lives in memory (emscripten's IndexedDB
// file system) and is copied to the page's IndexedDB after every finished write. The page's
// loader (web/pre.js) mounts it before the game starts, runs the copies one at a time, and tells
// the game when the storage is refused or full.
#include <string>

namespace tt::BrowserStorage {

// Asks for a copy of the data folder to IndexedDB; writes close together share one copy.
void RequestSync();
// Why the folder will not outlive the page, once known; empty while it will.
std::string Problem();

}  // namespace tt::BrowserStorage
