/*
 * Checks how the syllabus engine plans chapters over the working days of a year and keeps the
 * plan. Generating writes the plan to the settings box as one JSON list, loading parses that list,
 * and marking a chapter finds it by path and writes the list back with the time of the clock. A
 * new plan looks up the stored one first, so completed work survives replanning. A list with one
 * unreadable entry counts as unreadable as a whole, and marking then leaves it untouched.
 */
#include "features/academic_planning/data/syllabus_engine.h"

#include "kit/clock.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include "support/app_fixture.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QVariantList>

namespace {

using lumora::test::await;

// The engine is used directly, without providers. It works on the settings box that the base
// fixture opens, so a test can put a plan there by hand and inspect the raw text afterwards.
class SyllabusEngineTest : public lumora::test::BoxesFixture {
 protected:
  // Builds an entry in its stored form rather than as a ChapterSchedule, so that a test can repeat
  // a path or put in a value of the wrong kind.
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
  void storePlan(const QVariantList& plan) { settings().put("chapter_schedule", kit::encodeJson(plan)); }
  QVariantList storedPlan() {
    return kit::decodeJson(settings().get("chapter_schedule").toString()).value_or(QVariant()).toList();
  }

  // The built-in 2025-26 year (the clock is left in June 2025).
  AcademicYear defaultYearOf2025() {
    // This moves the clock, so completion times have to be recorded before the call or the clock
    // set again after it.
    fake.clock.setNowMicros(kit::LocalDateTime(2025, 6, 1).toUtcMicros());
    return SyllabusEngine::defaultAcademicYear();
  }

  kit::ScopedFakeClock fake;
  SyllabusEngine engine;
};

TEST_F(SyllabusEngineTest, MarksOnlyTheFirstEntryWithThePathAndKeepsTheRest) {
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 5, 2, 10, 15).toUtcMicros());
  // The second and third entries share a path and differ in name, which shows which of the two was
  // marked.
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
  // The periods must come back as 2 and not as 2.0 after the plan has been read and written again.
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
  // The second time replaces the first. With an empty plan, value(0) would give a default entry
  // and the comparison would fail without a crash.
  EXPECT_EQ(engine.loadSchedule().value(0).completedAt, kit::LocalDateTime(2026, 5, 3, 11, 0));
}

TEST_F(SyllabusEngineTest, AnUnknownPathOrAnUnreadablePlanIsLeftUntouched) {
  storePlan({entry("p", "Ch 1")});
  // Comparing the full text also rules out a rewrite that changes nothing but the form.
  const QString before = settings().get("chapter_schedule").toString();
  engine.markChapterCompleted("elsewhere");
  EXPECT_EQ(settings().get("chapter_schedule").toString(), before);

  // One bad entry makes the whole plan unreadable; marking must not write the rest back without it.
  QVariantMap broken = entry("q", "Ch 2");
  // A number where a date text is expected makes this entry unparsable.
  broken.insert("scheduledDate", 5);
  storePlan({entry("p", "Ch 1"), broken});
  const QString brokenText = settings().get("chapter_schedule").toString();
  EXPECT_TRUE(engine.loadSchedule().isEmpty());
  // The entry with path "p" is well formed, yet it is not marked: writing back what could be read
  // would lose the other one.
  engine.markChapterCompleted("p");
  EXPECT_EQ(settings().get("chapter_schedule").toString(), brokenText);

  settings().put("chapter_schedule", "not json");
  EXPECT_TRUE(engine.loadSchedule().isEmpty());
  settings().remove("chapter_schedule");
  engine.markChapterCompleted("p");
  // Marking without a stored plan must not create one.
  EXPECT_FALSE(settings().contains("chapter_schedule"));
}

// Chapters "Ch 1" .. "Ch n" of Class_8 Science, each in a folder of its own.
QList<ChapterContent> planChapters(int count) {
  QList<ChapterContent> chapters;
  for (int i = 1; i <= count; ++i) {
    const QString name = QStringLiteral("Ch %1").arg(i);
    chapters << ChapterContent{.className = "Class_8",
                               .subject = "Science",
                               .chapterName = name,
                               .chapterPath = "/c/Class_8/Science/" + name};
  }
  return chapters;
}

