// The register screen on 5 March 2025 over a cached roster: cells that take taps and those that do not,
// the tallies and their colours, the filters and search, the keyboard's column marks, and the header.
#include "features/attendance/presentation/attendance_look.h"
#include "shared/widgets/app_text.h"

#include "register_page_fixture.h"

#include <gtest/gtest.h>

#include <QTableView>
#include <QTest>

namespace {

using namespace attendance_test;
using S = AttendanceStatus;
using Page = PhysicalAttendanceRegisterPage;

class RegisterPageTest : public RegisterPageDevice {};

TEST_F(RegisterPageTest, DaysAfterTodayAreEmptyAndIgnoreTaps) {
  cacheClass(3);
  Page* page = openRegister();
  ASSERT_TRUE(page);
  AttendanceRegisterModel* model = page->grid()->model();
  ASSERT_EQ(model->rowCount(), 3);
  // Five leading columns, the 31 days of March and four tallies.
  EXPECT_EQ(model->columnCount(), 5 + 31 + 4);
  // Today without a mark shows a dot, while a day still to come is blank.
  EXPECT_EQ(cell(page, 0, model->columnOfDay(5)), "·");
  EXPECT_EQ(cell(page, 0, model->columnOfDay(6)), "");
  // The arguments are the row and the day of the month, not the column; 6 and 31 both lie after
  // today.
  page->grid()->tap(0, 6);
  page->grid()->tap(0, 31);
  drainEvents();
  EXPECT_TRUE(read(attendanceRegisterProvider).state().marks.empty());

  // A real click on day 2 of the first row.
  QTableView* days = page->grid()->daysView();
  // The rectangle is in the coordinates of the viewport, so the click has to go to the viewport
  // and not to the table itself.
  const QRect at = days->visualRect(model->index(0, model->columnOfDay(2)));
  QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, at.center());
  ASSERT_TRUE(spinUntil([&] { return cell(page, 0, model->columnOfDay(2)) == "P"; }));
  // The first tap on an empty cell stores present, 0, and the day's map holds only the tapped
  // student; the other two are not filled in.
  EXPECT_EQ(settings().get(AttendanceKeys::dayMapKey("s1", "Class_8", "2025-03-02")).toString(),
            R"({"c01":0})");
  EXPECT_TRUE(settleBackgroundWork());

  // Three months back from March 2025 crosses the year to December 2024, and one step forward
  // crosses it again. The month is kept as its first day.
  page->stepMonth(-3);
  drainEvents();
  EXPECT_EQ(read(attendanceRegisterProvider).state().month, kit::LocalDateTime(2024, 12, 1));
  page->stepMonth(1);
  drainEvents();
  EXPECT_EQ(read(attendanceRegisterProvider).state().month, kit::LocalDateTime(2025, 1, 1));
}

TEST_F(RegisterPageTest, TalliesShowTheirPercentInItsColour) {
  cacheClass(4);
  // Read down the days, c01 has present, late, present, absent: 3 of 4, 75%. c02 has present,
  // late, absent: 2 of 3, 67%. c03 has present and two absences: 1 of 3, 33%. c04 has no marks.
  storeDay(1, R"({"c01":0,"c02":0,"c03":0})");
  storeDay(2, R"({"c01":2,"c02":2,"c03":1})");
  storeDay(3, R"({"c01":0,"c02":1,"c03":1})");
  storeDay(4, R"({"c01":1})");
  Page* page = openRegister();
  ASSERT_TRUE(page);
  AttendanceRegisterModel* model = page->grid()->model();
  // The percentage is the last of the four tallies, column 39, and the present count stands three
  // columns before it.
  const int percent = 5 + 31 + 3;
  struct Row {
    const char* p;
    const char* text;
    QRgb ink;
  };
  // The colour follows the percentage: one ink for 75, a middle one for 67 and the absent ink for
  // 33. A student without marks gets a dash in the unmarked ink, not the colour of 0%.
  const Row rows[] = {{"3", "75%", AttendanceInk::present},
                      {"2", "67%", RegisterInk::percentMid},
                      {"1", "33%", AttendanceInk::absent},
                      {"0", "—", RegisterInk::unmarked}};
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(cell(page, r, percent - 3), rows[r].p) << r;
    EXPECT_EQ(cell(page, r, percent), rows[r].text) << r;
    EXPECT_EQ(model->data(model->index(r, percent), Qt::ForegroundRole).value<QColor>().rgba(), rows[r].ink)
        << r;
  }
  EXPECT_EQ(cell(page, 0, model->columnOfDay(2)), "T");
  EXPECT_EQ(model->data(model->index(0, model->columnOfDay(2)), Qt::ForegroundRole).value<QColor>().rgba(),
            RegisterInk::late);
}

