// The academic year page, its exam dialog and pickers, the subject completion page and the academic
// alerts page, built offscreen over the boxes on a clock standing at 5 March 2026.
#include "features/academic_planning/domain/academic_year_notifier.h"
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "features/academic_planning/presentation/academic_alerts_page.h"
#include "features/academic_planning/presentation/academic_year_page.h"
#include "features/academic_planning/presentation/subject_completion_page.h"
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/timetable/data/timetable_notifier.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_text.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/page_states.h"
#include "shared/widgets/text_field.h"
#include "support/app_test_device.h"
#include "support/syllabus_plan.h"

#include "../timetable/session_as.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

using lumora::test::await;
using lumora::test::drainEvents;

namespace {

using kit::LocalDateTime;

// Keeps one page alive at a time and finds its widgets by object name, so a test reads what the
// page shows rather than its internals. The pages take their state from the providers of the base
// fixture's container, which is why a test can change that state behind an open page and then look
// at the page again.
class AcademicPagesTest : public lumora::test::AppTestDevice {
 protected:
  // The clock must be set before a page first reads the year: 5 March 2026 falls in the session
  // from April 2025 to March 2026. The language goes back to English because the switch is static
  // and some tests here end in Hindi. The principal counts as staff, so saves are accepted.
  void SetUp() override {
    AppTestDevice::SetUp();
    AppLocale::setHindi(false);
    fake.clock.setNowMicros(LocalDateTime(2026, 3, 5, 10, 0).toUtcMicros());
    lumora::test::signInAs(*container, UserRole::principal);
  }
  void TearDown() override {
    // Dialogs left open are windows of their own, so they are dismissed first. The page then goes
    // before the base fixture is torn down, because it was built on that fixture's container.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    }
    drainEvents();
    m_page.reset();
    AppTestDevice::TearDown();
  }
  template <class P>
  P* open() {
    // The new page is built before the assignment destroys the old one. A pointer returned by an
    // earlier open() is dangling from here on.
    m_page = std::make_unique<P>(*container);
    m_page->resize(1280, 720);
    m_page->show();
    drainEvents();
    return static_cast<P*>(m_page.get());
  }
  // The widgets named `name` that the page shows now (a rebuilt page hides what it replaced).
  template <class W = QWidget>
  QList<W*> visible(const QString& name) const {
    QList<W*> out;
    // findChildren searches the whole tree and isVisibleTo drops what is hidden below the page.
    // The indexes used in the tests are positions in this filtered list.
    for (W* w : m_page->findChildren<W*>(name)) {
      if (w->isVisibleTo(m_page.get())) out << w;
    }
    return out;
  }
  QStringList texts(const QString& name) const {
    QStringList out;
    for (AppText* t : visible<AppText>(name)) out << t->text();
    return out;
  }
  // Gives an empty string when no widget matches, so a missing text fails the comparison instead
  // of reading past the list.
  QString text(const QString& name) const { return texts(name).value(0); }
  // Picks `day` in an open date picker and presses OK.
  static void pick(AppDialog* picker, QDate day) {
    // A failed ASSERT leaves this helper but not the calling test, which carries on with its next
    // statement.
    ASSERT_TRUE(picker);
    QCalendarWidget* calendar = DatePickerDialog::calendarOf(picker);
    ASSERT_TRUE(calendar);
    calendar->setSelectedDate(day);
    // The calendar does not take a date beyond its limits as given, so reading it back shows
    // whether the day could really be picked.
    ASSERT_EQ(calendar->selectedDate(), day) << "outside the picker's range";
    picker->button(1)->click();
    drainEvents();
  }
  // The date picker open over the window, or null.
  static AppDialog* openPicker() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<AppDialog*>(w);
      // A closed dialog can linger among the top-level widgets until it is deleted, hence the
      // visibility check.
      if (d && d->isVisible() && d->objectName() == "datePickerDialog") return d;
    }
    return nullptr;
  }
  const AcademicYear& year() { return read(academicYearProvider).state(); }
  void storeYear(const AcademicYear& y) {
    // Goes straight into the box, past the notifier's role check and change signal, so it has to
    // run before the provider is first read.
    settings().put(AcademicYearNotifier::kKey, kit::encodeJson(QVariant::fromValue(y.toJson())));
  }
  QStringList figures() const {
    // In order: working days, holidays, exam periods.
    return {text("workingDaysValue"), text("holidayCountValue"), text("examCountValue")};
  }

  kit::ScopedFakeClock fake;
  std::unique_ptr<QWidget> m_page;
};

