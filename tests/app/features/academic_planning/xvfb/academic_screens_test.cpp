// The academic year page with its exam dialog and holiday picker, the subject completion page and the
// academic alerts page, each pushed in a router (for the app bar) on a fixed clock, for a person to look
// at; the two reading pages also with nothing to show.
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "features/academic_planning/presentation/academic_alerts_page.h"
#include "features/academic_planning/presentation/academic_year_page.h"
#include "features/academic_planning/presentation/subject_completion_page.h"
#include "features/ai_teaching/data/ai_teaching_analytics_service.h"
#include "features/timetable/data/timetable_notifier.h"
#include "features/academic_planning/domain/academic_year_notifier.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/text_field.h"
#include "support/app_test_device.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/syllabus_plan.h"

#include "../../timetable/session_as.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using lumora::test::drainEvents;

namespace {

// Each picture is taken from a freshly started container over boxes that persist between shots, so
// data put into a box stays until a test replaces it, while provider state is lost with its
// container.
class AcademicScreensTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    // The skip leaves before the base set-up. GoogleTest then passes over the test body but still
    // calls TearDown, which therefore has to cope with a device that was never set up.
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    AppTestDevice::SetUp();
    fake.clock.setNowMicros(kit::LocalDateTime(2026, 3, 5, 10, 0).toUtcMicros());
  }
  void TearDown() override {
    closeAll();
    // The container is empty when SetUp skipped, and the base must not be torn down without having
    // been set up.
    if (container) AppTestDevice::TearDown();
  }
  // Dialogs are top-level widgets of their own and would outlive the routed window, so they are
  // rejected first. Draining the events lets their closing work finish before the window under
  // them goes.
  void closeAll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    }
    drainEvents();
    routed.close();
  }
  // A program of its own over the same boxes, signed in as the principal, the page pushed in a window.
  template <class P>
  P* show(const QString& path, QSize size) {
    // The open page holds a reference to the old container, so its window has to close before that
    // container is replaced.
    closeAll();
    // The current container is a plain pointer to the object the next line gives up; clearing it
    // first keeps it from dangling in between.
    kit::ProviderContainer::setCurrent(nullptr);
    container = start(extraOverrides());
    kit::ProviderContainer::setCurrent(container.get());
    lumora::test::signInAs(*container, UserRole::principal);
    // The cast gives null when the opened page is not a P, which is why callers assert the result
    // before using it.
    return qobject_cast<P*>(routed.open(
        path, [this](const kit::RouterState&) -> QWidget* { return new P(*container); }, size));
  }
  static AppDialog* openDialog(const QString& objectName) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // A closed dialog can remain among the top-level widgets until it is deleted, so the name
      // alone is not enough and visibility is checked too.
      auto* d = qobject_cast<AppDialog*>(w);
      if (d && d->isVisible() && d->objectName() == objectName) return d;
    }
    return nullptr;
  }
  // The events are drained so that pending layout and painting are done before the picture is
  // taken. The shot's suffix keeps the sizes apart under one name, and an empty result from
  // savePicture counts as a failure.
  void picture(QWidget& widget, const QString& name, const lumora::test::ScreenShot& shot) {
    drainEvents(10);
    EXPECT_FALSE(lumora::test::savePicture(widget, "timetable/" + name + "_" + shot.suffix()).isEmpty());
  }

  kit::ScopedFakeClock fake;
  lumora::test::RoutedWindow routed;
};

TEST_F(AcademicScreensTest, TheAcademicYearPageItsExamDialogAndItsHolidayPicker) {
  // An ASSERT inside this lambda leaves just the lambda, so a failure in one shot does not by
  // itself stop the next.
  lumora::test::forEachScreenShot([&](const lumora::test::ScreenShot& shot) {
    // The built-in year with two exams stored out of order: the page lists them by their first day.
    settings().remove("academic_year");
    // With the key removed above, this yields the built-in year, whatever an earlier shot stored.
    AcademicYear year = AcademicYearNotifier::_loadOrDefault();
    year.examPeriods = {{"वार्षिक परीक्षा", kit::LocalDateTime(2026, 2, 20), kit::LocalDateTime(2026, 3, 10)},
                        {"Unit Test 1", kit::LocalDateTime(2025, 7, 1), kit::LocalDateTime(2025, 7, 3)}};
    // Has to be stored before show, whose new container reads the year from the box.
    settings().put(AcademicYearNotifier::kKey, kit::encodeJson(QVariant::fromValue(year.toJson())));
    auto* page = show<AcademicYearPage>("/academic_year", shot.windowSize());
    ASSERT_NE(page, nullptr);
    picture(*routed.window(), "academic_year", shot);

    AppDialog* exam = page->openExamDialog();
    ASSERT_TRUE(exam);
    exam->findChild<TextField*>()->edit()->setText("Unit Test 2");
    exam->findChild<AppButton*>("examPickStart")->button()->click();
    // The date picker opens in answer to the click, so the events run before it is looked up by
    // name.
    drainEvents();
    AppDialog* picker = openDialog("datePickerDialog");
    ASSERT_TRUE(picker);
    DatePickerDialog::calendarOf(picker)->setSelectedDate(QDate(2025, 12, 8));
    picture(*picker, "academic_year_date_picker", shot);
    picker->button(1)->click();
    drainEvents();
    picture(*exam, "academic_year_exam_dialog", shot);
    // Rejected, so the typed exam is not added to the year, and the holiday picker then opens over
    // the bare page.
    exam->reject();
    drainEvents();

    AppDialog* holiday = page->openHolidayPicker();
    ASSERT_TRUE(holiday);
    picture(*holiday, "academic_year_holiday_picker", shot);
    holiday->reject();
  });
}

