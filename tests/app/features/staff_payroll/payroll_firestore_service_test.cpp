// The payroll service: slips made from a staff member's structure, the slip notice to that one staff
// member, and the built-in A5 slip PDF.
#include "payroll_fixture.h"

#include "core/school_context/data/school_firestore_service.h"

#include "support/qpdf_check.h"

#include <gtest/gtest.h>

namespace {

using namespace payroll_test;

// Checks the payroll service from a staff member's structure to the stored slip, the printed PDF
// and the notice. Slips come either ready-made from marchSlip() or from structureFor() and
// generateMonthlySlip(), and stored documents are read back through serverFirestore() or
// storedSlip() instead of trusting the returned value. Tests that touch the database sign in
// first; those that only print a slip or build a file name do not. The notice is tested twice:
// with callables answered by the fixture, which shows the request, and with the embedded server,
// which shows the outbox.
School schoolNamed(const QString& name) {
  School school;
  school.id = "s1";
  school.name = name;
  return school;
}

TEST_F(PayrollTest, SlipPdfIsA5WithSignedAmountsAndASafeName) {
  const QString path =
      await(payroll().generateSlipPdf(schoolNamed("Govt Inter College Rampur"), marchSlip()));
  EXPECT_TRUE(path.endsWith("/salary_staff_01_3_2026.pdf")) << path.toStdString();
  const ReadPdf pdf(path);
  ASSERT_TRUE(pdf.doc);
  // A5 is 148 x 210 mm, and at 72 points to the inch 148 / 25.4 * 72 = 419.53 and 210 / 25.4 * 72
  // = 595.28. The raw bytes must hold the exact box, while the size read back is allowed a
  // hundredth of a point.
  EXPECT_TRUE(pdf.bytes.contains("/MediaBox [ 0 0 419.527559 595.275591 ]"));
  EXPECT_NEAR(pdf.pageSize().width(), 419.53, 0.01);
  EXPECT_NEAR(pdf.pageSize().height(), 595.28, 0.01);
  // Amounts carry two decimals, and the deduction has its minus after the rupee sign. The rows
  // give the net: 35000 + 7000 - 1800 = 40200.
  const QString text = pdf.text();
  for (const char* shown :
       {"₹35000.00", "₹7000.00", "₹-1800.00", "₹40200.00", "Net", "Govt", "Sunita", "3/2026"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(shown))) << shown << " in " << text.toStdString();
  // The bonus of marchSlip() is 0, and a zero bonus gets no row at all.
  EXPECT_FALSE(text.contains("Bonus"));
  pdf.picture("staff_payroll/slip_pdf");
  LUMORA_EXPECT_QPDF_PASSES(pdf.bytes);
}

TEST_F(PayrollTest, BonusRowAndEmptySlipDocument) {
  SalarySlip half = marchSlip();
  // Half a rupee already brings the row back, so the bonus must not be rounded to whole rupees
  // before it is compared with zero.
  half.bonus = 0.5;
  EXPECT_TRUE(
      ReadPdf(await(payroll().generateSlipPdf(schoolNamed("S"), half))).text().contains("Bonus ₹0.50"));

  // A document holding none of the amounts (nor the texts) reads as zeros and prints ₹0.00.
  const SalarySlip empty = SalarySlip::fromFirestore("e1", cloud::Map{{"basicSalary", "many"}});
  // The id comes from the argument, not from the document. basicSalary holds a text and the other
  // keys are absent, so a wrong type and a missing value must both read as 0, false or an empty
  // string.
  EXPECT_EQ(empty.id, "e1");
  for (double amount : {empty.basicSalary, empty.allowances, empty.bonus, empty.deductions, empty.netPay})
    EXPECT_EQ(amount, 0);
  EXPECT_FALSE(empty.sentToStaff);
  EXPECT_EQ(empty.staffName, "");
  const QString path = await(payroll().generateSlipPdf(schoolNamed("S"), empty));
  // With staffId and monthYear empty, both underscores of the pattern remain.
  EXPECT_TRUE(path.endsWith("/salary__.pdf")) << path.toStdString();
  const QString text = ReadPdf(path).text();
  EXPECT_GE(text.count("₹0.00"), 3) << text.toStdString();
  EXPECT_FALSE(text.contains("Bonus"));
}

// Slashes and spaces become underscores, so the slash in the month cannot open a folder: "a b/c"
// with 12/2025 gives a_b_c_12_2025. Dots stay, and "../x" turns into ".._x", a single name once
// its slash is gone.
TEST_F(PayrollTest, FileNamesKeepToOneSafeName) {
  const struct {
    const char* staffId;
    const char* month;
    const char* name;
  } cases[] = {
      {"staff_01", "3/2026", "salary_staff_01_3_2026.pdf"},
      {"a b/c", "12/2025", "salary_a_b_c_12_2025.pdf"},
      {"../x", "1/2026", "salary_.._x_1_2026.pdf"},
  };
  for (const auto& c : cases) {
    SalarySlip slip;
    slip.staffId = c.staffId;
    slip.monthYear = c.month;
    const QString name = PayrollFirestoreService::slipFileName(slip);
    EXPECT_EQ(name, c.name);
    EXPECT_FALSE(name.contains('/') || name.contains(' '));
  }
}

TEST_F(PayrollTest, SlipsAreMadeFromTheStaffMembersStructure) {
  signIn();
  StaffProfile paid;
  paid.id = "t1";
  paid.name = "Ravi";
  paid.salary = 30000;
  StaffProfile unset;
  unset.id = "t2";
  unset.name = "Meena";

  SalaryStructure structure = PayrollFirestoreService::structureFor(paid, "s1");
  structure.hra = 5000;
  structure.transportAllowance = 2000;
  structure.pfDeduction = 1800;
  // Saving adds a document instead of overwriting the last one, so two equal saves leave two. Both
  // hold the same values, so it does not matter which of them front() returns below.
  await(payroll().saveStructure(structure));
  await(payroll().saveStructure(structure));
  const auto structures = await(cloudApp->serverFirestore().collection("schools/s1/salary_structures").get());
  ASSERT_EQ(structures.size(), 2);
  const cloud::Map stored = structures.docs().front().data();
  EXPECT_EQ(stored.value("staffId").toString(), "t1");
  EXPECT_EQ(stored.value("basicSalary").toDouble(), 30000);
  EXPECT_EQ(stored.value("hra").toDouble(), 5000);
  EXPECT_EQ(stored.value("pfDeduction").toDouble(), 1800);

  // The bonus is handed in for this month, apart from the structure. HRA 5000 and transport 2000
  // become allowances of 7000, and the net is 30000 + 7000 + 1000 - 1800 = 36200.
  const SalarySlip slip = await(payroll().generateMonthlySlip("3/2026", structure, 1000));
  EXPECT_FALSE(slip.id.isEmpty());
  EXPECT_FALSE(slip.sentToStaff);
  const SalarySlip read = SalarySlip::fromFirestore(slip.id, storedSlip(slip.id));
  // The returned slip must equal its stored copy, so a value lost while writing or reading fails
  // here.
  EXPECT_EQ(read, slip);
  EXPECT_EQ(read.basicSalary, 30000);
  EXPECT_EQ(read.allowances, 7000);
  EXPECT_EQ(read.bonus, 1000);
  EXPECT_EQ(read.deductions, 1800);
  EXPECT_EQ(read.netPay, 36200);
  EXPECT_EQ(read.staffName, "Ravi");
  EXPECT_EQ(read.monthYear, "3/2026");

  // Without a salary on the record nothing is made up: the first structure holds nothing.
  const SalaryStructure first = PayrollFirestoreService::structureFor(unset, "s1");
  EXPECT_EQ(first.basicSalary, 0);
  EXPECT_EQ(
      first.hra + first.transportAllowance + first.otherAllowances + first.pfDeduction + first.taxDeduction,
      0);
}

TEST_F(PayrollTest, WatchSlipsNewestFirst) {
  signIn();
  std::optional<SalarySlipsFeed> last;
  auto stream = payroll().watchSlips("s1");
  QObject owner;
  stream.listen(&owner, [&last](const SalarySlipsFeed& feed) { last = feed; });
  ASSERT_TRUE(spinUntil([&] { return last.has_value(); }));
  // A school without slips still gets a first feed, with an empty list, so a listener is not left
  // waiting.
  EXPECT_TRUE(last->slips.isEmpty());
  SalarySlip older = marchSlip();
  putSlip(older);
  // The copy keeps monthYear 3/2026, so the month cannot decide the order; generatedAt does, with
  // 30 April listed before 31 March.
  SalarySlip newer = marchSlip();
  newer.id = "slip2";
  newer.generatedAt = kit::LocalDateTime(2026, 4, 30);
  putSlip(newer);
  ASSERT_TRUE(spinUntil([&] { return last->slips.size() == 2; }));
  EXPECT_EQ(last->slips[0].id, "slip2");
  EXPECT_EQ(last->slips[1].id, "slip1");
}

TEST_F(PayrollTest, NoticeGoesOnlyToTheSlipsStaffMember) {
  signIn();
  putSlip(marchSlip());
  // sendParentMessage is answered too, with a count of 5, so a notice that strayed there would
  // show both in the result and in calls.
  answerCallable("sendParentMessage", {{"sent", 5}});
  answerCallable("sendDirectMessage", {{"sent", 0}, {"message", "Nobody to send to"}});

  const SendMessageResult none = await(payroll().sendSlipToStaff("s1", marchSlip()));
  EXPECT_EQ(none, (SendMessageResult{0, "Nobody to send to", std::nullopt, {"whatsapp", "email"}}));
  EXPECT_EQ(calls, QStringList{"sendDirectMessage"});
  const cloud::Map request = requests.front();
  EXPECT_EQ(request.value("schoolId").toString(), "s1");
  EXPECT_EQ(request.value("recipientType").toString(), "staff");
  EXPECT_EQ(request.value("recipientId").toString(), "staff_01");
  EXPECT_EQ(request.value("channels"), cloud::Value(textArray({"whatsapp", "email"})));
  // The notice gives the net pay without decimals, unlike the PDF with its ₹40200.00.
  EXPECT_EQ(request.value("body").toString(),
            "Sunita Devi — 3/2026: Net Pay ₹40200. Download from school office or email.");
  EXPECT_EQ(request.value("title").toString(), "वेतन पर्ची");
  // The call went through but reached nobody, and a count of 0 must not mark the slip as sent.
  EXPECT_FALSE(storedSlip("slip1").value("sentToStaff").toBool());

  // A failed call is a result too, and leaves the slip unsent.
  cloudApp->functions().registerHandler(
      "sendDirectMessage", [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        // The co_return is not reached, but it makes the lambda a coroutine, so the exception
        // travels in the task and surfaces where it is awaited instead of at the call.
        throw cloud::CloudException("internal", "down", 500);
        co_return cloud::Map{};
      });
  const SendMessageResult failed = await(payroll().sendSlipToStaff("s1", marchSlip()));
  EXPECT_EQ(failed.sent, 0);
  EXPECT_TRUE(failed.message.startsWith("Functions not deployed or error: ")) << failed.message.toStdString();
  EXPECT_FALSE(storedSlip("slip1").value("sentToStaff").toBool());
}

TEST_F(PayrollTest, EmbeddedServerDeliversTheNoticeToTheStaffMemberAlone) {
  signIn();
  putStaff("staff_01", "Sunita Devi");
  // This parent lists staff_01 as a child, so a notice that treated the id as a student's would
  // land here; the single staff recipient checked below rules that out.
  putParent("p1", "Ramesh", {"staff_01", "st9"});
  putSlip(marchSlip());

  const SendMessageResult result = await(payroll().sendSlipToStaff("s1", marchSlip()));
  EXPECT_EQ(result.sent, 1);
  EXPECT_TRUE(storedSlip("slip1").value("sentToStaff").toBool());
  const QList<OutboxMessage> sent = outbox();
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].body, "Sunita Devi — 3/2026: Net Pay ₹40200. Download from school office or email.");
  EXPECT_EQ(sent[0].channels, (QStringList{"whatsapp", "email"}));
  ASSERT_EQ(sent[0].recipients.size(), 1);
  EXPECT_EQ(sent[0].recipients[0].kind, "staff");
  EXPECT_EQ(sent[0].recipients[0].id, "staff_01");
  EXPECT_EQ(sent[0].recipients[0].email, "staff_01@mail.in");

  // A slip that is gone: no notice goes, and the refusal says why.
  SalarySlip gone = marchSlip();
  gone.id = "missing";
  try {
    await(payroll().sendSlipToStaff("s1", gone));
    ADD_FAILURE() << "a notice for a removed slip";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "यह वेतन पर्ची अब मौजूद नहीं है; कोई सूचना नहीं भेजी गई।");
  }
  // Still just the message from the successful send above.
  EXPECT_EQ(outbox().size(), 1);
}

}  // namespace
