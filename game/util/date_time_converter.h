#pragma once
// Calendar moments as .NET keeps them (ticks of 100 ns since 0001-01-01, plus a kind), the text
// form the save file stores them in, and the countdown captions of the timers.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tt {

enum class DateTimeKind : uint8_t { Unspecified = 0, Utc = 1, Local = 2 };

struct DateTime {
  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
  static constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
  static constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
  static constexpr int64_t kMaxTicks = 3155378975999999999;  // 9999-12-31 23:59:59.9999999
  // 1970-01-01, where the system clock counts from.
  static constexpr int64_t kUnixEpochTicks = 621355968000000000;

  int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;

  static DateTime MinValue() { return {}; }
  // Local wall-clock time (kind Local), as the game shows and stores it.
  static DateTime Now();
  static DateTime UtcNow();
  // Replaces the system clock (microseconds since 1970 UTC) for the running App, so tests step the
  // calendar instead of sleeping; it ends with that App. An empty function restores the system clock.
  static void SetWallClock(std::function<int64_t()> unixMicros);
  // Nullopt for a date that does not exist (month 13, 30 February, hour 24...).
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                           int second = 0, DateTimeKind kind = DateTimeKind::Unspecified);

  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const { return int(ticks % kTicksPerDay / kTicksPerHour); }
  int Minute() const { return int(ticks % kTicksPerHour / kTicksPerMinute); }
  int Second() const { return int(ticks % kTicksPerMinute / kTicksPerSecond); }

  DateTime AddSeconds(double seconds) const;
  DateTime AddTicks(int64_t delta) const { return {ticks + delta, kind}; }
  // Seconds from other to this (negative when this is earlier).
  double SecondsSince(const DateTime& other) const { return double(ticks - other.ticks) / kTicksPerSecond; }

  // The general date-and-time text of the en-US culture: "12/23/2026 5:37:28 AM".
  std::string ToString() const;

  auto operator<=>(const DateTime& o) const { return ticks <=> o.ticks; }
  bool operator==(const DateTime& o) const { return ticks == o.ticks; }
};

struct DateTimeConverter {
  // 1 January 1999, 00:00: what unreadable date text reads as.
  static DateTime Fallback();
  // Reads the text DateTime::ToString writes, and the other common spellings of a date and time
  // (24-hour clock, date only, ISO 8601); anything else gives Fallback().
  static DateTime ToDateTime(std::string_view time);
  static std::optional<DateTime> TryParse(std::string_view time);
  // The time left until pointTime as "mm:ss", or "hh:mm:ss" when the span has an hours part
  // (whole days are dropped); "" when pointTime is not ahead.
  static std::string ToCountDown(const DateTime& pointTime);
  static std::string ToCountDown(const DateTime& pointTime, const DateTime& now);
};

}  // namespace tt
