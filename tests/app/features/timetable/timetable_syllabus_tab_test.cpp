// The builder's syllabus tab: the plan's figures, the scan and generate buttons, ticking chapters, and
// the scan the page starts when nothing has been scanned.
#include "features/timetable/presentation/pages/timetable_builder/metric_chip.h"
#include "features/timetable/presentation/pages/timetable_builder/syllabus_panel.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/progress_line.h"

#include "kit/format.h"

#include "support/syllabus_plan.h"
#include "timetable_builder_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QTabBar>

namespace {

using namespace timetable_builder_test;

// The helpers and the page work on the same providers, so a test can set the scan or the plan
// before the page opens or while it is showing. drainEvents() must run after a change and before
// the widgets are read, or the checks could see the figures from before it.
class TimetableSyllabusTab : public TimetableBuilderFixture {
 protected:
  // Tab 1 is the syllabus. The result is null when the page did not open, so each test asserts on
  // it before reading the panel.
  SyllabusPanel* openTab(UserRole role = UserRole::teacher) {
    AutoTimetableBuilderPage* page = open(role);
    if (!page) return nullptr;
    page->tabBar()->setCurrentIndex(1);
    drainEvents();
    return page->syllabusPanel();
  }
  // Joins every chip as "label=value" in the panel's order, so one comparison covers the labels,
  // the values and their sequence.
  static QStringList figures(SyllabusPanel* panel) {
    QStringList out;
    for (MetricChip* chip : panel->metrics()) out << chip->labelText() + "=" + chip->valueText();
    return out;
  }
  // Replaces the whole scan state rather than adding to it: scanned(2) leaves exactly "Ch 1" and
  // "Ch 2", and scanned(0) leaves an empty list with the given status. Each chapter needs its own
  // path, because the plan marks chapters as completed by path.
  void scanned(int chapters, ScanStatus status = ScanStatus::done) {
    QList<ChapterContent> found;
    for (int i = 1; i <= chapters; ++i) {
      found << ChapterContent{.className = "Class_8",
                              .subject = "Maths",
                              .chapterName = QStringLiteral("Ch %1").arg(i),
                              .chapterPath = QStringLiteral("C:/c/Class_8/Maths/Ch %1").arg(i)};
    }
    read(contentScanProvider).setState(ScanState{status, found});
    drainEvents();
  }
};

TEST_F(TimetableSyllabusTab, AnEmptyPlanShowsNothingDoneAndHowToMakeOne) {
  SyllabusPanel* panel = openTab();
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->percentText(), "0%");
  EXPECT_DOUBLE_EQ(panel->progressBar()->fraction(), 0.0);
  // One chapter already counts as scanned before this test sets anything, which is why the
  // generate button has an action at this point.
  EXPECT_EQ(figures(panel),
            QStringList({"Scanned chapters=1", "Scheduled=0", "Completed=0", "Periods needed=0"}));
  ASSERT_TRUE(panel->emptyText());
  EXPECT_TRUE(panel->emptyText()->text().startsWith("Scan TESSARO_CONTENT"));
  EXPECT_TRUE(panel->generateButton()->button()->hasAction());

  scanned(0);
  EXPECT_FALSE(panel->generateButton()->button()->hasAction()) << "nothing scanned, nothing to plan";
  // While a scan runs, the panel's button stays but loses its action, whereas the page's own scan
  // button gives up its place to a spinner. Both return once the status is done again.
  scanned(0, ScanStatus::scanning);
  EXPECT_FALSE(panel->scanButton()->button()->hasAction());
  AutoTimetableBuilderPage* builder = page();
  EXPECT_FALSE(builder->scanButton()->isVisibleTo(builder));
  EXPECT_TRUE(builder->scanSpinner()->isVisibleTo(builder));
  scanned(2);
  EXPECT_TRUE(panel->scanButton()->button()->hasAction());
  EXPECT_TRUE(builder->scanButton()->isVisibleTo(builder));
  EXPECT_FALSE(builder->scanSpinner()->isVisibleTo(builder));

  // The texts are English in both languages.
  AppLocale::setHindi(true);
  EXPECT_EQ(panel->metrics()[3]->labelText(), "Periods needed");
}

