/*
 * Lets the dashboard's tests write a school's records by hand and read the figures and files that
 * come out. A test signs in, fills the school with the put helpers, then asks service() or opens a
 * page. Teachers need one step more: putStaff() writes to the cloud, and cacheStaff() must follow
 * before the dashboard can count them. Attendance marks go to the settings box under the clock's
 * current day. Exports go to the recording share target, and sharedRows() opens the newest file.
 */
#pragma once

// The office dashboard on the app test device: a clock the test sets (15 March 2026), a signed-in
// principal of school "s1", its records put straight into the cloud or the settings box, the share
// sheet recorded, and the exported sheets read back.
#include "core/attendance/attendance_keys.h"
#include "core/attendance/attendance_status.h"
#include "core/export/erp_export_service.h"
#include "core/export/xlsx_reader.h"
#include "core/people/salary_slip.h"
#include "core/people/staff_firestore_service.h"
#include "core/people/staff_profile.h"
#include "core/people/student_profile.h"
#include "core/pdf/pdf_font_service.h"
#include "features/accounts_finance/domain/account_entry.h"
#include "features/erp_dashboard/data/services/erp_dashboard_service.h"
#include "features/fees_management/data/fee_payment.h"
#include "kit/box_store.h"
#include "kit/clock.h"
#include "kit/json.h"

#include "support/app_test_device.h"
#include "support/recording_share_target.h"
#include "support/window_util.h"

#include <memory>

namespace erp_test {

using namespace lumora::test;

// The put helpers wait for their own writes, so a record is there when the call returns. An id is
// the document's name: putting the same id again replaces the record.
class ErpTest : public AppTestDevice {
 protected:
  // Expected trend buckets, the payroll month and the attendance dates in the tests all follow
  // from this day, so moving it changes them.
  static kit::LocalDateTime start() { return kit::LocalDateTime(2026, 3, 15, 10); }

  void SetUp() override {
    // Set before the device starts, so whatever that starts already sees the test's day.
    fake.clock.setNowMicros(start().toUtcMicros());
    AppTestDevice::SetUp();
    QCoro::waitFor(PdfFontService::ensureLoaded());
    share = std::make_shared<RecordingShareTarget>();
    // The target is set on the class and not on an object, so it would outlast the test; TearDown
    // takes it off again.
    ErpExportService::setShareTarget(share);
  }
  void TearDown() override {
    ErpExportService::setShareTarget(nullptr);
    AppTestDevice::TearDown();
  }

  void signIn() { signInAccount("asha@s1.in", "principal", "s1"); }

  // The next cloud call fails, once what signing in started has settled.
  void failNextCall() {
    // Signing in leaves work in the background, and one of its cloud calls could use up the single
    // fault meant for the test. If this ASSERT fails, it leaves only this helper: the caller goes
    // on with no fault armed.
    ASSERT_TRUE(settleBackgroundWork());
    drainEvents();
    // The page tests look for this message in the text shown to the user.
    cloudApp->faults().failNext("permission-denied", 1, "The cloud is away");
  }

  cloud::Firestore& db() { return cloudApp->serverFirestore(); }
  ErpDashboardService& service() { return container->read(erpDashboardServiceProvider); }

  void putStudent(const QString& id, const QString& name, const QString& roll, const QString& className,
                  const QString& mobile) {
    StudentProfile s;
    s.id = id;
    s.schoolId = "s1";
    s.name = name;
    s.rollNumber = roll;
    s.className = className;
    s.parentMobile = mobile;
    await(db().doc("schools/s1/students/" + id).set(s.toFirestore()));
  }
  // The id names only the document; the profile's own id isn't filled in.
  void putStaff(const QString& id, const QString& name, StaffType type) {
    StaffProfile s;
    s.schoolId = "s1";
    s.name = name;
    s.type = type;
    s.mobile = "9876543210";
    await(db().doc("schools/s1/staff/" + id).set(s.toFirestore()));
  }
  // The staff list as this computer last read it (the dashboard takes the cached list).
  void cacheStaff() { await(container->read(staffFirestoreServiceProvider).fetchStaff("s1")); }