TEST_F(AcademicPagesTest, TheDefaultYearAndAHolidayAddedTwiceThenDeleted) {
  auto* page = open<AcademicYearPage>();
  // Ten holidays are listed but seven of them cost a day: the others fall on Sundays or inside an
  // exam period, and the count is 280 without holidays.
  EXPECT_EQ(figures(), (QStringList{"273", "10", "2"}));
  EXPECT_EQ(visible<AppButton>("sessionStart").value(0)->button()->label(), "Start: 1 Apr 2025");
  EXPECT_EQ(texts("examName"), (QStringList{"Half Yearly Exams", "Annual Exams"}));
  EXPECT_EQ(texts("examDates"), (QStringList{"20 Sep 2025 – 5 Oct 2025", "20 Feb 2026 – 15 Mar 2026"}));

  // 7 July 2025 is a Monday outside the exams, so it takes one day from the count. The second
  // round stores the same day again, giving 12 holidays.
  for (int i = 0; i < 2; ++i) pick(page->openHolidayPicker(), QDate(2025, 7, 7));
  EXPECT_EQ(year().holidays.size(), 12);
  // The list is in date order: 14 April and 1 May come first, so the two copies sit at positions 2
  // and 3.
  EXPECT_EQ(texts("holidayDate").mid(2, 3), (QStringList{"7 Jul 2025", "7 Jul 2025", "15 Aug 2025"}));
  EXPECT_EQ(figures(), (QStringList{"272", "12", "2"}));  // one day off, however often listed
  // Deleting either chip takes both.
  visible<IconButton>("holidayDelete").value(3)->click();
  drainEvents();
  // Removal goes by the day and not by the pressed position, and it leaves the other holidays in
  // their default order.
  EXPECT_EQ(year().holidays, SyllabusEngine::_defaultHolidays(2025));
  EXPECT_EQ(texts("holidayDate").size(), 10);

  // A copy is edited because year() hands out the notifier's own state by const reference. Saving
  // it through the notifier is what makes the open page refresh.
  AcademicYear none = year();
  none.holidays.clear();
  none.examPeriods.clear();
  await(read(academicYearProvider).save(none));
  drainEvents();
  EXPECT_EQ(text("noHolidays"), "No holidays added yet.");
  EXPECT_EQ(text("noExams"), "No exam periods added yet.");
}

