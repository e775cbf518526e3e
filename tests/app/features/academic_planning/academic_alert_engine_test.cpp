// The academic alerts over hand-made plans, weeks and AI teaching logs: the thresholds of each kind,
// the ranking and both languages.
#include "core/l10n/app_locale.h"
#include "features/academic_planning/domain/academic_alert_engine.h"
#include "features/academic_planning/domain/syllabus_state.h"
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/timetable/domain/weekly_timetable.h"
#include "kit/clock.h"

#include "support/app_fixture.h"
#include "support/syllabus_plan.h"

#include <gtest/gtest.h>

namespace {

using Overdue = AcademicAlertEngine::OverdueMap;

// `teaching` lesson periods spread over Monday to Saturday, the first `byAi` of them "AI Teacher" and
// the rest "Mrs Rao", with a break and the assembly each day besides.
WeeklyTimetable staffedWeek(int teaching, int byAi) {
  // Index 0 is Monday and 5 is Saturday. Lessons are dealt out in turn with i % 6, so 20 of them
  // give Monday and Tuesday four each and the other days three.
  QList<QList<Period>> days(6);
  for (int i = 0; i < teaching; ++i) {
    Period p;
    p.subject = QStringLiteral("Maths");
    p.teacherName = i < byAi ? QStringLiteral("AI Teacher") : QStringLiteral("Mrs Rao");
    days[i % 6].append(p);
  }
  WeeklyTimetable week{.className = "Class_8"};
  for (int d = 0; d < 6; ++d) {
    Period assembly;
    assembly.isAssembly = true;
    Period rest;
    rest.isBreak = true;
    // Assembly and break go into every day, even one without lessons, so a count that wrongly
    // included them would shift the shares expected below.
    days[d].prepend(assembly);
    days[d].append(rest);
    week.schedule.set(d, days[d]);
  }
  return week;
}

// Fixture for the alert tests: it opens the boxes first and then switches to English, because the
// expected messages are mostly English. Teardown leaves Hindi on whatever the test chose, before
// the boxes are torn down.
class AcademicAlertEngineTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    AppLocale::setHindi(false);
  }
  void TearDown() override {
    AppLocale::setHindi(true);
    BoxesFixture::TearDown();
  }
  // Adds one quiz result; only the subject and the score vary. An ASSERT that fails in here leaves
  // this helper but not the calling test.
  void logQuiz(const QString& subject, int correct, int total) {
    ASSERT_TRUE(analytics.append(ChapterTeachingLog{.className = "Class_8",
                                                    .subject = subject,
                                                    .chapterTitle = "Chapter",
                                                    .completedAt = kit::LocalDateTime(2026, 3, 2, 10),
                                                    .minutesSpent = 20,
                                                    .quizCorrect = correct,
                                                    .quizTotal = total}));
  }
  // The week is empty by default, so tests of overdue chapters or quizzes get no alerts about
  // teachers mixed in.
  QList<AcademicAlert> compute(const Overdue& overdue, const WeeklyTimetable& week = {}) const {
    return AcademicAlertEngine::compute(analytics, overdue, week);
  }
  static QStringList shown(const QList<AcademicAlert>& alerts) {
    QStringList lines;
    for (const AcademicAlert& a : alerts) {
      // Puts the severity number in front of each line, so one comparison covers level, order and
      // wording: critical prints as 2 and warning as 1.
      lines << QString::number(static_cast<int>(a.severity)) + " " + a.title.text() + ": " + a.message.text();
    }
    return lines;
  }

  AiTeachingAnalyticsService analytics;
};

