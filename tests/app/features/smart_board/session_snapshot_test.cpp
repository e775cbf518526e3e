/*
 * Checks the JSON text of a session snapshot in both directions. Writing has to give one exact
 * text, with unset names as null; reading has to fill absent or null members with the empty
 * session's values and to answer nullopt as soon as a member has the wrong type. A missing time is
 * read as now, so the test of that case puts a fake clock in place before it reads.
 */
#include "features/smart_board/session/session_snapshot.h"

#include "kit/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionSnapshotTest, WritesItsKeysInOrderWithWholeNumbersAndNulls) {
  SessionSnapshot s;
  s.chapterId = "Class 8/Science/Light";
  s.className = "Class 8";
  s.subject = "Science";
  s.chapterName = "Light";
  s.videoPositionSec = 125;
  s.learningPhase = "quizMode";
  s.quizIndex = 2;
  s.savedAt = kit::LocalDateTime(2026, 3, 5, 9, 7);
  EXPECT_EQ(
      s.toJsonText(),
      R"({"chapterId":"Class 8/Science/Light","className":"Class 8","subject":"Science","chapterName":"Light",)"
      R"("videoPositionSec":125,"learningPhase":"quizMode","quizIndex":2,"savedAt":"2026-03-05T09:07:00.000"})");
  EXPECT_EQ(SessionSnapshot::fromJsonText(s.toJsonText()), s);

  SessionSnapshot none;
  none.savedAt = kit::LocalDateTime(2026, 3, 5, 9, 7);
  // Unset text members are written as null instead of being left out, while the position, the
  // phase and the question still get their starting values.
  EXPECT_EQ(none.toJsonText(),
            R"({"chapterId":null,"className":null,"subject":null,"chapterName":null,"videoPositionSec":0,)"
            R"("learningPhase":"videoPlaying","quizIndex":0,"savedAt":"2026-03-05T09:07:00.000"})");
}

TEST(SessionSnapshotTest, MissingOrNullMembersReadAsTheEmptySessionAndSavedAtAsNow) {
  kit::ScopedFakeClock fake;
  // The clock counts in UTC and the snapshot holds local time, so 10:30 goes in converted and
  // comes back as 10:30 in whatever time zone the test runs.
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 5, 10, 30).toUtcMicros());
  for (const char* text : {R"({})", R"({"chapterId":null,"videoPositionSec":null,"learningPhase":null,)"
                                    R"("quizIndex":null,"savedAt":null})"}) {
    SCOPED_TRACE(text);
    const std::optional<SessionSnapshot> s = SessionSnapshot::fromJsonText(QString::fromUtf8(text));
    ASSERT_TRUE(s);
    EXPECT_EQ(*s, SessionSnapshot::empty());
    EXPECT_EQ(s->savedAt, kit::LocalDateTime(2026, 3, 5, 10, 30));
  }
}

TEST(SessionSnapshotTest, AnyMemberOfTheWrongTypeMakesTheRecordUnreadable) {
  // One bad member refuses the whole record; the good chapter id beside it is not kept. 12.0 fails
  // although its value is whole, and 30 February fails instead of rolling over into March.
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"a real position", R"({"chapterId":"a/b/c","videoPositionSec":12.5})"},
      {"a whole real position", R"({"chapterId":"a/b/c","videoPositionSec":12.0})"},
      {"a position as text", R"({"chapterId":"a/b/c","videoPositionSec":"12"})"},
      {"a position past 64 bits", R"({"chapterId":"a/b/c","videoPositionSec":99999999999999999999})"},
      {"a real question", R"({"chapterId":"a/b/c","quizIndex":1.5})"},
      {"a chapter id as number", R"({"chapterId":7})"},
      {"a class name as list", R"({"chapterId":"a/b/c","className":["a"]})"},
      {"a phase as number", R"({"chapterId":"a/b/c","learningPhase":2})"},
      {"a saved time that is no time", R"({"chapterId":"a/b/c","savedAt":"yesterday"})"},
      {"a saved time out of range", R"({"chapterId":"a/b/c","savedAt":"2026-02-30T10:00:00"})"},
      {"a saved time as number", R"({"chapterId":"a/b/c","savedAt":1767225600})"},
      {"a list", R"([{"chapterId":"a/b/c"}])"},
      {"a text", R"("a/b/c")"},
      {"no JSON", R"({"chapterId":"a/b/c")"},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SessionSnapshot::fromJsonText(QString::fromUtf8(c.text)), std::nullopt) << c.what;
  }
}

TEST(SessionSnapshotTest, ReadsTheSavedTimeAsOtherProgramsWriteIt) {
  const std::optional<SessionSnapshot> s =
      SessionSnapshot::fromJsonText(R"({"chapterId":"a/b/c","savedAt":"2026-03-05T09:07:00.123456"})");
  ASSERT_TRUE(s);
  // Six digits of fraction split into 123 ms and 456 µs, though the program itself writes three.
  EXPECT_EQ(s->savedAt, kit::LocalDateTime(2026, 3, 5, 9, 7, 0, 123, 456));
  const std::optional<SessionSnapshot> plain =
      SessionSnapshot::fromJsonText(R"({"chapterId":"a/b/c","savedAt":"2026-03-05 09:07"})");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->savedAt, kit::LocalDateTime(2026, 3, 5, 9, 7));
}

}  // namespace