TEST_F(AcademicPagesTest, ThePickersOfferTheirRangesAndOpenWhereTheyShould) {
  struct Case {
    LocalDateTime today;
    QDate holidayOpensOn;
  };
  // Today inside the year, and after it: the holiday picker opens on the year's first day then.
  for (const Case& c : {Case{LocalDateTime(2026, 3, 5, 10), QDate(2026, 3, 5)},
                        Case{LocalDateTime(2026, 4, 2, 10), QDate(2025, 4, 1)}}) {
    SCOPED_TRACE(c.today.toIso8601().toStdString());
    // The order of the cases matters. The provider is first read with the March clock and keeps
    // that year, so in the second case 2 April 2026 lies after the end of the year. Read for the
    // first time in April, the default would already be the 2026 session.
    fake.clock.setNowMicros(c.today.toUtcMicros());
    auto* page = open<AcademicYearPage>();
    AppDialog* holiday = page->openHolidayPicker();
    QCalendarWidget* calendar = DatePickerDialog::calendarOf(holiday);
    EXPECT_EQ(calendar->selectedDate(), c.holidayOpensOn);
    EXPECT_EQ(calendar->minimumDate(), QDate(2025, 4, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2026, 3, 31));
    // Closed and drained before the next open() destroys the page that opened it.
    holiday->reject();
    drainEvents();
  }

  auto* page = open<AcademicYearPage>();
  AppDialog* start = page->openStartPicker();
  QCalendarWidget* calendar = DatePickerDialog::calendarOf(start);
  // The clock now stands at 2 April 2026, so this shows that the picker opens on the stored start
  // and not on today.
  EXPECT_EQ(calendar->selectedDate(), QDate(2025, 4, 1));
  EXPECT_EQ(calendar->minimumDate(), QDate(2023, 1, 1));
  EXPECT_EQ(calendar->maximumDate(), QDate(2028, 1, 1));
  pick(start, QDate(2025, 6, 2));
  EXPECT_EQ(year().start, LocalDateTime(2025, 6, 2));
  EXPECT_EQ(visible<AppButton>("sessionStart").value(0)->button()->label(), "Start: 2 Jun 2025");

  // Nothing keeps the start before the end.
  AppDialog* end = page->openEndPicker();
  EXPECT_EQ(DatePickerDialog::calendarOf(end)->maximumDate(), QDate(2029, 1, 1));
  pick(end, QDate(2025, 5, 1));
  EXPECT_EQ(year().end, LocalDateTime(2025, 5, 1));
  // With the end a month before the start there is no day to count, and the figure is 0 rather
  // than negative.
  EXPECT_EQ(figures().value(0), "0");

  // A cancelled picker changes nothing.
  const AcademicYear before = year();
  page->openStartPicker()->reject();
  drainEvents();
  EXPECT_EQ(year(), before);
}

TEST_F(AcademicPagesTest, TheExamDialogAddsOnceNamedAndDated) {
  auto* page = open<AcademicYearPage>();
  AppDialog* dialog = page->openExamDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->titleText()->text(), "Add Exam Period");
  // Button 1 confirms and button 0 cancels, as in the date picker.
  QPushButton* add = dialog->button(1);
  auto* name = dialog->findChild<TextField*>();
  ASSERT_TRUE(name);
  auto* pickStart = dialog->findChild<AppButton*>("examPickStart");
  auto* pickEnd = dialog->findChild<AppButton*>("examPickEnd");

  EXPECT_FALSE(add->isEnabled());
  name->edit()->setText("   ");
  // The end is picked first on purpose. Once a start is chosen the end picker begins there, and a
  // period running backwards could no longer be entered this way.
  pickEnd->button()->click();
  drainEvents();
  // Before a start is picked the end may be any day of the year; it opens on the first.
  EXPECT_EQ(DatePickerDialog::calendarOf(openPicker())->selectedDate(), QDate(2025, 4, 1));
  pick(openPicker(), QDate(2025, 7, 10));
  EXPECT_EQ(pickEnd->button()->label(), "10 Jul 2025");
  pickStart->button()->click();
  drainEvents();
  {
    // The block keeps this pointer from outliving the picker. The range is still the whole year,
    // so the end already chosen, 10 July, does not limit the start.
    QCalendarWidget* calendar = DatePickerDialog::calendarOf(openPicker());
    EXPECT_EQ(calendar->minimumDate(), QDate(2025, 4, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2026, 3, 31));
    EXPECT_EQ(calendar->selectedDate(), QDate(2025, 4, 1));
  }
  // A start after the end is kept as picked.
  pick(openPicker(), QDate(2025, 7, 20));
  EXPECT_EQ(pickStart->button()->label(), "20 Jul 2025");
  // Both dates are set by now, so the blank name alone keeps the button off.
  EXPECT_FALSE(add->isEnabled()) << "a name of blanks is no name";
  name->edit()->setText("  Unit Test 1 ");
  EXPECT_TRUE(add->isEnabled());
  // The end picker now starts from the picked start.
  pickEnd->button()->click();
  drainEvents();
  EXPECT_EQ(DatePickerDialog::calendarOf(openPicker())->minimumDate(), QDate(2025, 7, 20));
  // Rejecting leaves the end at 10 July, ten days before the start, although the picker would no
  // longer offer that day.
  openPicker()->reject();
  drainEvents();

  add->click();
  drainEvents();
  ASSERT_EQ(year().examPeriods.size(), 3);
  const ExamPeriod added = year().examPeriods.last();
  // The name is stored without its surrounding blanks, and the dates are stored as picked, not
  // swapped.
  EXPECT_EQ(added, (ExamPeriod{"Unit Test 1", LocalDateTime(2025, 7, 20), LocalDateTime(2025, 7, 10)}));
  // 15 July lies between the two dates, but a moment must be at or after the start and at or
  // before the end, which no moment can satisfy here.
  EXPECT_FALSE(added.contains(LocalDateTime(2025, 7, 15)));
  // A backwards period covers no day, so the working days stay at 273 while the exam count rises
  // to 3.
  EXPECT_EQ(figures(), (QStringList{"273", "10", "3"}));
  // Stored at the end, listed by its first day: July comes before the half-yearly and annual exams.
  EXPECT_EQ(texts("examName"), (QStringList{"Unit Test 1", "Half Yearly Exams", "Annual Exams"}));

  // Cancel adds nothing.
  dialog = page->openExamDialog();
  dialog->findChild<TextField*>()->edit()->setText("Other");
  dialog->button(0)->click();
  drainEvents();
  EXPECT_EQ(year().examPeriods.size(), 3);
}

