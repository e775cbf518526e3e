/*
 * Gives the payroll tests a school "s1" to work in and a way to look behind the service. The put
 * helpers write straight to serverFirestore() under schools/s1, so state is set up without the
 * code being checked, and storedSlip() and outbox() read the outcome from the server side as well.
 * A callable runs on the embedded server unless answerCallable() has taken over its name.
 */
#pragma once

// Payroll on the app test device: a signed-in principal of school "s1" with its school record, staff
// records, the callables the slip notice may reach, the share sheet, and the slip PDF read back.
#include "core/cloud/document_reader.h"
#include "core/export/erp_export_service.h"
#include "core/messaging/server/message_outbox.h"
#include "core/people/staff_profile.h"
#include "core/pdf/pdf_font_service.h"
#include "features/staff_payroll/data/payroll_firestore_service.h"

#include "support/app_test_device.h"
#include "support/report_files.h"
#include "support/window_util.h"

#include <memory>

namespace payroll_test {

using namespace lumora::test;

using RecordingShare = RecordingShareTarget;
using ReadPdf = ReadBackPdf;

class PayrollTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    await(cloudApp->serverFirestore()
              .doc("schools/s1")
              .set({{"name", "Govt Inter College Rampur"}, {"codePrefix", "abc"}}));
    // Waited for here, so that the fonts are ready before a test prints a slip.
    QCoro::waitFor(PdfFontService::ensureLoaded());
    share = std::make_shared<RecordingShare>();
    ErpExportService::setShareTarget(share);
  }
  void TearDown() override {
    // The target is set on ErpExportService itself, not on this object, so without the reset this
    // test's recorder would stay in place after the test.
    ErpExportService::setShareTarget(nullptr);
    AppTestDevice::TearDown();
  }

  void signIn(const QString& role = "principal", const QString& school = "s1",
              const QString& email = "asha@s1.in") {
    // This adds an account as well, so a test signs in once. nullopt means the sign-in worked; a
    // failed assertion leaves only this helper, and the test body goes on.
    addAccount(email, "secret1", role, school);
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }

  void putStaff(const QString& id, const QString& name, std::optional<double> salary = std::nullopt) {
    // The id goes into the document path only; the profile's own id field is not filled in.
    StaffProfile s;
    s.schoolId = "s1";
    s.name = name;
    s.mobile = "9876543210";
    s.email = id + "@mail.in";
    s.salary = salary;
    await(cloudApp->serverFirestore().doc("schools/s1/staff/" + id).set(s.toFirestore()));
  }
  void putParent(const QString& id, const QString& name, const QStringList& children) {
    await(cloudApp->serverFirestore()
              .doc("schools/s1/parents/" + id)
              .set({{"name", name}, {"mobile", "9000000000"}, {"childIds", textArray(children)}}));
  }

  // The slip of the issue: staff_01 in 3/2026 without a bonus.
  static SalarySlip marchSlip() {
    // netPay is a fixed value, 35000 + 7000 + 0 - 1800 = 40200, and does not follow when a test
    // changes another amount.
    SalarySlip slip;
    slip.id = "slip1";
    slip.schoolId = "s1";
    slip.staffId = "staff_01";
    slip.staffName = "Sunita Devi";
    slip.monthYear = "3/2026";
    slip.basicSalary = 35000;
    slip.allowances = 7000;
    slip.bonus = 0;
    slip.deductions = 1800;
    slip.netPay = 40200;
    slip.generatedAt = kit::LocalDateTime(2026, 3, 31);
    return slip;
  }
  void putSlip(const SalarySlip& slip) {
    await(cloudApp->serverFirestore().doc("schools/s1/salary_slips/" + slip.id).set(slip.toFirestore()));
  }
  cloud::Map storedSlip(const QString& id) {
    return await(cloudApp->serverFirestore().doc("schools/s1/salary_slips/" + id).get()).data();
  }
  QList<OutboxMessage> outbox() { return MessageOutbox(*cloudApp->serverStore()).messages("s1"); }

  // Callables answered by the test instead of the server; each call is recorded as "<name> <request>".
  void answerCallable(const QString& name, cloud::Map answer) {
    cloudApp->functions().registerHandler(
        name,
        [this, name, answer](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          // Name and request go into two lists at the same position, so calls[0] and requests[0]
          // describe the same call.
          calls << name;
          requests << data.toMap();
          co_return answer;
        });
  }

  PayrollFirestoreService& payroll() { return container->read(payrollFirestoreServiceProvider); }

  std::shared_ptr<RecordingShare> share;
  QStringList calls;
  QList<cloud::Map> requests;
};

}  // namespace payroll_test
