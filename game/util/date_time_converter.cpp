/*
 * Converts between calendar dates, 100 ns tick counts and text. FromParts checks the fields and
 * packs them into ticks through DaysFromCivil, and the getters and ToString unpack them through
 * CivilFromDays. Parsing trims the text, then tries the US form and the ISO form on copies of one
 * cursor; both end in FromParts, so impossible dates are refused in one place. The current time
 * comes from the system clock or from a process-wide override tied to the App that installed it.
 */
#include "game/util/date_time_converter.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>

#include "engine/core/app.h"

namespace tt {

namespace {

// Days from 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil-day algorithm).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February join the year before and the leap day
  // comes last.
  y -= m <= 2;
  // Division cuts toward zero, so negative years are shifted first: year -1 must land in era -1,
  // not 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // With March as month 0, (153 * month + 2) / 5 gives the days before a month: April is 155 / 5 =
  // 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days; subtracting 719468 makes 1970-01-01 come out as 0.
  return era * 146097 + int64_t(doe) - 719468;
}

struct Civil {
  int year;
  unsigned month, day;
};

Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // Takes out the leap days counted so far, so a cycle's last day stays in its year: day 1460
  // gives 1459 / 365 = 3, not 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // Months 10 and 11 of the March-based year are January and February, which belong to the next
  // calendar year.
  return {int(y + (m <= 2)), m, d};
}

// Month must be 1 to 12, because it indexes the table; FromParts tests it earlier in the same
// condition.
int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

// Ticks start at year 1 and CivilFromDays at 1970, so the 719162 days between them are subtracted.
Civil CivilOf(int64_t ticks) { return CivilFromDays(ticks / DateTime::kTicksPerDay - DateTime::kUnixEpochTicks / DateTime::kTicksPerDay); }

// A tiny cursor over the text being parsed.
struct Cursor {
  std::string_view s;
  size_t p = 0;

  bool AtEnd() const { return p >= s.size(); }
  void SkipSpaces() {
    while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) ++p;
  }
  bool Eat(char c) {
    if (p < s.size() && s[p] == c) { ++p; return true; }
    return false;
  }
  // 1..maxDigits decimal digits.
  bool Number(int maxDigits, int& out, int* digits = nullptr) {
    // Digits beyond maxDigits stay unread, so the caller's next Eat fails on them. Callers ask for
    // at most four, which keeps v far from overflow.
    int n = 0, v = 0;
    while (p < s.size() && n < maxDigits && std::isdigit(static_cast<unsigned char>(s[p]))) {
      v = v * 10 + (s[p] - '0');
      ++p;
      ++n;
    }
    if (digits) *digits = n;
    out = v;
    return n > 0;
  }
  // The word must be given in upper case, since only the text is raised. The position moves only
  // on a full match, so another word can be tried next.
  bool EatWordCI(std::string_view w) {
    if (s.size() - p < w.size()) return false;
    for (size_t i = 0; i < w.size(); ++i)
      if (std::toupper(static_cast<unsigned char>(s[p + i])) != w[i]) return false;
    p += w.size();
    return true;
  }
};

std::optional<DateTime> ParseUs(Cursor c) {
  int month, day, year, digits;
  if (!c.Number(2, month) || !c.Eat('/') || !c.Number(2, day) || !c.Eat('/') || !c.Number(4, year, &digits) || digits != 4)
    return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  c.SkipSpaces();
  if (!c.AtEnd()) {
    if (!c.Number(2, hour) || !c.Eat(':') || !c.Number(2, minute, &digits) || digits != 2) return std::nullopt;
    if (c.Eat(':') && (!c.Number(2, second, &digits) || digits != 2)) return std::nullopt;
    c.SkipSpaces();
    if (!c.AtEnd()) {
      bool pm;
      if (c.EatWordCI("AM")) pm = false;
      else if (c.EatWordCI("PM")) pm = true;
      else return std::nullopt;
      if (hour < 1 || hour > 12) return std::nullopt;
      // 12 AM becomes 0, 12 PM stays 12 and 5 PM becomes 17.
      hour = hour % 12 + (pm ? 12 : 0);
      c.SkipSpaces();
      if (!c.AtEnd()) return std::nullopt;
    }
  }
  return DateTime::FromParts(year, month, day, hour, minute, second);
}

std::optional<DateTime> ParseIso(Cursor c) {
  int year, month, day, digits;
  if (!c.Number(4, year, &digits) || digits != 4 || !c.Eat('-') || !c.Number(2, month) || !c.Eat('-') || !c.Number(2, day))
    return std::nullopt;
  int hour = 0, minute = 0, second = 0;
  int64_t fraction = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;
  if (!c.AtEnd()) {
    if (!c.Eat('T') && !c.Eat(' ')) return std::nullopt;
    if (!c.Number(2, hour) || !c.Eat(':') || !c.Number(2, minute, &digits) || digits != 2) return std::nullopt;
    if (c.Eat(':')) {
      if (!c.Number(2, second, &digits) || digits != 2) return std::nullopt;
      if (c.Eat('.')) {
        int scale = 0;
        while (!c.AtEnd() && std::isdigit(static_cast<unsigned char>(c.s[c.p]))) {
          // One tick is the seventh decimal place, so later digits are consumed but dropped.
          if (scale < 7) { fraction = fraction * 10 + (c.s[c.p] - '0'); ++scale; }
          ++c.p;
        }
        if (scale == 0) return std::nullopt;
        // Pads short fractions to ticks: ".5" becomes 5000000.
        for (; scale < 7; ++scale) fraction *= 10;
      }
    }
    // Only "Z" is understood as a zone; an offset such as "+02:00" is left over and refused by the
    // next check.
    if (c.Eat('Z')) kind = DateTimeKind::Utc;
    if (!c.AtEnd()) return std::nullopt;
  }
  auto d = DateTime::FromParts(year, month, day, hour, minute, second, kind);
  // The fraction is at most 9999999 ticks, so it cannot carry into the next second.
  if (d) d->ticks += fraction;
  return d;
}

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                                            DateTimeKind kind) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return std::nullopt;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  const int64_t days = DaysFromCivil(year, unsigned(month), unsigned(day)) + kUnixEpochTicks / kTicksPerDay;
  return DateTime{days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute + second * kTicksPerSecond, kind};
}

