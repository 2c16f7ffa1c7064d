/*
 * Checks how dates are written as en-US text, read back from several spellings and turned into a
 * countdown. DateTime values are compared as a whole or by their ticks, and most countdown cases
 * pass in the current time so the result does not depend on the clock.
 */
#include <gtest/gtest.h>

#include "game/util/date_time_converter.h"

namespace tt {
namespace {

// Dereferences the result of FromParts unchecked, so the parts must form a real date.
DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return *DateTime::FromParts(y, mo, d, h, mi, s); }

TEST(DateTimeConverterTest, WritesTheEnUsGeneralFormat) {
  EXPECT_EQ(At(2026, 12, 23, 5, 37, 28).ToString(), "12/23/2026 5:37:28 AM");
  EXPECT_EQ(At(1999, 1, 1).ToString(), "1/1/1999 12:00:00 AM");
  EXPECT_EQ(At(2024, 2, 29, 12, 0, 5).ToString(), "2/29/2024 12:00:05 PM");
  EXPECT_EQ(At(2024, 7, 4, 23, 59, 59).ToString(), "7/4/2024 11:59:59 PM");
  EXPECT_EQ(At(1, 1, 1).ticks, 0);
  EXPECT_EQ(At(1970, 1, 1).ticks, DateTime::kUnixEpochTicks);
}

TEST(DateTimeConverterTest, ReadsBackWhatItWritesAndCommonSpellings) {
  for (const DateTime d : {At(2026, 12, 23, 5, 37, 28), At(1999, 1, 1), At(2024, 2, 29, 12, 0, 5), At(2000, 10, 10, 23, 1, 2)})
    EXPECT_EQ(DateTimeConverter::ToDateTime(d.ToString()), d) << d.ToString();
  EXPECT_EQ(DateTimeConverter::ToDateTime("12/23/2026 17:37:28"), At(2026, 12, 23, 17, 37, 28));
  EXPECT_EQ(DateTimeConverter::ToDateTime("12/23/2026"), At(2026, 12, 23));
  EXPECT_EQ(DateTimeConverter::ToDateTime("  3/4/2020 1:02 pm "), At(2020, 3, 4, 13, 2, 0));
  EXPECT_EQ(DateTimeConverter::ToDateTime("2026-12-23T05:37:28"), At(2026, 12, 23, 5, 37, 28));
  // Half a second is 5,000,000 ticks of 100 nanoseconds each.
  EXPECT_EQ(DateTimeConverter::ToDateTime("2026-12-23 05:37:28.5").ticks, At(2026, 12, 23, 5, 37, 28).ticks + 5'000'000);
}

TEST(DateTimeConverterTest, UnreadableTextGivesFirstOfJanuary1999) {
  // Besides plain nonsense these are near misses: with AM or PM the hour must be 1 to 12, so both
  // 13 and 0 are refused, as are a two-digit year and text after the end.
  for (const char* bad : {"", "not a date", "13/1/2020 1:00:00 AM", "2/30/2021", "1/1/2020 13:00:00 PM", "1/1/2020 0:00:00 AM",
                          "1/1/20", "1/1/2020 5:7:00 AM", "1/1/2020 5:00:00 AM trailing", "2020-01-01X"})
    EXPECT_EQ(DateTimeConverter::ToDateTime(bad), At(1999, 1, 1)) << bad;
}

TEST(DateTimeConverterTest, CountDownShowsMinutesOrHoursAndDropsDays) {
  const DateTime now = At(2026, 12, 23, 10, 0, 0);
  EXPECT_EQ(DateTimeConverter::ToCountDown(now.AddSeconds(90), now), "01:30");
  EXPECT_EQ(DateTimeConverter::ToCountDown(now.AddSeconds(2 * 3600 + 5 * 60 + 7), now), "02:05:07");
  // Whole days are dropped: 86,465 seconds leave 65, shown as 01:05.
  EXPECT_EQ(DateTimeConverter::ToCountDown(now.AddSeconds(86400 + 65), now), "01:05");
  EXPECT_EQ(DateTimeConverter::ToCountDown(now.AddSeconds(-1), now), "");
  EXPECT_EQ(DateTimeConverter::ToCountDown(now, now), "");
  // This overload reads the real clock; the 30 spare seconds keep the hour at 05 while the test
  // runs.
  EXPECT_EQ(DateTimeConverter::ToCountDown(DateTime::Now().AddSeconds(3600 * 5 + 30)).substr(0, 3), "05:");
}

}  // namespace
}  // namespace tt
