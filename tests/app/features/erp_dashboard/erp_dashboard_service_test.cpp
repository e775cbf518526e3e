// The office figures and report sheets of a school: true teacher and attendance counts, fees net of late
// fees and discounts bucketed by calendar month, expenses from the cash book, and the sheets' rows.
#include "erp_fixture.h"

#include "features/fees_management/data/fee_structure.h"

#include <gtest/gtest.h>

namespace {

using namespace erp_test;

using ErpServiceTest = ErpTest;

// One student is the only record. Rates without any marks are nullopt, so they can't be mistaken
// for a real 0%, while sums are plain zeros and the trends keep their six months.
TEST_F(ErpServiceTest, AnEmptySchoolHasZerosAndNoRates) {
  signIn();
  putStudent("st1", "Ravi", "1", "Class_8", "9000000001");
  const ErpDashboardMetrics m = await(service().loadMetrics("s1"));
  EXPECT_EQ(m.students, 1);
  EXPECT_EQ(m.teachers, 0);  // no cached staff is no teacher, not a made-up number
  EXPECT_EQ(m.attendanceRate, std::nullopt);
  EXPECT_EQ(m.examAverage, std::nullopt);
  EXPECT_EQ(m.feesCollectedPaise, 0);
  EXPECT_EQ(m.pendingFeesPaise, 0);
  EXPECT_EQ(m.expensesPaise, 0);
  EXPECT_EQ(m.feeTrendPaise, QList<qint64>(6, 0));
  EXPECT_EQ(m.expenseTrendPaise, QList<qint64>(6, 0));
}

// One load over records chosen so that a wrong rule gives a different number: a peon among the
// teachers, payments inside and outside the six months, and classes of unequal size.
TEST_F(ErpServiceTest, FiguresComeFromTheSchoolsRecords) {
  signIn();
  putStaff("t1", "Asha", StaffType::teacher);
  putStaff("t2", "Bina", StaffType::teacher);
  putStaff("t3", "Chetan", StaffType::teacher);
  putStaff("p1", "Dev", StaffType::peon);
  // The teacher count comes from the cached staff list, so without this read it would be 0 despite
  // the records above.
  cacheStaff();
  putPayment("pay1", "Ravi", 1000, 50, 100, start());                                // this month: 950
  // 300.9 has no exact double, so a conversion to paise that cut instead of rounding could come
  // out one short of 30090.
  putPayment("pay2", "Sita", 300.9, 0, 0, kit::LocalDateTime(2026, 1, 31, 12));      // two months back
  putPayment("pay3", "Mohan", 200, 0, 0, kit::LocalDateTime(2025, 8, 20, 12));       // seven months back
  putExpense("e1", 12000.5, kit::LocalDateTime(2026, 3, 2));
  putExpense("e2", 8000, kit::LocalDateTime(2025, 10, 2));
  putDayMarks("Class_8", 12, 11);
  putDayMarks("Class_9", 8, 7);
  putExam("x1", {60, 80});

  const ErpDashboardMetrics m = await(service().loadMetrics("s1"));
  EXPECT_EQ(m.teachers, 3);
  // The first payment counts as 1000 + 50 late fee - 100 discount = 950 rupees, or 95000 paise.
  EXPECT_EQ(m.feesCollectedPaise, 95000 + 30090 + 20000);  // the old payment still counts as collected
  // Oldest month first: index 5 is March 2026, index 3 January, index 0 October 2025. August lies
  // before the first bucket, so its 20000 is only in the total.
  EXPECT_EQ(m.feeTrendPaise, (QList<qint64>{0, 0, 0, 30090, 0, 95000}));
  EXPECT_EQ(m.expensesPaise, 2000050);
  EXPECT_EQ(m.expenseTrendPaise, (QList<qint64>{800000, 0, 0, 0, 0, 1200050}));  // October is five back
  ASSERT_TRUE(m.attendanceRate);
  // Marks are pooled over the school: 11 + 7 present of 12 + 8. Averaging the two classes' rates
  // would give about 0.896 instead of 0.9.
  EXPECT_DOUBLE_EQ(*m.attendanceRate, 18.0 / 20.0);
  ASSERT_TRUE(m.examAverage);
  // The mean of 60 and 80, both out of 100.
  EXPECT_DOUBLE_EQ(*m.examAverage, 70);
}

// Calls the static trend function directly with its own `now`, so neither sign-in nor the test
// clock matters. The bucket is 5 less the number of calendar months between payment and now, and a
// payment outside 0 to 5 is dropped.
TEST_F(ErpServiceTest, MonthsAreCalendarMonthsOfNow) {
  struct Case {
    kit::LocalDateTime paid;
    kit::LocalDateTime now;
    int bucket;  // -1: in none
  };
  // The first case is only some 28 days old but two calendar months back, so 5 - 2 = 3. The fourth
  // is a minute old, yet falls in the month before, across the new year, so 4. The last is paid
  // after `now` and belongs to no month shown.
  const QList<Case> cases = {
      {kit::LocalDateTime(2026, 1, 31, 23), kit::LocalDateTime(2026, 3, 1, 0, 5), 3},
      {kit::LocalDateTime(2025, 8, 1), kit::LocalDateTime(2026, 3, 1), -1},
      {kit::LocalDateTime(2025, 10, 1), kit::LocalDateTime(2026, 3, 31), 0},
      {kit::LocalDateTime(2025, 12, 31, 23, 59), kit::LocalDateTime(2026, 1, 1), 4},
      {kit::LocalDateTime(2026, 4, 1), kit::LocalDateTime(2026, 3, 31), -1},
  };
  for (const Case& c : cases) {
    QList<qint64> expected(6, 0);
    // A bucket of -1 leaves all six at zero.
    if (c.bucket >= 0) expected[c.bucket] = 100;
    EXPECT_EQ(ErpDashboardService::monthlyTrend({{c.paid, 100}}, c.now), expected)
        << c.paid.toIso8601().toStdString() << " seen " << c.now.toIso8601().toStdString();
  }
}

TEST_F(ErpServiceTest, AnUnreadableDuesReportGivesNothingPending) {
  signIn();
  putStudent("st1", "Ravi", "1", "Class_8", "9000000001");
  putPayment("pay1", "Ravi", 1000, 0, 0, start());
  // A payment of the wrong shape fails the dues report that adds it up; the payment list leaves it out.
  await(db().doc("schools/s1/fee_payments/bad").set(cloud::Map{{"amount", "a lot"}}));
  // A fee of 5000 set for the student's own class, so the zero pending below doesn't come from a
  // school that charges nothing.
  FeeStructure annual;
  annual.schoolId = "s1";
  annual.title = "Annual Fee";
  annual.scope = FeeScope::classWise;
  annual.className = "Class_8";
  annual.totalAmount = 5000;
  annual.dueDate = start().addDays(30);
  await(db().doc("schools/s1/fee_structures/f1").set(annual.toFirestore()));
  const ErpDashboardMetrics m = await(service().loadMetrics("s1"));
  EXPECT_EQ(m.students, 1);
  // The readable payment of 1000 rupees still counts; the unreadable one costs the load only its
  // pending figure.
  EXPECT_EQ(m.feesCollectedPaise, 100000);
  EXPECT_EQ(m.pendingFeesPaise, 0);
}

// The armed fault is used up by the first load, which must throw and not return zeros. The second
// load then shows that nothing of the failure is kept.
TEST_F(ErpServiceTest, AFailedStudentOrCashBookReadFailsTheLoad) {
  signIn();
  failNextCall();
  EXPECT_THROW(await(service().loadMetrics("s1")), std::exception);
  EXPECT_NO_THROW(await(service().loadMetrics("s1")));
}

// The sheet functions are static and take their records as arguments, so no cloud is needed. With
// no records a sheet still has its heading row.
TEST_F(ErpServiceTest, ReportSheetsHoldTheRecordsRows) {
  EXPECT_EQ(ErpDashboardService::studentsSheet({}).find("Students")->rows(),
            (std::vector<QVariantList>{{"Name", "Roll", "Class", "Parent Mobile"}}));

  FeePayment p;
  p.studentName = "Ravi Kumar";
  p.amount = 500;
  p.discount = 50;
  p.mode = PaymentMode::upi;
  p.paidAt = kit::LocalDateTime(2026, 7, 9, 11, 30);
  // The amount is 500 - 50 = 450 rupees, and the date is day/month/year without leading zeros.
  EXPECT_EQ(ErpDashboardService::feesSheet({p}).find("Fees")->rows(),
            (std::vector<QVariantList>{{"Student", "Amount", "Mode", "Date"}, {"Ravi Kumar", 450.0, "UPI", "9/7/2026"}}));

  const QList<ClassAttendanceCount> classes = {{.className = "Class_8", .present = 28, .absent = 2, .marks = 30}};
  // The attendance date leaves out the year, unlike the fee sheet's.
  EXPECT_EQ(ErpDashboardService::attendanceSheet(classes, kit::LocalDateTime(2026, 3, 5)).find("Attendance")->rows(),
            (std::vector<QVariantList>{{"Class", "Present", "Absent", "Date"}, {"Class_8", 28.0, 2.0, "5/3"}}));
  EXPECT_EQ(ErpDashboardService::attendanceSheet({}, start()).find("Attendance")->rows().size(), 1u);

  SalarySlip march{.staffName = "Asha", .monthYear = "3/2026", .netPay = 40200.5};
  SalarySlip feb{.staffName = "Bina", .monthYear = "2/2026", .netPay = 38000};
  // Only slips of the given date's month are listed: start() is in March 2026, so "3/2026" stays
  // and "2/2026" is left out.
  EXPECT_EQ(ErpDashboardService::payrollSheet({march, feb}, start()).find("Payroll")->rows(),
            (std::vector<QVariantList>{{"Staff", "Month", "Net Pay"}, {"Asha", "3/2026", 40200.5}}));
}

// The second class is added to the same day's list, which is then counted back into one entry per
// class: 3 marks with 2 present leave 1 absent.
TEST_F(ErpServiceTest, DayMarksAreCountedPerClassAndAnUnreadableListIsNone) {
  putDayMarks("Class_8", 3, 2);
  putDayMarks("Class_9", 2, 2);
  const QString today = AttendanceKeys::dayText(kit::LocalDateTime::now());
  EXPECT_EQ(ErpDashboardService::dayAttendance("s1", today),
            (QList<ClassAttendanceCount>{{.className = "Class_8", .present = 2, .absent = 1, .marks = 3},
                                         {.className = "Class_9", .present = 2, .absent = 0, .marks = 2}}));
  EXPECT_TRUE(ErpDashboardService::dayAttendance("s1", "2020-01-01").isEmpty());
  // Replaces the day's good list under the same key, so the empty result comes from text that
  // can't be parsed and not from a missing key.
  kit::BoxStore::instance().box("settings").put(AttendanceKeys::recordsKey("s1", today), "{not json");
  EXPECT_TRUE(ErpDashboardService::dayAttendance("s1", today).isEmpty());
}

}  // namespace