TEST_F(AcademicAlertEngineTest, OverdueChaptersOfOneSubjectAddUpAcrossClassesAndThreeAreCritical) {
  kit::ScopedFakeClock fake;
  // overdueBySubject is given no date, so today comes from the clock and has to be pinned before
  // the call.
  fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 10, 9).toUtcMicros());
  // Science: 1 overdue in Class 8 and 2 in Class 10; Maths: 2 overdue in Class 8, one open but not due.
  QList<ChapterSchedule> chapters = lumora::test::plannedChapters(
      {{"Class_8", "Science", 0, 1}, {"Class_8", "Maths", 0, 2}, {"Class_10", "Science", 0, 2}});
  // Planned for 20 March, ten days after the pinned date, so this open chapter is not late yet.
  chapters += lumora::test::plannedChapters({{"Class_8", "Maths", 0, 1}}, kit::LocalDateTime(2026, 3, 20));
  chapters += lumora::test::plannedChapters({{"Class_8", "English", 1, 1}});  // done: never overdue
  const SyllabusState plan{.chapters = chapters, .loaded = true};
  const Overdue overdue = AcademicAlertEngine::overdueBySubject(plan);
  // Science adds 1 from Class 8 and 2 from Class 10 to make 3. Maths stays at 2, and English has
  // no entry at all rather than a zero.
  EXPECT_EQ(overdue, (Overdue{{"Science", 3}, {"Maths", 2}}));

  EXPECT_EQ(shown(compute(overdue)),
            (QStringList{
                "2 Subject behind schedule: Science has 3 chapter(s) overdue against the planned schedule.",
                "1 Subject behind schedule: Maths has 2 chapter(s) overdue against the planned schedule."}));
  // An entry of 0 gives no alert, 1 is already a warning, and critical starts at 3.
  EXPECT_TRUE(compute({{"Art", 0}}).isEmpty());
  EXPECT_EQ(compute({{"Art", 1}}).value(0).severity, AlertSeverity::warning);
}

TEST_F(AcademicAlertEngineTest, TheAiShareIsANoteAboveFortyPercentAndCriticalAboveSixty) {
  struct Case {
    int byAi;
    std::optional<AlertSeverity> severity;
    QString percent;
  };
  // Out of 20 lessons, 8 are exactly 40% and give nothing, while 9 are 45% and give a note. 12 are
  // exactly 60% and stay a note, and 13 are 65% and critical. Both limits must therefore be
  // exceeded, not just reached.
  const Case cases[] = {{8, std::nullopt, {}},
                        {9, AlertSeverity::info, "45%"},
                        {12, AlertSeverity::info, "60%"},
                        {13, AlertSeverity::critical, "65%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byAi);
    // Every lesson in this week has a teacher name, so no vacancy alert can add to the count.
    const QList<AcademicAlert> alerts = compute({}, staffedWeek(20, c.byAi));
    if (!c.severity) {
      EXPECT_TRUE(alerts.isEmpty()) << shown(alerts).join('\n').toStdString();
      // Without an expected severity there is no alert to look at, so the checks below would read
      // past an empty list.
      continue;
    }
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].severity, *c.severity);
    EXPECT_EQ(alerts[0].title.text(), "High AI-substitute usage");
    EXPECT_EQ(alerts[0].message.text(),
              c.percent +
                  " of periods this week are taught by AI Teacher — consider recruiting for the vacant "
                  "subjects.");
  }
}

TEST_F(AcademicAlertEngineTest, BlankTeachersAreVacanciesWhileBreaksAndTheAssemblyAreNotTaught) {
  WeeklyTimetable week = staffedWeek(4, 0);
  // Works on a copy of Monday, which has to be put back with set() below; changing the copy alone
  // would leave the week as it was.
  QList<Period> monday = *week.schedule.find(0);
  Period blank;
  // Spaces only count as no name, so this lesson and the unnamed games period make the two
  // vacancies.
  blank.teacherName = QStringLiteral("   ");
  Period games;  // games and exam periods are taught: a missing teacher counts
  games.isGame = true;
  Period aiPadded;
  // A padded name is not a blank one, so this period does not become a third vacancy.
  aiPadded.teacherName = QStringLiteral("  AI Teacher ");
  monday << blank << games << aiPadded;
  week.schedule.set(0, monday);
  const QList<AcademicAlert> alerts = compute({}, week);
  ASSERT_EQ(alerts.size(), 1) << shown(alerts).join('\n').toStdString();  // 1 of 7 by AI: no share alert
  EXPECT_EQ(alerts[0].severity, AlertSeverity::warning);
  EXPECT_EQ(
      alerts[0].message.text(),
      "2 period(s) in the timetable have no teacher name AND are not marked \"AI Teacher\" — mark them so "
      "AI can cover the class, or assign a teacher.");

  // Only breaks and the assembly: nothing is taught, so neither kind of alert.
  EXPECT_TRUE(compute({}, staffedWeek(0, 0)).isEmpty());
  EXPECT_TRUE(compute({}, WeeklyTimetable{}).isEmpty());
}