TEST_F(TimetableSyllabusTab, ThePlansFiguresAndTicks) {
  scanned(10);
  SyllabusPanel* panel = openTab();
  ASSERT_TRUE(panel);
  SyllabusNotifier& plan = read(syllabusProvider);
  // An empty optional is the answer when the plan was made; the checks below need that plan, so
  // anything else ends the test here.
  ASSERT_EQ(plan.generateSchedule(), std::nullopt);
  // The state is read anew on every turn, because markCompleted() changes the plan the path is
  // taken from. Three of ten chapters give the 30% and 0.3 below.
  for (int i = 0; i < 3; ++i) plan.markCompleted(plan.state().chapters[i].chapterPath);
  drainEvents();
  EXPECT_EQ(panel->percentText(), "30%");
  EXPECT_DOUBLE_EQ(panel->progressBar()->fraction(), 0.3);
  // Completed chapters still count as scheduled: the second figure stays 10 with three of them
  // done.
  EXPECT_EQ(figures(panel),
            QStringList({"Scanned chapters=10", "Scheduled=10", "Completed=3", "Periods needed=14"}));
  EXPECT_EQ(panel->emptyText(), nullptr);
  const QList<QCheckBox*> boxes = panel->chapterBoxes();
  ASSERT_EQ(boxes.size(), 10);
  EXPECT_TRUE(boxes[0]->isChecked());
  EXPECT_FALSE(boxes[0]->isEnabled()) << "a taught chapter cannot be unticked here";
  EXPECT_TRUE(boxes[3]->isEnabled());
  QStringList rows;
  for (const AppText* text : panel->column()->findChildren<AppText*>()) rows << text->text();
  // This refers into the plan's own state, so its name and date are compared before the tick
  // further down changes that state.
  const ChapterSchedule& fourth = plan.state().chapters[3];
  EXPECT_TRUE(rows.contains(fourth.chapterName));
  EXPECT_TRUE(rows.contains("Class_8 • Maths • " + kit::formatDate(fourth.scheduledDate, u"dd MMM yyyy")));

  // Goes through the box instead of the notifier, to show that a tick reaches the plan: 3 + 1 of
  // 10 makes 40%. The boxes are then asked for again, so that nothing relies on pointers taken
  // before the panel updated.
  boxes[3]->setChecked(true);
  drainEvents();
  EXPECT_EQ(read(syllabusProvider).state().completedChapters(), 4);
  EXPECT_EQ(panel->percentText(), "40%");
  ASSERT_EQ(panel->chapterBoxes().size(), 10);
  EXPECT_FALSE(panel->chapterBoxes()[3]->isEnabled());
}

TEST_F(TimetableSyllabusTab, GeneratingPlansTheScannedChapters) {
  scanned(3);
  SyllabusPanel* panel = openTab();
  ASSERT_TRUE(panel);
  panel->generateButton()->button()->click();
  drainEvents();
  EXPECT_EQ(read(syllabusProvider).state().totalChapters(), 3);
  // Index 1 is the second chip, the scheduled count.
  EXPECT_EQ(figures(panel)[1], "Scheduled=3");
  ASSERT_TRUE(AppSnackBar::current(window.get()));
  EXPECT_EQ(AppSnackBar::current(window.get())->text(), "Syllabus schedule generated offline.");
}

TEST_F(TimetableSyllabusTab, AStudentChangesNothing) {
  scanned(3);
  // The plan is put in place directly, so the student's panel has a plan to show without anyone
  // generating one. Scanning stays open to a student; generating and ticking do not.
  read(syllabusProvider).setState(loadedPlan({{"Class_8", "Maths", 1, 2}}));
  SyllabusPanel* panel = openTab(UserRole::student);
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->generateButton()->button()->hasAction());
  for (QCheckBox* box : panel->chapterBoxes()) EXPECT_FALSE(box->isEnabled());
  EXPECT_TRUE(panel->scanButton()->button()->hasAction());
}

TEST_F(TimetableSyllabusTab, OpeningWithNothingScannedStartsAScan) {
  // Must come before open(), since it is the opening of the page that starts the scan.
  read(contentScanProvider).setState(ScanState{});
  AutoTimetableBuilderPage* page = open();
  ASSERT_TRUE(page);
  // The scan works in the background: first let it finish, then let its result reach the panel.
  ASSERT_TRUE(settleBackgroundWork());
  drainEvents();
  const ScanState& scan = read(contentScanProvider).state();
  // Any status but idle will do, and the panel's count is compared with the scan's own list, so
  // the test holds whatever the scan finds.
  EXPECT_NE(scan.status, ScanStatus::idle);
  EXPECT_EQ(page->syllabusPanel()->data().scannedChapters, scan.chapters.size());
}

}  // namespace
