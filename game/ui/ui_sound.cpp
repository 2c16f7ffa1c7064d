/*
 * Passes a sound's name to the callback kept in the App's statics. An empty name is dropped before
 * the lookup, and SetPlayer replaces the callback, so an empty Player uninstalls it.
 */
#include "game/ui/ui_sound.h"

#include "engine/core/app.h"
#include "engine/core/log.h"

namespace tt {

namespace {
struct SoundStatics {
  UISound::Player player;
};
SoundStatics& Statics() { return App::Current().Statics<SoundStatics>(); }
}  // namespace

void UISound::Play(const std::string& name) {
  if (name.empty()) return;
  auto& s = Statics();
  if (s.player) s.player(name);
  else Log::Debug("[UISound] no player for '" + name + "'");
}

void UISound::SetPlayer(Player player) { Statics().player = std::move(player); }
bool UISound::hasPlayer() { return static_cast<bool>(Statics().player); }

}  // namespace tt
