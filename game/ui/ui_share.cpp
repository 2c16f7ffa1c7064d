/*
 * Share writes one debug line and CallSocialShareAdvanced does nothing; both ignore their
 * arguments, so no call here reports a result.
 */
#include "game/ui/ui_share.h"

#include "engine/core/log.h"

namespace tt {

void UIShare::Share(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&) {
  Log::Debug("No sharing set up for this platform.");
}

void UIShare::CallSocialShareAdvanced(const std::string&, const std::string&, const std::string&, const std::string&) {}

}  // namespace tt
