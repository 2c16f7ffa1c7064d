#pragma once
// One reminder notification: its texts, icons, the data handed back when it opens the game, and
// when it fires (from now, or from the start of today).
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace tt {

class NotiItem {
 public:
  std::string id;
  std::string title;
  std::vector<std::string> titles;
  std::string description;
  std::vector<std::string> descriptions;
  std::string iconSmall;  // empty: "icon_small"
  std::string iconLarge;  // empty: "icon_large"
  std::string data;
  int addDay = 0;
  int addHour = 0;
  int addMinute = 0;
  int fireInMinute = 0;
  int fireInSecond = 0;

  // When it fires if scheduled at `now` (unix seconds, local calendar); a past time moves a day on.
  std::time_t FireTime(std::time_t now) const;
};

}  // namespace tt
