/*
 * Table-driven checks of how a path is turned into a display name and an id, plus checks that file
 * status values convert to and from their names.
 */
#include <gtest/gtest.h>

#include "game/util/file_status.h"
#include "game/util/file_utils.h"

namespace tt {
namespace {

TEST(FileUtilsTest, NamesComeFromTheLastSegmentBeforeItsFirstDot) {
  struct Case {
    const char* in;
    const char* name;
    const char* id;
  };
  // For " spaced .wav" the name is trimmed to "spaced" while the id keeps both outer spaces as
  // underscores. Inside an id, a run such as " - " shrinks to one underscore.
  const Case cases[] = {
      {"", "", ""},
      {"https://host/music/Happy Song - Remix.v2.mp3", "Happy Song - Remix", "Happy_Song_Remix"},
      {"tracks/a-b c.ogg", "a-b c", "a_b_c"},
      {"folder.with.dots/noext", "", ""},
      {" spaced .wav", "spaced", "_spaced_"},
      {"plain.txt", "plain", "plain"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileUtils::GetNameByPath(c.in), c.name) << c.in;
    EXPECT_EQ(FileUtils::GetIdByPath(c.in), c.id) << c.in;
  }
}

TEST(FileStatusTest, StatusesAreNamedAsErrorMessagesShowThem) {
  EXPECT_EQ(EnumName(FileStatus::TimeOut), "TimeOut");
  EXPECT_EQ(EnumName(FileStatus::Fail), "Fail");
  EXPECT_EQ(int(FileStatus::Fail), -1);
  EXPECT_EQ(EnumFromName<FileStatus>("NoInternet"), FileStatus::NoInternet);
}

}  // namespace
}  // namespace tt
