/*
 * Checks how SyllabusEngine marks a chapter as completed in a plan that is stored as one JSON text
 * under "chapter_schedule" in the settings box. The tests plant that text, call
 * markChapterCompleted and look at the result through loadSchedule and in the raw text, because a
 * plan that cannot be read must stay exactly as it was. Completion times come from a fake clock,
 * which has to be set before marking. ChapterSchedule::fromJson is checked separately for its
 * defaults and for the values it refuses.
 */
#include "core/syllabus/syllabus_engine.h"

#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include "support/app_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QVariantList>

namespace {

using lumora::test::await;

class SyllabusEngineTest : public lumora::test::BoxesFixture {
 protected:
  // A complete entry whose completedAt is present but null; the minimal map in ChapterScheduleTest
  // covers the case where the member is absent.
  static QVariantMap entry(const QString& path, const QString& chapter) {
    return {{"chapterPath", path},
            {"className", "Class_8"},
            {"subject", "Science"},
            {"chapterName", chapter},
            {"scheduledDate", "2026-04-01T00:00:00.000"},
            {"periodsAllocated", 2},
            {"isCompleted", false},
            {"completedAt", QVariant::fromValue(nullptr)}};
  }
  // QVariantMap sorts its keys, chapterName before chapterPath, so the member order that the first
  // test expects comes from the engine's rewriting and not from the planted entries.
  void storePlan(const QVariantList& plan) { settings().put("chapter_schedule", kit::encodeJson(plan)); }
  QVariantList storedPlan() {
    return kit::decodeJson(settings().get("chapter_schedule").toString()).value_or(QVariant()).toList();
  }

  // Declared before the engine, so the fake clock is in place when the engine is built and
  // outlasts it.
  kit::ScopedFakeClock fake;
  SyllabusEngine engine;
};

TEST_F(SyllabusEngineTest, MarksOnlyTheFirstEntryWithThePathAndKeepsTheRest) {
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 5, 2, 10, 15).toUtcMicros());
  // Two entries share a path; their different chapter names show which of them was marked and that
  // the other one survived.
  storePlan({entry("C:/c/Class_8/Science/Ch 1", "Ch 1"), entry("C:/c/Class_8/Science/Ch 2", "Ch 2"),
             entry("C:/c/Class_8/Science/Ch 2", "Ch 2 again")});

  engine.markChapterCompleted("C:/c/Class_8/Science/Ch 2");

  const QList<ChapterSchedule> plan = engine.loadSchedule();
  ASSERT_EQ(plan.size(), 3);
  EXPECT_FALSE(plan[0].isCompleted);
  EXPECT_TRUE(plan[1].isCompleted);
  EXPECT_EQ(plan[1].completedAt, kit::LocalDateTime(2026, 5, 2, 10, 15));
  EXPECT_FALSE(plan[2].isCompleted);
  EXPECT_EQ(plan[2].chapterName, "Ch 2 again");
  // The stored form keeps its member order and the integer kind of the periods.
  EXPECT_TRUE(settings()
                  .get("chapter_schedule")
                  .toString()
                  .startsWith(QStringLiteral(
                      R"([{"chapterPath":"C:/c/Class_8/Science/Ch 1","className":"Class_8","subject":)"
                      R"("Science","chapterName":"Ch 1","scheduledDate":"2026-04-01)")));
  // Only the marked entry has these three members with these values, and the 2 must appear without
  // quotes or decimals.
  EXPECT_TRUE(
      settings()
          .get("chapter_schedule")
          .toString()
          .contains(R"("periodsAllocated":2,"isCompleted":true,"completedAt":"2026-05-02T10:15:00.000")"));
}

TEST_F(SyllabusEngineTest, MarkingAgainMovesTheCompletionTime) {
  storePlan({entry("p", "Ch 1")});
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 5, 2, 9, 0).toUtcMicros());
  engine.markChapterCompleted("p");
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 5, 3, 11, 0).toUtcMicros());
  engine.markChapterCompleted("p");
  // The second marking replaces 2 May 9:00 with 3 May 11:00. value(0) gives a default entry if the
  // plan is empty, so the check fails instead of reading out of range.
  EXPECT_EQ(engine.loadSchedule().value(0).completedAt, kit::LocalDateTime(2026, 5, 3, 11, 0));
}

TEST_F(SyllabusEngineTest, AnUnknownPathOrAnUnreadablePlanIsLeftUntouched) {
  storePlan({entry("p", "Ch 1")});
  // Comparing the raw text also catches a rewrite that leaves the content equal but changes the
  // order of the members.
  const QString before = settings().get("chapter_schedule").toString();
  engine.markChapterCompleted("elsewhere");
  EXPECT_EQ(settings().get("chapter_schedule").toString(), before);

  // One bad entry makes the whole plan unreadable; marking must not write the rest back without it.
  QVariantMap broken = entry("q", "Ch 2");
  // A number where the date text belongs makes this entry unreadable, and with it the plan.
  broken.insert("scheduledDate", 5);
  storePlan({entry("p", "Ch 1"), broken});
  const QString brokenText = settings().get("chapter_schedule").toString();
  EXPECT_TRUE(engine.loadSchedule().isEmpty());
  engine.markChapterCompleted("p");
  EXPECT_EQ(settings().get("chapter_schedule").toString(), brokenText);

  settings().put("chapter_schedule", "not json");
  EXPECT_TRUE(engine.loadSchedule().isEmpty());
  settings().remove("chapter_schedule");
  // With no plan stored, marking must not create one.
  engine.markChapterCompleted("p");
  EXPECT_FALSE(settings().contains("chapter_schedule"));
}

TEST(ChapterScheduleTest, ReadsDefaultsAndRefusesWrongKinds) {
  // periodsAllocated, isCompleted and completedAt are left out, and read as 2, false and no time.
  const QVariantMap minimal{{"chapterPath", "p"},
                            {"className", "Class_8"},
                            {"subject", "Science"},
                            {"chapterName", "Ch 1"},
                            {"scheduledDate", "2026-04-01T00:00:00"}};
  const std::optional<ChapterSchedule> read = ChapterSchedule::fromJson(minimal);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->periodsAllocated, 2);
  EXPECT_FALSE(read->isCompleted);
  EXPECT_FALSE(read->completedAt);
  EXPECT_EQ(read->scheduledDate, kit::LocalDateTime(2026, 4, 1));

  // An invalid value stands for removing the key, as in the className row; the others put in a
  // wrong kind or an unreadable date. Nothing is converted: the text "2" is no number of periods
  // and 1 is no boolean.
  struct Bad {
    const char* key;
    QVariant value;
  };
  const Bad bad[] = {{"chapterPath", 3},        {"className", QVariant()}, {"scheduledDate", "soon"},
                     {"periodsAllocated", "2"}, {"isCompleted", 1},        {"completedAt", "yesterday"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.key);
    // Each row changes a fresh copy of the minimal map, so its one change is the sole cause of the
    // refusal.
    QVariantMap map = minimal;
    if (b.value.isValid())
      map.insert(b.key, b.value);
    else
      map.remove(b.key);
    EXPECT_FALSE(ChapterSchedule::fromJson(map));
  }
}

}  // namespace