  // The payment's id doubles as its student id, so two payments belong to two students even under
  // one name, and to none made by putStudent() unless the ids match.
  void putPayment(const QString& id, const QString& student, double amount, double lateFee, double discount,
                  const kit::LocalDateTime& paidAt, PaymentMode mode = PaymentMode::cash) {
    FeePayment p;
    p.schoolId = "s1";
    p.studentId = id;
    p.studentName = student;
    p.feeStructureId = "f1";
    p.amount = amount;
    p.lateFee = lateFee;
    p.discount = discount;
    p.mode = mode;
    p.paidAt = paidAt;
    await(db().doc("schools/s1/fee_payments/" + id).set(p.toFirestore()));
  }
  void putExpense(const QString& id, double amount, const kit::LocalDateTime& date) {
    const AccountEntry entry{.schoolId = "s1",
                             .type = AccountEntryType::expense,
                             .category = "Electricity / बिजली",
                             .amount = amount,
                             .entryDate = date};
    await(db().doc("schools/s1/account_entries/" + id).set(entry.toFirestore()));
  }
  // Slips are listed newest first: `minutesAgo` orders them.
  void putSlip(const QString& id, const QString& name, const QString& month, double net, int minutesAgo = 0) {
    SalarySlip slip;
    slip.schoolId = "s1";
    slip.staffId = id;
    slip.staffName = name;
    slip.monthYear = month;
    slip.basicSalary = net;
    slip.netPay = net;
    // Five minutes become 300,000,000 microseconds taken off now. The cast comes first because an
    // int would overflow from 36 minutes on.
    slip.generatedAt = kit::LocalDateTime::fromMicrosSinceEpoch(kit::LocalDateTime::now().toUtcMicros() -
                                                                qint64(minutesAgo) * 60 * 1000000);
    await(db().doc("schools/s1/salary_slips/" + id).set(slip.toFirestore()));
  }
  // Today's stored marks of a class: the first `present` present, the rest absent.
  void putDayMarks(const QString& className, int marks, int present) {
    kit::Box& settings = kit::BoxStore::instance().box("settings");
    const QString key = AttendanceKeys::recordsKey("s1", AttendanceKeys::dayText(kit::LocalDateTime::now()));
    // Starts from the list already stored, so a second class adds to the first. A missing or
    // unreadable list counts as empty.
    QVariantList list = kit::decodeJson(settings.get(key, "[]").toString()).value_or(QVariantList{}).toList();
    // With 12 marks and 11 present, numbers 0 to 10 are present and 11 is absent. Ids repeat if
    // the same class is put twice in a day.
    for (int i = 0; i < marks; ++i) {
      list.append(QVariantMap{
          {"studentId", className + QString::number(i)},
          {"className", className},
          {"status", static_cast<int>(i < present ? AttendanceStatus::present : AttendanceStatus::absent)}});
    }
    settings.put(key, kit::encodeJson(list));
  }
  // One exam of maximum 100 with one mark per value.
  void putExam(const QString& id, const QList<double>& marks) {
    await(db().doc("schools/s1/exams/" + id)
              .set(cloud::Map{{"subject", "Maths"},
                              {"maxMarks", 100},
                              {"examDate", cloud::Timestamp::fromMicros(kit::LocalDateTime::now().toUtcMicros())}}));
    int n = 0;
    // Marks go below the exam as st1, st2 and so on: {60, 80} gives st1 60 and st2 80.
    for (double m : marks) {
      ++n;
      await(db().doc("schools/s1/exams/" + id + "/marks/st" + QString::number(n))
                .set(cloud::Map{{"studentId", "st" + QString::number(n)}, {"marks", m}}));
    }
  }

  // The rows of the one sheet of the last file shared.
  std::vector<QVariantList> sharedRows(const QString& sheetName) const {
    // No shared file, an unreadable one and a missing sheet all give no rows, so a comparison
    // fails with a message instead of a crash.
    if (share->files.empty()) return {};
    const XlsxReadResult book = readXlsxFile(share->files.back().path);
    if (!book.workbook) return {};
    const XlsxSheet* sheet = book.workbook->find(sheetName);
    return sheet ? sheet->rows() : std::vector<QVariantList>{};
  }

  // A member, so the clock is faked before SetUp runs and until TearDown is over.
  kit::ScopedFakeClock fake;
  std::shared_ptr<RecordingShareTarget> share;
};

}  // namespace erp_test