TEST_F(AcademicPagesTest, ExamPeriodsAreListedByTheirFirstDayAndDeleteRemovesThePressedOne) {
  const ExamPeriod unit{"Unit Test", LocalDateTime(2025, 7, 1), LocalDateTime(2025, 7, 3)};
  const ExamPeriod annual{"Annual", LocalDateTime(2026, 2, 20), LocalDateTime(2026, 3, 15)};
  storeYear({.start = LocalDateTime(2025, 4, 1),
             .end = LocalDateTime(2026, 3, 31),
             .examPeriods = {annual, unit, unit}});
  open<AcademicYearPage>();
  // Listed by their first day, whatever order they were stored in; each delete removes its own.
  EXPECT_EQ(texts("examName"), (QStringList{"Unit Test", "Unit Test", "Annual"}));
  // The two unit tests are equal, so this press tells removing one entry from removing each entry
  // with that value: exactly one must stay.
  visible<IconButton>("examDelete").value(1)->click();
  drainEvents();
  EXPECT_EQ(year().examPeriods, (QList<ExamPeriod>{annual, unit}));
  // Position 1 on the page is now Annual, which is stored at position 0. Using the shown position
  // on the stored list would remove the unit test instead.
  visible<IconButton>("examDelete").value(1)->click();
  drainEvents();
  EXPECT_EQ(year().examPeriods, QList<ExamPeriod>{unit});
  EXPECT_EQ(texts("examName"), QStringList{"Unit Test"});
}

