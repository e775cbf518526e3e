// The daily attendance screen driven as a teacher drives it: marks, counts and caption, the submitted
// day, the sample roster, a stored day that lacks a student, a failed submission, and the board's card.
#include "features/attendance/presentation/attendance_page.h"
#include "features/smart_board/presentation/pages/smart_board/control_panel/control_panel_cards.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_bar_actions.h"
#include "kit/box_store.h"
#include "shared/widgets/app_chip.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/brand_stat_tile.h"
#include "shared/widgets/choice_chip.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/notice.h"
#include "shared/widgets/select_box.h"

#include "attendance_page_fixture.h"

#include <gtest/gtest.h>

#include <QComboBox>

namespace {

using namespace attendance_test;

// The helpers look widgets up by object name on each call and keep no pointers, so they still hold
// after a mark or a submission has changed the tiles.
class AttendancePageTest : public AttendancePageDevice {
 protected:
  // A tile that is not there gives "missing", so the comparison fails with a readable value and no
  // null pointer is followed.
  static QString figure(AttendancePage* page, const char* name) {
    auto* tile = page->findChild<BrandStatTile*>(name);
    return tile ? tile->value() : QString("missing");
  }
  // The order is present, absent, late, total; the lists expected in the tests rely on it.
  static QStringList figures(AttendancePage* page) {
    return {figure(page, "attendancePresent"), figure(page, "attendanceAbsent"),
            figure(page, "attendanceLate"), figure(page, "attendanceTotal")};
  }
  static QString caption(AttendancePage* page) {
    auto* text = page->findChild<AppText*>("attendanceCaption");
    return text ? text->text() : QString();
  }
  static QWidget* tile(AttendancePage* page, const QString& id) {
    return page->findChild<QWidget*>("attendanceTile:" + id);
  }
  // Returns void because the ASSERT macros need that. A failed ASSERT ends only this helper and
  // the test goes on, so a later check may fail as a result.
  static void tap(AttendancePage* page, const QString& id, const char* mark) {
    QWidget* row = tile(page, id);
    ASSERT_TRUE(row) << id.toStdString();
    auto* button = row->findChild<ChoiceChip*>(QString("attendanceMark:") + mark);
    ASSERT_TRUE(button);
    button->click();
    drainEvents();
  }
  // The mark a tile shows: its selected button, or its one chip after submission.
  static QString shownMark(AttendancePage* page, const QString& id) {
    QWidget* row = tile(page, id);
    if (!row) return "missing";
    for (ChoiceChip* button : row->findChildren<ChoiceChip*>()) {
      // The name carries the mark after its colon: "attendanceMark:absent" gives "absent".
      if (button->isSelected()) return button->objectName().section(':', 1);
    }
    // The prefix "chip " tells a tile that only shows its mark from one that still has buttons to
    // press.
    auto* chip = row->findChild<AppChip*>("attendanceChip");
    return chip ? "chip " + chip->text() : "none";
  }
};

TEST_F(AttendancePageTest, MarksCountAndTheSubmittedDayLocksTheRoster) {
  cacheClass(12);
  AttendancePage* page = open();
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->demoNotice()->hasMessage());
  // Nobody has been marked yet, and all twelve already count as present.
  EXPECT_EQ(figures(page), (QStringList{"12", "0", "0", "12"}));
  EXPECT_EQ(page->classPicker()->value(), "Class_8");
  EXPECT_EQ(page->classPicker()->comboBox()->currentText(), "Class 8");

  tap(page, "c02", "absent");
  tap(page, "c05", "late");
  // The second tap on c05 replaces the first, so the late count goes back to 0 and absent becomes
  // 2.
  tap(page, "c05", "absent");
  EXPECT_EQ(shownMark(page, "c05"), "absent");
  EXPECT_EQ(figures(page), (QStringList{"10", "2", "0", "12"}));
  // 10 of 12 are present, 83.3%, shown as 83%.
  EXPECT_EQ(caption(page), "83% उपस्थिति आज");
  AppLocale::setHindi(false);
  drainEvents();
  EXPECT_EQ(caption(page), "83% attendance today");
  EXPECT_TRUE(settings().keys().filter("attendance_").isEmpty()) << "nothing is stored before the submit";

  // "All Present" takes back the absences.
  ASSERT_TRUE(page->allPresentAction()->hasAction());
  page->allPresentAction()->click();
  drainEvents();
  EXPECT_EQ(figures(page), (QStringList{"12", "0", "0", "12"}));
  tap(page, "c03", "leave");

  ASSERT_TRUE(page->submitButton()->isVisible());
  page->submitButton()->click();
  // The submission finishes later, and the vanished button is the sign that the day is locked. The
  // background work is settled after that, before the store is read.
  ASSERT_TRUE(spinUntil([&] { return !page->submitButton()->isVisible(); }));
  EXPECT_TRUE(settleBackgroundWork());
  EXPECT_EQ(shownMark(page, "c03"), "chip 📝");
  EXPECT_EQ(shownMark(page, "c01"), "chip ✅");
  // After the submission a tile has its one chip and no mark buttons left.
  EXPECT_TRUE(tile(page, "c01")->findChildren<ChoiceChip*>().isEmpty());
  EXPECT_FALSE(page->allPresentAction()->hasAction());
  // The key is made of school, class and day, and the value maps student ids to status numbers,
  // with 3 for leave.
  EXPECT_TRUE(settings().get("attendance_s1_Class_8_2025-03-05").toString().contains(R"("c03":3)"));

