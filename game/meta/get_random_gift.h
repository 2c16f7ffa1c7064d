#pragma once
// The main screen's free gift: after a rewarded video, a random decoration item or 50-450 coins,
// handed to the reward popup.
#include <optional>

#include "engine/core/component.h"
#include "game/bus/event_param.h"
#include "game/meta/lucky_rewards_types.h"

namespace tt {

class GetRandomGift : public Component {
 public:
  std::string coinIcons = "icons/coin";

  void Ins_BtnRandomGift();
  // The draw after a watched video: k in 0..8 picks a kind (wall, floor, window, ceiling, carpet,
  // chair, table, lamp) or coins; none when the drawn catalog has nothing but its first item.
  std::optional<RandomGift> Draw() const;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnGetRandomGift(const EventParam&) { Ins_BtnRandomGift(); }
};

}  // namespace tt