TEST_F(AcademicPagesTest, AFailingSaveKeepsTheShownYearAndSaysSoInRed) {
  auto* page = open<AcademicYearPage>();
  // Someone not on the staff is told so, and nothing changes.
  lumora::test::signInAs(*container, UserRole::student);
  // The page was opened by the principal, so its delete button is still there. The refusal comes
  // when the change is saved.
  visible<IconButton>("holidayDelete").value(0)->click();
  drainEvents();
  EXPECT_EQ(year().holidays.size(), 10);
  ASSERT_TRUE(AppSnackBar::current(page));
  EXPECT_EQ(AppSnackBar::current(page)->text(), "Only staff can change the academic year.");

  lumora::test::signInAs(*container, UserRole::principal);
  // With the boxes closed the write throws. The shown year must stay as it was because the state
  // changes after a successful write.
  kit::BoxStore::instance().closeAll();
  pick(page->openHolidayPicker(), QDate(2025, 7, 7));
  EXPECT_EQ(figures(), (QStringList{"273", "10", "2"}));
  EXPECT_EQ(year().holidays.size(), 10);
  AppSnackBar* bar = AppSnackBar::current(page);
  ASSERT_TRUE(bar);
  // Just the beginning is compared, since the text of the underlying error follows it.
  EXPECT_TRUE(bar->text().startsWith("The academic year could not be saved: ")) << bar->text().toStdString();
  EXPECT_EQ(bar->background(), AppColors::color(AppColors::danger));
}

TEST_F(AcademicPagesTest, SubjectCompletionShowsTheOverallAndEachClassesSubjects) {
  auto* page = open<SubjectCompletionPage>();
  const QString none =
      "No syllabus schedule generated yet — open Timetable → Syllabus tab and generate it first.";
  // Looked up anew at each call, so no pointer is kept across a state change that may rebuild the
  // page.
  auto message = [page] { return page->findChild<PageMessage*>("completionMessage"); };
  ASSERT_TRUE(message());
  EXPECT_TRUE(message()->isVisibleTo(page));
  EXPECT_EQ(message()->text(), none);
  // Loaded but empty reads the same; a plan with entries that is not marked loaded too.
  read(syllabusProvider).setState({.chapters = {}, .loaded = true});
  drainEvents();
  EXPECT_TRUE(message()->isVisibleTo(page));
  // Each line gives class, subject, completed chapters and all chapters. Here loaded keeps its
  // default.
  read(syllabusProvider).setState({.chapters = lumora::test::plannedChapters({{"Class_8", "Maths", 1, 2}})});
  drainEvents();
  EXPECT_TRUE(message()->isVisibleTo(page));

  // 40 chapters, 10 completed; all planned for 2 March, so open ones are running.
  read(syllabusProvider)
      .setState(lumora::test::loadedPlan({{"Class_10", "Maths", 1, 3},
                                          {"Class_8", "Science", 1, 8},
                                          {"Class_8", "English", 8, 8},
                                          {"Class_10", "Hindi", 0, 21}}));
  drainEvents();
  EXPECT_FALSE(message()->isVisibleTo(page));
  // The overall figure weighs chapters, not subjects: 10 of 40 is 25%, while the mean of the four
  // subject percentages would be about 36%.
  EXPECT_EQ(text("overallPercent"), "25%");
  EXPECT_EQ(text("overallChapters"), "10/40 chapters");
  QStringList headings;
  for (BrandText* h : visible<BrandText>("classHeading")) headings << h->text();
  // Classes are ordered by number, since as text "Class 10" would come before "Class 8". Within a
  // class the subjects are alphabetical.
  EXPECT_EQ(headings, (QStringList{"Class 8", "Class 10"}));
  EXPECT_EQ(texts("subjectName"), (QStringList{"English", "Science", "Hindi", "Maths"}));
  // Rounded to the nearest whole: 1 of 8 is 12.5% and shows as 13%, 1 of 3 shows as 33%.
  EXPECT_EQ(texts("subjectPercent"), (QStringList{"100%", "13%", "0%", "33%"}));
  EXPECT_EQ(texts("completedBadge"),
            (QStringList{"8 Completed", "1 Completed", "0 Completed", "1 Completed"}));
  // Position 1 is Science: 8 chapters less 1 completed leaves 7, all with a planned day already
  // reached.
  EXPECT_EQ(texts("runningBadge").value(1), "7 Running");
  EXPECT_EQ(texts("pendingBadge").value(1), "0 Pending");
  // English is done: three estimates, for the other lines.
  EXPECT_EQ(texts("estimatedCompletion"),
            (QStringList(3, QStringLiteral("Estimated completion: 2 Mar 2026"))));

  AppLocale::setHindi(true);
  // Read without draining events, so the Hindi texts must be there as soon as setHindi returns.
  EXPECT_EQ(text("overallChapters"), "10/40 चैप्टर");
  EXPECT_EQ(text("runningBadge"), "0 चल रहा");
}

