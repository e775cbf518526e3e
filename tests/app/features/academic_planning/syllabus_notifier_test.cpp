/*
 * Checks how a syllabus plan is counted, sorted, stored and regenerated, with time held by a fake
 * clock. The SyllabusStateTest cases build plain SyllabusState values and read their figures, so
 * the only outside input there is the clock. The SyllabusNotifierTest cases go through a provider
 * container: a scan result and sometimes an academic year are set as provider state,
 * generateSchedule turns them into a plan, and the result is compared both in the notifier's state
 * and in the settings box. The order inside a test matters, since a scan has to be in place before
 * a plan is generated and the clock has to be moved before the call that reads it.
 */
#include "features/academic_planning/domain/syllabus_notifier.h"

#include "core/l10n/app_locale.h"
#include "features/academic_planning/domain/academic_year_notifier.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "kit/box_store.h"
#include "kit/clock.h"

#include "support/app_fixture.h"
#include "support/syllabus_plan.h"

#include "../timetable/session_as.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using kit::LocalDateTime;
using lumora::test::PlannedSubject;

// "class/subject total completed running pending" of each line.
QStringList progressLines(const QList<SubjectProgress>& lines) {
  QStringList out;
  for (const SubjectProgress& p : lines) {
    out << QStringLiteral("%1/%2 %3 %4 %5 %6")
               .arg(p.className, p.subject)
               .arg(p.total)
               .arg(p.completed)
               .arg(p.running)
               .arg(p.pending);
  }
  return out;
}

// The path ends in the day, so entries of one subject on different days get different paths.
// Completion is left at its default, which the counts below treat as not done.
ChapterSchedule openEntry(const QString& className, const QString& subject, const LocalDateTime& day) {
  return ChapterSchedule{.chapterPath = "C:/c/" + className + "/" + subject + "/" + day.toIso8601(),
                         .className = className,
                         .subject = subject,
                         .chapterName = day.toIso8601(),
                         .scheduledDate = day};
}

class SyllabusStateTest : public ::testing::Test {
 protected:
  // The figures compare scheduled dates with the clock, so a test sets the moment before it reads
  // any of them.
  void at(const LocalDateTime& moment) { fake.clock.setNowMicros(moment.toUtcMicros()); }
  kit::ScopedFakeClock fake;
};

TEST_F(SyllabusStateTest, TheFiguresOfAPlan) {
  at(LocalDateTime(2026, 3, 5, 10));
  const SyllabusState empty;
  EXPECT_EQ(empty.totalChapters(), 0);
  // With no chapters the share done would be 0 divided by 0; the state has to answer 0 instead.
  EXPECT_EQ(empty.overallProgress(), 0);
  EXPECT_EQ(empty.daysRemaining(), 0);
  EXPECT_TRUE(empty.bySubject().isEmpty());

  // The plan rows give class, subject, completed, total: 3 done of 10. progressLines prints the
  // total before the completed count, so the same figures appear there the other way round.
  const SyllabusState plan = lumora::test::loadedPlan({{"Class_8", "Science", 3, 10}});
  EXPECT_EQ(plan.totalChapters(), 10);
  EXPECT_EQ(plan.completedChapters(), 3);
  EXPECT_DOUBLE_EQ(plan.overallProgress(), 0.3);
  EXPECT_EQ(plan.daysRemaining(), 14);  // 7 open chapters, two periods each
}

// The boundary is strict: a chapter dated March 5 00:00 is still pending at exactly that instant
// and runs one microsecond later.
TEST_F(SyllabusStateTest, AChapterOfTodayRunsOnceMidnightHasPassed) {
  const LocalDateTime today(2026, 3, 5);
  const SyllabusState plan{
      .chapters = {openEntry("Class_8", "Science", today), openEntry("Class_8", "Science", today.addDays(-2)),
                   openEntry("Class_8", "Science", today.addDays(1))},
      .loaded = true};
  struct Case {
    LocalDateTime now;
    QString line;
    int overdue;
  };
  // At midnight only the entry of March 3 has passed, giving 1 running and 2 pending. One
  // microsecond on, today's entry joins it, giving 2 and 1. At March 7 00:00 the entry of March 6
  // has passed too, so all three run. None is completed, so the overdue number equals the running
  // number each time.
  const Case cases[] = {{today, "Class_8/Science 3 0 1 2", 1},
                        {today + std::chrono::microseconds(1), "Class_8/Science 3 0 2 1", 2},
                        {today.addDays(2), "Class_8/Science 3 0 3 0", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now.toIso8601().toStdString());
    at(c.now);
    EXPECT_EQ(progressLines(plan.bySubject()), QStringList{c.line});
    EXPECT_EQ(plan.overdueChapters().size(), c.overdue);
  }
  // The clock still stands at the last case, March 7, so all three entries are overdue. The first
  // is March 5 although March 3 is older, which shows that the list is not sorted by date.
  EXPECT_EQ(plan.overdueChapters().value(0).scheduledDate, today);  // in plan order
  // The expected end is March 6, the latest date among the open entries, even though the clock is
  // already past it.
  EXPECT_EQ(plan.bySubject().value(0).estimatedCompletion, today.addDays(1));
}