// Monday 7 April 2025 to the Saturday, which is never planned: five planning days.
AcademicYear fiveDayYear() {
  return {.start = kit::LocalDateTime(2025, 4, 7), .end = kit::LocalDateTime(2025, 4, 12)};
}

TEST_F(SyllabusEngineTest, GeneratingSpreadsTheChaptersEvenlyAndPilesTheRestOnTheLastDay) {
  const AcademicYear fullYear = defaultYearOf2025();
  const AcademicYear fiveDayPlanYear = fiveDayYear();
  const QList<kit::LocalDateTime> fullDays = SyllabusEngine::_getWorkingDays(fullYear);
  // One less than the 273 working days of the year, since the end day is never planned.
  ASSERT_EQ(fullDays.size(), 272);
  const QList<kit::LocalDateTime> fiveDays = SyllabusEngine::_getWorkingDays(fiveDayPlanYear);
  ASSERT_EQ(fiveDays.size(), 5);
  struct Case {
    const char* why;
    const AcademicYear& year;
    const QList<kit::LocalDateTime>& days;
    int chapters;
    QList<std::pair<int, int>> chapterOnDay;  // chapter number (from 1), working day index
  };
  // Chapter n goes on day index (n - 1) times the step, but no further than the last day. With 272
  // days and 100 chapters the ratio of 2.72 gives a step of 3: chapter 91 lands on 270, chapter 92
  // would be on 273 and stays on 271, as do the rest. With 12 chapters in 5 days the step is 1,
  // never 0, so chapters 5 to 12 share the last day.
  const Case cases[] = {
      {"5 days, 12 chapters: step 1",
       fiveDayPlanYear,
       fiveDays,
       12,
       {{1, 0}, {2, 1}, {5, 4}, {6, 4}, {9, 4}, {12, 4}}},
      {"272 days, 272 chapters: one a day",
       fullYear,
       fullDays,
       272,
       {{1, 0}, {2, 1}, {136, 135}, {272, 271}}},
      {"272 days, 100 chapters: step 3",
       fullYear,
       fullDays,
       100,
       {{1, 0}, {2, 3}, {91, 270}, {92, 271}, {100, 271}}},
      {"272 days, 1 chapter", fullYear, fullDays, 1, {{1, 0}}},
      {"5 days, 2 chapters: step 3", fiveDayPlanYear, fiveDays, 2, {{1, 0}, {2, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // The cases share one box, and each plan replaces the one before. The paths repeat from case
    // to case, but nothing was marked, so no completion is carried over.
    const QList<ChapterSchedule> plan = engine.generateSchedule(c.year, planChapters(c.chapters));
    ASSERT_EQ(plan.size(), c.chapters);
    for (const auto& [chapter, day] : c.chapterOnDay) {
      SCOPED_TRACE(chapter);
      // Chapters are numbered from 1 while the plan is indexed from 0.
      EXPECT_EQ(plan[chapter - 1].chapterName, QStringLiteral("Ch %1").arg(chapter));
      EXPECT_EQ(plan[chapter - 1].scheduledDate, c.days[day]);
    }
    for (const ChapterSchedule& entry : plan) {
      EXPECT_EQ(entry.periodsAllocated, 2);
      EXPECT_FALSE(entry.isCompleted);
      EXPECT_FALSE(entry.completedAt);
    }
    EXPECT_EQ(engine.loadSchedule(), plan);  // stored as returned
  }
}

TEST_F(SyllabusEngineTest, NoChaptersOrNoPlanningDayLeavesTheStoredPlan) {
  const AcademicYear fiveDayPlanYear = fiveDayYear();
  // Stores a real plan first, so that the empty results below have something they could overwrite.
  engine.generateSchedule(fiveDayPlanYear, planChapters(3));
  const QString before = settings().get("chapter_schedule").toString();
  // 6 April 2025 is a Sunday and Monday the 7th is the end day, which is not planned, so no day is
  // left.
  const AcademicYear sundayOnly{.start = kit::LocalDateTime(2025, 4, 6),
                                .end = kit::LocalDateTime(2025, 4, 7)};
  EXPECT_TRUE(engine.generateSchedule(fiveDayPlanYear, {}).isEmpty());
  EXPECT_TRUE(engine.generateSchedule(sundayOnly, planChapters(3)).isEmpty());
  EXPECT_EQ(settings().get("chapter_schedule").toString(), before);
}

TEST_F(SyllabusEngineTest, ANewPlanKeepsTheWorkAlreadyRecorded) {
  const AcademicYear fiveDayPlanYear = fiveDayYear();
  // This moment becomes the completion time of both marked chapters.
  fake.clock.setNowMicros(kit::LocalDateTime(2025, 4, 8, 11, 20).toUtcMicros());
  engine.generateSchedule(fiveDayPlanYear, planChapters(4));
  engine.markChapterCompleted("/c/Class_8/Science/Ch 2");
  engine.markChapterCompleted("/c/Class_8/Science/Ch 4");

  // Ch 4 left the content; Ch 2 comes twice (one folder scanned twice): only its first entry is marked.
  QList<ChapterContent> chapters = planChapters(3);
  chapters << chapters[1];
  // The clock moves on to June here, so finding the April time below shows that it was carried
  // over and not stamped anew.
  const AcademicYear year = defaultYearOf2025();
  const QList<ChapterSchedule> plan = engine.generateSchedule(year, chapters);
  ASSERT_EQ(plan.size(), 4);
  QList<bool> completed;
  for (const ChapterSchedule& entry : plan) completed << entry.isCompleted;
  // Ch 2 keeps its mark on its first entry and the repeated one stays open. The mark of Ch 4 is
  // gone because no chapter in the content has its path any more.
  EXPECT_EQ(completed, (QList<bool>{false, true, false, false}));
  EXPECT_EQ(plan[1].completedAt, kit::LocalDateTime(2025, 4, 8, 11, 20));
  // The repeated chapter counts as the fourth: 272 days over 4 chapters give a step of 68, so the
  // second entry is on day index 68.
  EXPECT_EQ(plan[1].scheduledDate, SyllabusEngine::_getWorkingDays(year)[68]);  // planned anew
  EXPECT_EQ(engine.loadSchedule(), plan);

  // Without a readable stored plan there is nothing to keep.
  settings().put("chapter_schedule", "not json");
  // Ch 2 was completed in the plan just overwritten, so an open entry shows that the marks come
  // from the stored text and not from the engine's memory.
  for (const ChapterSchedule& entry : engine.generateSchedule(fiveDayPlanYear, planChapters(2))) {
    EXPECT_FALSE(entry.isCompleted);
  }
}

TEST(ChapterScheduleTest, ReadsDefaultsAndRefusesWrongKinds) {
  // Holds exactly the members without a default. The date has no fraction of a second here, unlike
  // the form the engine writes.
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

  struct Bad {
    const char* key;
    QVariant value;
  };
  // Each case breaks one member of an otherwise good entry. There is no conversion between kinds:
  // the text "2" is no number of periods and the number 1 is no boolean. Optional members are
  // checked too when they are present.
  const Bad bad[] = {{"chapterPath", 3},        {"className", QVariant()}, {"scheduledDate", "soon"},
                     {"periodsAllocated", "2"}, {"isCompleted", 1},        {"completedAt", "yesterday"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.key);
    QVariantMap map = minimal;
    // An invalid QVariant stands for a missing member, so that key is removed instead of set.
    if (b.value.isValid())
      map.insert(b.key, b.value);
    else
      map.remove(b.key);
    EXPECT_FALSE(ChapterSchedule::fromJson(map));
  }
}

}  // namespace