  // Another class, with no students known, shows the sample roster.
  ASSERT_TRUE(page->classPicker()->choose("Class_10"));
  drainEvents();
  EXPECT_EQ(page->classPicker()->value(), "Class_10");
  EXPECT_TRUE(page->demoNotice()->hasMessage());
  EXPECT_FALSE(page->submitButton()->isVisible());
}

TEST_F(AttendancePageTest, TheSampleRosterShowsUnderItsNoticeWithNothingToSubmit) {
  // No roster was cached, so the page falls back to the sample students.
  AttendancePage* page = open();
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->demoNotice()->hasMessage());
  EXPECT_TRUE(page->demoNotice()->text().startsWith("ये नमूना छात्र हैं"));
  EXPECT_EQ(figures(page), (QStringList{"12", "0", "0", "12"}));
  EXPECT_EQ(caption(page), "100% उपस्थिति आज");
  EXPECT_FALSE(page->submitButton()->isVisible());
  EXPECT_FALSE(page->allPresentAction()->isVisible());
  // Sample tiles show a chip although nothing was submitted, since they cannot be marked.
  EXPECT_EQ(shownMark(page, "s12"), "chip ✅");
  EXPECT_TRUE(settings().keys().filter("attendance_").isEmpty());
}

TEST_F(AttendancePageTest, AStoredDayLackingAStudentShowsThemPresentWithoutCountingThem) {
  cacheClass(3);
  // 1 is absent and 0 is present; c03 has no entry.
  settings().put("attendance_s1_Class_8_2025-03-05", R"({"c01":1,"c02":0})");
  AttendancePage* page = open();
  ASSERT_TRUE(page);
  // Only the two stored marks are counted, so the total is 2 and the caption is 1 of 2, 50%, while
  // c03's tile still shows present.
  EXPECT_EQ(figures(page), (QStringList{"1", "1", "0", "2"}));
  // The plain "absent" comes from a selected button, not from a chip, so a stored day can still be
  // changed.
  EXPECT_EQ(shownMark(page, "c01"), "absent");
  EXPECT_EQ(shownMark(page, "c03"), "present");
  EXPECT_EQ(caption(page), "50% उपस्थिति आज");
}

TEST_F(AttendancePageTest, AFailedSubmissionSaysWhyInRedAndKeepsTheControls) {
  cacheClass(2);
  AttendancePage* page = open();
  ASSERT_TRUE(page);
  // Closed after the page has loaded, so only the submission finds the store gone.
  kit::BoxStore::instance().closeAll();
  page->submitButton()->click();
  ASSERT_TRUE(spinUntil([&] { return AppSnackBar::current(page) != nullptr; }));
  AppSnackBar* bar = AppSnackBar::current(page);
  EXPECT_TRUE(bar->text().startsWith("उपस्थिति सहेजी नहीं जा सकी: ")) << bar->text().toStdString();
  EXPECT_EQ(bar->background(), AppColors::color(AppColors::danger));
  // The day must not lock after a failure: the button and "All Present" stay, so the teacher can
  // submit again.
  EXPECT_TRUE(page->submitButton()->isVisible());
  EXPECT_TRUE(page->allPresentAction()->hasAction());
  BoxesFixture::SetUp();  // the device closes an open store at its end
}

TEST_F(AttendancePageTest, TheBoardCardFollowsTheRebuiltNotifier) {
  cacheClass(2);
  storeCloudStudent("c01", "Aarav Sharma", "01");
  storeCloudStudent("c02", "Priya Verma", "02");
  storeCloudStudent("c03", "Rohan Gupta", "03");
  signInTeacher();
  // Holding the cloud back lets the card start from the two cached students, although the cloud
  // knows three.
  holdCloud();
  ControlPanelCards cards(*container);
  attendance().markStudent("c01", AttendanceStatus::absent);
  attendance().markStudent("c02", AttendanceStatus::absent);
  EXPECT_EQ(cards.attendance().total, 2);
  // The cloud's answer rebuilds the notifier with three students. The two absences marked before
  // it must survive, which leaves 2 absent and 1 present out of 3.
  ASSERT_TRUE(releaseCloud());
  drainEvents();
  // The cloud's third student shows that the card counts the new notifier.
  EXPECT_EQ(cards.attendance().absent, 2);
  EXPECT_EQ(cards.attendance().present, 1);
  EXPECT_EQ(cards.attendance().total, 3);
  // A mark made after the rebuild: c02 joins c03 and present becomes 2. A card still tied to the
  // earlier notifier would miss it.
  attendance().markStudent("c02", AttendanceStatus::present);
  EXPECT_EQ(cards.attendance().present, 2);
}

}  // namespace