TEST_F(AcademicScreensTest, SubjectCompletionWithAPlanAndWithoutOne) {
  lumora::test::forEachScreenShot([&](const lumora::test::ScreenShot& shot) {
    // The plan further down is set as provider state and not put into a box, so the new container
    // of the next shot starts without one again.
    auto* page = show<SubjectCompletionPage>("/subject_completion", shot.windowSize());
    ASSERT_NE(page, nullptr);
    picture(*routed.window(), "subject_completion_empty", shot);
    // Rows are class, subject, completed, total. They cover a subject partly done, one barely
    // begun and one finished at 6 of 6.
    QList<ChapterSchedule> chapters = lumora::test::plannedChapters(
        {{"Class_10", "Mathematics", 4, 12}, {"Class_8", "Science", 1, 8}, {"Class_8", "English", 6, 6}});
    // Dated from March 25, after the clock's March 5, so that this subject's open chapters lie in
    // the future.
    chapters +=
        lumora::test::plannedChapters({{"Class_8", "Social_Science", 2, 9}}, kit::LocalDateTime(2026, 3, 25));
    // The page is already open, so this picture also shows that it follows a change of the
    // provider.
    container->read(syllabusProvider).setState({.chapters = chapters, .loaded = true});
    picture(*routed.window(), "subject_completion", shot);
  });
}

TEST_F(AcademicScreensTest, TheAlertsPageWithAlertsAndWithout) {
  lumora::test::forEachScreenShot([&](const lumora::test::ScreenShot& shot) {
    // The busy timetable and the quiz log of the previous shot are still in the boxes, so both are
    // cleared here; otherwise the empty picture would be right for the first shot alone.
    WeeklyTimetable quiet{.className = "Class_8"};
    settings().put(TimetableNotifier::storageKey("school_001", "Class_8"),
                   QString::fromUtf8(kit::compactJson(quiet.toJson())));
    kit::BoxStore::instance().box("quiz_results").remove(AiTeachingAnalyticsService::kLogKey);
    auto* page = show<AcademicAlertsPage>("/academic_alerts", shot.windowSize());
    ASSERT_NE(page, nullptr);
    picture(*routed.window(), "academic_alerts_empty", shot);

    WeeklyTimetable busy{.className = "Class_8"};
    QList<Period> day;
    for (int i = 0; i < 6; ++i) {
      Period p;
      p.subject = "Maths";
      // Of six periods the first four go to the AI teacher, the fifth has no teacher and the last
      // has a named one.
      p.teacherName = i < 4 ? "AI Teacher" : (i == 4 ? "" : "Mrs Rao");
      day << p;
    }
    busy.schedule.set(0, day);
    settings().put(TimetableNotifier::storageKey("school_001", "Class_8"),
                   QString::fromUtf8(kit::compactJson(busy.toJson())));
    // A quiz with 2 right of 7, about 29 percent, logged the day before the clock's date.
    ASSERT_TRUE(AiTeachingAnalyticsService().append(
        ChapterTeachingLog{.className = "Class_8",
                           .subject = "Science",
                           .chapterTitle = "Light",
                           .completedAt = kit::LocalDateTime(2026, 3, 4, 9),
                           .minutesSpent = 30,
                           .quizCorrect = 2,
                           .quizTotal = 7}));
    // Opened again so that a new container reads the timetable and log just stored. That container
    // has no plan yet, which is why the plan is set after this call.
    page = show<AcademicAlertsPage>("/academic_alerts", shot.windowSize());
    ASSERT_NE(page, nullptr);
    container->read(syllabusProvider)
        .setState(lumora::test::loadedPlan({{"Class_8", "Science", 0, 4}, {"Class_10", "Hindi", 1, 3}}));
    // No events are drained since the plan was set, so alerts() must already take it into account.
    // The five come from the timetable, the quiz log and the plan together.
    ASSERT_EQ(page->alerts().size(), 5);
    picture(*routed.window(), "academic_alerts", shot);
  });
}

}  // namespace