TEST_F(SyllabusStateTest, ClassesByTheirNumberSubjectsByText) {
  at(LocalDateTime(2026, 3, 5, 10));
  // Plain text order would put Class_10 before Class_8. The 20-digit class number is too large for
  // a 64-bit integer, yet must still sort as a number after 10 and ahead of Nursery, which has no
  // number.
  const SyllabusState plan = lumora::test::loadedPlan({{"Nursery", "Rhymes", 0, 1},
                                                       {"Class_10", "Science", 1, 2},
                                                       {"Class_8", "Science", 2, 2},
                                                       {"Class_99999999999999999999", "Art", 0, 1},
                                                       {"Class_8", "English", 0, 1},
                                                       {"Class_10", "Hindi", 0, 1},
                                                       {"Class_8", "Maths", 1, 3}});
  EXPECT_EQ(progressLines(plan.bySubject()),
            (QStringList{"Class_8/English 1 0 1 0", "Class_8/Maths 3 1 2 0", "Class_8/Science 2 2 0 0",
                         "Class_10/Hindi 1 0 1 0", "Class_10/Science 2 1 1 0",
                         "Class_99999999999999999999/Art 1 0 1 0", "Nursery/Rhymes 1 0 1 0"}));
  // A subject done has no expected end.
  EXPECT_FALSE(plan.bySubject().value(2).estimatedCompletion);

  QStringList classes;
  QStringList subjectsOf8;
  // byClass must give the classes in the same order as bySubject, so the names are collected as
  // they come and not sorted here.
  for (const auto& [className, subjects] : plan.byClass()) {
    classes << className;
    if (className == "Class_8") {
      for (const SubjectProgress& s : subjects) subjectsOf8 << s.subject;
    }
  }
  EXPECT_EQ(classes, (QStringList{"Class_8", "Class_10", "Class_99999999999999999999", "Nursery"}));
  EXPECT_EQ(subjectsOf8, (QStringList{"English", "Maths", "Science"}));
}

class SyllabusNotifierTest : public lumora::test::BoxesFixture {
 protected:
  // The base set-up comes first because the container's providers read the settings box. Hindi is
  // switched off since a test below compares the refusal text in English.
  void SetUp() override {
    BoxesFixture::SetUp();
    fake.clock.setNowMicros(LocalDateTime(2025, 6, 2, 10).toUtcMicros());
    AppLocale::setHindi(false);
    container = std::make_unique<kit::ProviderContainer>();
    lumora::test::signInAs(*container, UserRole::principal);
  }
  // The container goes before the base tears down the boxes its notifiers use. The language is a
  // static setting that outlives the test, so it is switched back here.
  void TearDown() override {
    container.reset();
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }
  SyllabusNotifier& notifier() { return container->read(syllabusProvider); }
  // Sets a finished scan directly, without reading any folder. Zero chapters gives a scan that is
  // done and found nothing.
  void scan(int chapters) {
    QList<ChapterContent> found;
    for (int i = 1; i <= chapters; ++i) {
      found << ChapterContent{.className = "Class_8",
                              .subject = "Maths",
                              .chapterName = QStringLiteral("Ch %1").arg(i),
                              .chapterPath = QStringLiteral("C:/c/Class_8/Maths/Ch %1").arg(i)};
    }
    container->read(contentScanProvider).setState(ScanState{ScanStatus::done, found});
  }
  // The raw stored text, so that comparing two readings shows any rewrite of the plan.
  QString storedPlan() { return settings().get(SyllabusEngine::kKey).toString(); }

  kit::ScopedFakeClock fake;
  std::unique_ptr<kit::ProviderContainer> container;
};

