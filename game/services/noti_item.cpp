#include "game/services/noti_item.h"

namespace tt {

std::time_t NotiItem::FireTime(std::time_t now) const {
  if (fireInMinute > 0 || fireInSecond > 0) return now + std::time_t(fireInMinute) * 60 + fireInSecond;
  // The calendar does the adding, so days across a clock change stay whole days.
  std::tm t{};
  localtime_r(&now, &t);
  t.tm_mday += addDay;
  t.tm_hour = addHour;
  t.tm_min = addMinute;
  t.tm_sec = 0;
  t.tm_isdst = -1;
  std::time_t fire = std::mktime(&t);
  if (fire < now) {
    t.tm_mday += 1;
    t.tm_isdst = -1;
    fire = std::mktime(&t);
  }
  return fire;
}

}  // namespace tt
