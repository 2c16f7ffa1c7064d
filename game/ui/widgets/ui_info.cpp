/*
 * Rewrites a level label whenever the game state becomes Init, showing the stored level plus one,
 * so a saved 0 reads "1".
 */
#include "game/ui/widgets/ui_info.h"

#include <string>

#include "engine/ui/text.h"
#include "game/data/data_manager.h"
#include "game/data/user_data.h"
#include "game/bus/game_state_manager.h"

namespace tt {

void UIInfo::Awake() {
  WeakRef<UIInfo> self(this);
  GameStateManager::OnStateChanged().Subscribe(this, [self](GameState current, GameState, const EventParam&) {
    if (current != GameState::Init || !self || !self->levelTxt) return;
    // Widened before the addition, so 2147483647 shows as 2147483648 instead of overflowing.
    if (auto* user = DataManager::UserData()) self->levelTxt->text = std::to_string(int64_t(user->level) + 1);  // the saved level may be any int
  });
}

}  // namespace tt