namespace {

// Process-wide, so worker threads read it under a lock; it counts only while the App that set it
// lives (its token sits in that App's statics).
struct WallClockOverride {
  std::mutex mutex;
  std::function<int64_t()> unixMicros;
  std::weak_ptr<int> owner;
};
WallClockOverride& Override() {
  static WallClockOverride o;
  return o;
}
struct WallClockToken {
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};

int64_t UnixMicrosNow() {
  {
    WallClockOverride& o = Override();
    std::lock_guard lock(o.mutex);
    // The override runs while the lock is held, so it must not read the time through DateTime or
    // call SetWallClock: either would lock the same mutex again.
    if (o.unixMicros && !o.owner.expired()) return o.unixMicros();
  }
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace

void DateTime::SetWallClock(std::function<int64_t()> unixMicros) {
  auto& token = App::Current().Statics<WallClockToken>();
  WallClockOverride& o = Override();
  std::lock_guard lock(o.mutex);
  o.unixMicros = std::move(unixMicros);
  // Only a weak reference is kept, so the override lapses once the App's token is destroyed.
  o.owner = token.alive;
}

DateTime DateTime::UtcNow() {
  const int64_t since = UnixMicrosNow();
  return {kUnixEpochTicks + since * 10, DateTimeKind::Utc};
}

DateTime DateTime::Now() {
  const int64_t since = UnixMicrosNow();
  const std::time_t secs = std::time_t(since / 1'000'000);
  std::tm local{};
  localtime_r(&secs, &local);
  // A leap second can arrive as 60, which FromParts refuses, so it is held at 59.
  auto d = FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec < 60 ? local.tm_sec : 59, DateTimeKind::Local);
  if (!d) return UtcNow();
  // The calendar fields hold whole seconds; the microseconds left over are added back as ticks.
  d->ticks += (since % 1'000'000) * 10;
  return *d;
}

int DateTime::Year() const { return CivilOf(ticks).year; }
int DateTime::Month() const { return int(CivilOf(ticks).month); }
int DateTime::Day() const { return int(CivilOf(ticks).day); }

DateTime DateTime::AddSeconds(double seconds) const {
  int64_t t = ticks + int64_t(seconds * kTicksPerSecond);
  // The result is held between year 1 and the end of 9999, the range the calendar code covers.
  if (t < 0) t = 0;
  if (t > kMaxTicks) t = kMaxTicks;
  return {t, kind};
}

std::string DateTime::ToString() const {
  const Civil c = CivilOf(ticks);
  const int h = Hour();
  const int h12 = h % 12 == 0 ? 12 : h % 12;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%u/%u/%04d %d:%02d:%02d %s", c.month, c.day, c.year, h12, Minute(), Second(),
                h < 12 ? "AM" : "PM");
  return buf;
}

DateTime DateTimeConverter::Fallback() { return *DateTime::FromParts(1999, 1, 1); }

std::optional<DateTime> DateTimeConverter::TryParse(std::string_view time) {
  Cursor c{time};
  c.SkipSpaces();
  size_t end = time.size();
  while (end > c.p && std::isspace(static_cast<unsigned char>(time[end - 1]))) --end;
  // The cursor's position still counts from the start of the original text, so only the tail is
  // cut here.
  c.s = time.substr(0, end);
  if (c.AtEnd()) return std::nullopt;
  // The cursor is passed by value, so a failed US attempt leaves the ISO parser at the first
  // character.
  if (auto d = ParseUs(c)) return d;
  return ParseIso(c);
}

DateTime DateTimeConverter::ToDateTime(std::string_view time) {
  auto d = TryParse(time);
  return d ? *d : Fallback();
}

// Now is local time and kinds are not compared, so pointTime must be local as well.
std::string DateTimeConverter::ToCountDown(const DateTime& pointTime) { return ToCountDown(pointTime, DateTime::Now()); }

std::string DateTimeConverter::ToCountDown(const DateTime& pointTime, const DateTime& now) {
  const int64_t span = pointTime.ticks - now.ticks;
  if (span <= 0) return "";
  // Each part is taken modulo the next larger unit: 25 h 5 min shows "01:05:00", and 24 h 5 min
  // shows "05:00".
  const int64_t hours = span / DateTime::kTicksPerHour % 24;
  const int64_t minutes = span / DateTime::kTicksPerMinute % 60;
  const int64_t seconds = span / DateTime::kTicksPerSecond % 60;
  char buf[32];
  if (hours == 0) std::snprintf(buf, sizeof buf, "%02lld:%02lld", (long long)minutes, (long long)seconds);
  else std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", (long long)hours, (long long)minutes, (long long)seconds);
  return buf;
}

}  // namespace tt