TEST_F(SyllabusNotifierTest, StartsFromTheStoredPlanWhenItHasEntries) {
  struct Case {
    const char* why;
    QList<ChapterSchedule> stored;
    bool loaded;
  };
  const Case cases[] = {{"a plan", lumora::test::plannedChapters({{"Class_8", "Maths", 1, 2}}), true},
                        {"an empty plan", {}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    QVariantList list;
    for (const ChapterSchedule& e : c.stored) list << QVariant::fromValue(e.toJson());
    settings().put(SyllabusEngine::kKey, kit::encodeJson(list));
    // Each case needs a new container, because the stored plan is picked up when the notifier
    // starts. An empty stored list counts as not loaded, the same as no plan.
    kit::ProviderContainer fresh;
    EXPECT_EQ(fresh.read(syllabusProvider).state(),
              (SyllabusState{.chapters = c.stored, .loaded = c.loaded}));
  }
  settings().remove(SyllabusEngine::kKey);
  // The first use of the fixture's own notifier in this test, after the key was removed, so it
  // starts with nothing stored.
  EXPECT_EQ(notifier().state(), SyllabusState{});
}

TEST_F(SyllabusNotifierTest, GeneratesFromTheScanAndTheYearForStaffOnly) {
  scan(3);
  container->read(academicYearProvider)
      .setState(AcademicYear{.start = LocalDateTime(2025, 4, 7), .end = LocalDateTime(2025, 4, 12)});
  // generateSchedule returns an optional error text; no value means it succeeded.
  EXPECT_FALSE(notifier().generateSchedule());
  const SyllabusState& state = notifier().state();
  EXPECT_TRUE(state.loaded);
  ASSERT_EQ(state.totalChapters(), 3);
  EXPECT_EQ(state.chapters[1].chapterName, "Ch 2");
  // Five days over three chapters is about 1.67, taken as a step of 2, so the chapter at index 1
  // falls on April 7 + 2.
  EXPECT_EQ(state.chapters[1].scheduledDate, LocalDateTime(2025, 4, 9));  // step 2 over five days
  // A separate engine reads the plan back from the box, which proves it was saved and not just
  // held in the state.
  EXPECT_EQ(SyllabusEngine().loadSchedule(), state.chapters);

  // Somebody who is not staff changes nothing.
  const QString before = storedPlan();
  // Five chapters instead of three, so a call that wrongly went through would show in the count
  // and in the stored text.
  scan(5);
  for (UserRole role : {UserRole::student, UserRole::parent}) {
    lumora::test::signInAs(*container, role);
    const std::optional<QString> refused = notifier().generateSchedule();
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, "Only staff can make the syllabus plan.");
    EXPECT_EQ(notifier().state().totalChapters(), 3);
    EXPECT_EQ(storedPlan(), before);
  }

  // No chapters: the state is an empty, loaded plan and the stored one stays.
  lumora::test::signInAs(*container, UserRole::teacher);
  scan(0);
  EXPECT_FALSE(notifier().generateSchedule());
  EXPECT_EQ(notifier().state(), (SyllabusState{.chapters = {}, .loaded = true}));
  EXPECT_EQ(storedPlan(), before);
}

TEST_F(SyllabusNotifierTest, MarkingReloadsAndARegeneratedPlanKeepsTheMark) {
  scan(4);
  ASSERT_FALSE(notifier().generateSchedule());
  // A time unlike that of either generation, so the completion time checked below can only come
  // from the mark.
  fake.clock.setNowMicros(LocalDateTime(2025, 6, 3, 9, 40).toUtcMicros());
  notifier().markCompleted("C:/c/Class_8/Maths/Ch 3");
  EXPECT_EQ(notifier().state().completedChapters(), 1);
  EXPECT_TRUE(notifier().state().chapters[2].isCompleted);

  // Generating again a day later would expose a completion time taken from the clock instead of
  // carried over from the old plan.
  fake.clock.setNowMicros(LocalDateTime(2025, 6, 4).toUtcMicros());
  ASSERT_FALSE(notifier().generateSchedule());
  const ChapterSchedule third = notifier().state().chapters.value(2);
  EXPECT_TRUE(third.isCompleted);
  EXPECT_EQ(third.completedAt, LocalDateTime(2025, 6, 3, 9, 40));
  EXPECT_EQ(notifier().state().completedChapters(), 1);

  // A mark for a path not in the plan changes nothing.
  const SyllabusState before = notifier().state();
  notifier().markCompleted("C:/elsewhere");
  EXPECT_EQ(notifier().state(), before);
}

TEST_F(SyllabusNotifierTest, APlanThatCannotBeStoredIsStillShown) {
  scan(2);
  // Creates the notifier while the boxes are still open, so that only the saving meets a closed
  // store.
  notifier();
  kit::BoxStore::instance().closeAll();
  // The failed save is not reported as an error, and the new plan still reaches the state.
  EXPECT_FALSE(notifier().generateSchedule());
  EXPECT_EQ(notifier().state().totalChapters(), 2);
  EXPECT_TRUE(notifier().state().loaded);
}

}  // namespace