TEST_F(AcademicAlertEngineTest, WeakSubjectsAreThoseBelowHalfLowestFirst) {
  logQuiz("Maths", 1, 2);    // 0.5 exactly: no alert
  logQuiz("Science", 1, 3);  // 0.333 -> 33%
  logQuiz("Hindi", 2, 5);    // 0.4 -> 40%
  // The accuracy is the mean of the quiz ratios, not the pooled answers: pooling 2 of 5 and 1 of 2
  // would give 3 of 7, about 43%.
  logQuiz("Hindi", 1, 2);    // mean of 0.4 and 0.5: 0.45 -> 45%
  // Maths at exactly one half is left out, and Science comes first for its lower score.
  EXPECT_EQ(shown(compute({})),
            (QStringList{"1 Weak subject performance: Science: class quiz accuracy is only 33% — consider a "
                         "revision pass.",
                         "1 Weak subject performance: Hindi: class quiz accuracy is only 45% — consider a "
                         "revision pass."}));
}

TEST_F(AcademicAlertEngineTest, CriticalAlertsComeFirstAndEqualOnesKeepTheirOrder) {
  logQuiz("Science", 1, 4);
  WeeklyTimetable week = staffedWeek(20, 13);
  QList<Period> monday = *week.schedule.find(0);
  Period blank;
  // The blank lesson does two jobs: it creates one vacancy and raises the taught periods to 21.
  // The share is then 13 of 21, about 62%, which is still above 60% and so critical.
  monday << blank;
  week.schedule.set(0, monday);
  // English with 4 overdue is critical and Maths with 1 is a warning, so one kind of alert lands
  // in both groups.
  const QList<AcademicAlert> alerts = compute({{"Maths", 1}, {"English", 4}}, week);
  QStringList titles;
  QList<AlertSeverity> severities;
  for (const AcademicAlert& a : alerts) {
    titles << a.title.text();
    severities << a.severity;
  }
  // Within a level the order is overdue chapters, AI share, vacancies, weak subjects. The Maths
  // alert therefore falls behind the critical AI alert but stays ahead of the other warnings.
  EXPECT_EQ(titles,
            (QStringList{"Subject behind schedule", "High AI-substitute usage", "Subject behind schedule",
                         "Teacher vacancies", "Weak subject performance"}));
  EXPECT_EQ(severities,
            (QList<AlertSeverity>{AlertSeverity::critical, AlertSeverity::critical, AlertSeverity::warning,
                                  AlertSeverity::warning, AlertSeverity::warning}));
  // Two alerts have the same title, so the message is what tells that English is the one in front.
  EXPECT_TRUE(alerts[0].message.text().startsWith("English has 4"));

  // The same alerts read in Hindi once the switch is on, without computing them again.
  AppLocale::setHindi(true);
  // The list was computed while English was on. Its texts are chosen when they are read, so a
  // switch needs no new computation.
  EXPECT_EQ(alerts[0].title.text(), "विषय अनुसूची से पीछे");
  EXPECT_EQ(alerts[0].message.text(), "English में 4 चैप्टर योजना अनुसूची से पीछे हैं।");
  EXPECT_EQ(alerts[1].message.text(),
            "इस सप्ताह 62% पीरियड AI Teacher पढ़ा रहा है — ख़ाली विषयों के लिए भर्ती पर विचार करें।");
  EXPECT_EQ(alerts[3].message.text(),
            "1 पीरियड में न कोई टीचर नाम है, न ही \"AI Teacher\" चिह्नित है — या तो टीचर लगाएँ या AI Teacher "
            "मार्क करें।");
  // One right answer out of four gives the 25%.
  EXPECT_EQ(alerts[4].message.text(), "Science: क्लास की क्विज़ सटीकता सिर्फ़ 25% है — दोहराव कराएँ।");
}

}  // namespace