TEST_F(RegisterPageTest, FiltersSearchAndTheKeyboardFollowToday) {
  cacheClass(4);
  // c03's 5 is a different number from the 3 stored for a plain leave, yet the leave filter takes
  // it in. c04 has no mark today, so only the filter for all shows it.
  storeDay(5, R"({"c01":0,"c02":1,"c03":5})");
  Page* page = openRegister();
  ASSERT_TRUE(page);
  struct Case {
    Page::_StatusFilter filter;
    QStringList ids;
  };
  const Case cases[] = {{Page::_StatusFilter::present, {"c01"}},
                        {Page::_StatusFilter::absent, {"c02"}},
                        {Page::_StatusFilter::leave, {"c03"}},
                        {Page::_StatusFilter::all, {"c01", "c02", "c03", "c04"}}};
  for (const Case& c : cases) {
    page->setStatusFilter(c.filter);
    EXPECT_EQ(visibleIds(page), c.ids) << int(c.filter);
  }
  // Spaces at the ends and the case of the letters are ignored, so this finds Rohan Gupta. The
  // next search finds Priya Verma by her Hindi name. The status filter was left at all, so the
  // text alone decides.
  page->setSearchText("  ROHAN ");
  EXPECT_EQ(visibleIds(page), QStringList{"c03"});
  page->setSearchText("प्रिया");
  EXPECT_EQ(visibleIds(page), QStringList{"c02"});
  page->setSearchText("");

  // Ctrl+P marks today's column for every student.
  QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
  // Waits for c04, who had no mark before, so the value can only come from the key.
  ASSERT_TRUE(
      spinUntil([&] { return read(attendanceRegisterProvider).state().markOf("c04", 5) == S::present; }));
  EXPECT_TRUE(settleBackgroundWork());
  // The key also replaces marks already there: c02's 1 and c03's 5 are now 0.
  EXPECT_EQ(settings().get(AttendanceKeys::dayMapKey("s1", "Class_8", "2025-03-05")).toString(),
            R"({"c01":0,"c02":0,"c03":0,"c04":0})");

  // In another month no status chip shows anyone, and the keys do nothing.
  page->stepMonth(-1);
  drainEvents();
  page->setStatusFilter(Page::_StatusFilter::present);
  EXPECT_EQ(page->grid()->model()->rowCount(), 0);
  QTest::keyClick(page, Qt::Key_A, Qt::ControlModifier);
  drainEvents();
  EXPECT_TRUE(settleBackgroundWork());
  EXPECT_TRUE(read(attendanceRegisterProvider).state().marks.empty());
}

TEST_F(RegisterPageTest, GenderChipsReadTheFirstLetter) {
  QVariantList list;
  // Male and M count as boys and the lower-case female as a girl. The student with an empty gender
  // appears under neither filter.
  const std::pair<const char*, const char*> people[] = {
      {"g1", "Male"}, {"g2", "female"}, {"g3", ""}, {"g4", "M"}};
  for (const auto& [id, gender] : people) {
    // This roster is written here because cacheClass sets no gender.
    list << QVariant::fromValue(
        Student{.id = id, .name = id, .className = "Class_8", .rollNumber = id, .gender = gender}.toJson());
  }
  settings().put(AttendanceKeys::rosterKey("s1", "Class_8"), kit::encodeJson(list));
  Page* page = openRegister();
  ASSERT_TRUE(page);
  page->setGenderFilter(Page::_GenderFilter::boys);
  EXPECT_EQ(visibleIds(page), (QStringList{"g1", "g4"}));
  page->setGenderFilter(Page::_GenderFilter::girls);
  EXPECT_EQ(visibleIds(page), QStringList{"g2"});
}

TEST_F(RegisterPageTest, SampleStudentsAreShownReadOnlyAndAnEmptyClassSaysSo) {
  // No roster is cached, so the twelve sample students appear.
  Page* page = openRegister();
  ASSERT_TRUE(page);
  ASSERT_TRUE(read(attendanceRegisterProvider).state().isDemo);
  EXPECT_EQ(page->grid()->model()->rowCount(), 12);
  page->grid()->tap(0, 1);
  QTest::keyClick(page, Qt::Key_P, Qt::ControlModifier);
  drainEvents();
  // Any write still under way must finish first, or the two checks for absent keys would prove
  // nothing.
  EXPECT_TRUE(settleBackgroundWork());
  EXPECT_FALSE(settings().contains("attendance_s1_Class_8_2025-03-01"));
  EXPECT_FALSE(settings().contains("attendance_s1_Class_8_2025-03-05"));

  // An empty roster handed in directly is a class without students, not a sample one, so the page
  // shows its empty text and no rows of sample names.
  read(attendanceRegisterProvider).setClass("Class_8", ClassRoster{});
  drainEvents();
  EXPECT_TRUE(page->emptyText()->isVisible());
  EXPECT_EQ(page->schoolTitle()->text(), "लुमोरा");
  // The school's code is not known here, so the header shows a dash in its place.
  EXPECT_TRUE(page->headerFields()->text().contains("UDISE</b>: —"));
  EXPECT_TRUE(page->headerFields()->text().contains("मार्च 2025"));
  EXPECT_TRUE(page->headerFields()->text().contains("2025-26"));
}

}  // namespace