TEST_F(AcademicPagesTest, SubjectCompletionCountsPlannedDaysFromNowAsPending) {
  QList<ChapterSchedule> chapters =
      lumora::test::plannedChapters({{"Class_8", "Maths", 0, 1}}, LocalDateTime(2026, 3, 20));
  // Set before the page exists, so this also covers a page opened on a plan that is already
  // loaded.
  read(syllabusProvider).setState({.chapters = chapters, .loaded = true});
  open<SubjectCompletionPage>();
  // 20 March is still ahead of the clock's 5 March, so the open chapter is pending rather than
  // running, and its planned day is the estimate.
  EXPECT_EQ(text("pendingBadge"), "1 Pending");
  EXPECT_EQ(text("runningBadge"), "0 Running");
  EXPECT_EQ(text("estimatedCompletion"), "Estimated completion: 20 Mar 2026");
}

TEST_F(AcademicPagesTest, TheAlertsPageFollowsThePlanAndTheWeekInBothLanguages) {
  WeeklyTimetable empty{.className = "Class_8"};
  // All six days are present but hold no periods. Stored before the page opens, this week adds no
  // alert of its own.
  for (int d = 0; d < 6; ++d) empty.schedule.set(d, {});
  settings().put(TimetableNotifier::storageKey("school_001", "Class_8"),
                 QString::fromUtf8(kit::compactJson(empty.toJson())));
  auto* page = open<AcademicAlertsPage>();
  auto message = [page] { return page->findChild<PageMessage*>("alertsMessage"); };
  EXPECT_TRUE(page->alerts().isEmpty());
  ASSERT_TRUE(message());
  EXPECT_TRUE(message()->isVisibleTo(page));
  EXPECT_EQ(message()->text(), "No alerts right now — everything looks on track.");

  // Two overdue Science chapters: a warning in orange.
  read(syllabusProvider).setState(lumora::test::loadedPlan({{"Class_8", "Science", 0, 2}}));
  drainEvents();
  EXPECT_FALSE(message()->isVisibleTo(page));
  ASSERT_EQ(page->alerts().size(), 1);
  EXPECT_EQ(texts("alertTitle"), QStringList{"Subject behind schedule"});
  EXPECT_EQ(visible<AppText>("alertTitle").value(0)->options().color, AppColors::warning);

  // The week gains a period without a teacher and two by the AI teacher: critical first (67%).
  Period blank;
  blank.subject = "Maths";
  Period ai = blank;
  ai.teacherName = "AI Teacher";
  // Day 0 gets the only three periods of the week. Two of the three are taught by the AI teacher,
  // which is 66.7% and shows as 67%; the one without a teacher raises the vacancy alert.
  await(read(timetableProvider).applyToDays({0}, {blank, ai, ai}));
  drainEvents();
  EXPECT_EQ(texts("alertTitle"),
            (QStringList{"High AI-substitute usage", "Subject behind schedule", "Teacher vacancies"}));
  EXPECT_EQ(visible<AppText>("alertTitle").value(0)->options().color, AppColors::danger);
  EXPECT_EQ(
      texts("alertMessage").value(0),
      "67% of periods this week are taught by AI Teacher — consider recruiting for the vacant subjects.");

  AppLocale::setHindi(true);
  drainEvents();
  EXPECT_EQ(texts("alertTitle").value(1), "विषय अनुसूची से पीछे");
  // The sentence is translated while the subject name stays as it is stored.
  EXPECT_EQ(texts("alertMessage").value(1), "Science में 2 चैप्टर योजना अनुसूची से पीछे हैं।");
}

}  // namespace
