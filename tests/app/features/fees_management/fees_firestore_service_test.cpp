// The fee records, the late fee, receipt numbers, the dues report, a day's payments and the reminders.
#include "fees_fixture.h"

#include "features/fees_management/data/fee_calculator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace fees_test;
using namespace std::chrono_literals;

// Each test starts signed in as the principal of s1, with the clock standing at start() until the
// test moves it.
class FeesServiceTest : public FeesTest {
 protected:
  void SetUp() override {
    FeesTest::SetUp();
    signIn();
  }
};

TEST_F(FeesServiceTest, RecordsRoundTripAndTakeTheirFallbacks) {
  // The values set here differ from the fallbacks checked below (4 installments against 1,
  // "2026-27" against "2025-26"), so a field lost on the way shows up as a difference.
  FeeStructure s = structure("f1", 12500.5, std::nullopt, "s9");
  s.installments = 4;
  // The due date carries 123 ms and 456 µs, so the round trip fails if storage keeps less than
  // microseconds.
  s.dueDate = kit::LocalDateTime(2025, 7, 5, 9, 30, 0, 123, 456);
  // A stored zero must come back as zero and not be taken for a missing value, whose fallback is
  // 10.
  s.lateFeePerDay = 0;
  s.discountPercent = 5;
  s.scholarshipAmount = 250;
  s.academicYear = "2026-27";
  EXPECT_EQ(FeeStructure::fromFirestore("f1", s.toFirestore()), s);
  // Nothing stored: every fallback, the due date the moment of reading (no late fee owed then).
  const FeeStructure bare = FeeStructure::fromFirestore("x", {});
  EXPECT_EQ(bare.lateFeePerDay, 10);
  EXPECT_EQ(bare.installments, 1);
  EXPECT_EQ(bare.academicYear, "2025-26");
  EXPECT_EQ(bare.dueDate.toUtcMicros(), start().toUtcMicros());
  EXPECT_EQ(FeeCalculator::computeLateFee(bare.dueDate, bare.lateFeePerDay), 0);
  // The scope is matched with its letter case, so "StudentWise" is not recognised and falls back
  // to classWise.
  EXPECT_EQ(FeeStructure::fromFirestore("x", {{"scope", "StudentWise"}}).scope, FeeScope::classWise);

  FeePayment p = payment("s1", 1000, 30);
  p.discount = 1200;
  p.receiptNo = "RCP-7";
  p.mode = PaymentMode::bankTransfer;
  const cloud::Map stored = p.toFirestore();
  // 1000 + 30 - 1200 = -170.
  EXPECT_EQ(stored.value("totalPaid").toDouble(), -170);  // a discount above the rest stays negative
  EXPECT_EQ(FeePayment::fromFirestore("", stored), p);
  // An unknown mode is read as cash and does not fail, unlike a value of the wrong kind below.
  EXPECT_EQ(FeePayment::fromFirestore("", {{"mode", "cheque"}}).mode, PaymentMode::cash);

  // A key of another kind fails the read; a whole real is not a stored whole number.
  for (const cloud::Map& bad : {cloud::Map{{"installments", 4.0}}, cloud::Map{{"totalAmount", "5000"}},
                                cloud::Map{{"dueDate", "2025-07-05"}}}) {
    EXPECT_THROW(FeeStructure::fromFirestore("x", bad), std::invalid_argument);
  }
  EXPECT_THROW(FeePayment::fromFirestore("x", {{"amount", "1000"}}), std::invalid_argument);
}

TEST_F(FeesServiceTest, LateFeeCountsWhole24HourPeriodsSinceTheDueInstant) {
  const struct {
    std::chrono::hours overdue;
    // Each case is hours overdue, fee per day and expected late fee. 119 h holds four whole days,
    // so 4 x 10 = 40; one hour more makes five and 50. A due time still ahead (-5 h) owes nothing,
    // and a fee of 12.5 over two days gives 25.
    double perDay;
    double fee;
  } cases[] = {{-5h, 10, 0}, {23h, 10, 0}, {24h, 10, 10}, {48h, 12.5, 25}, {119h, 10, 40}, {120h, 10, 50}, {72h, 0, 0}};
  for (const auto& c : cases) {
    // The clock stands at start(), so moving the due time back by the overdue hours sets the
    // elapsed time exactly.
    const kit::LocalDateTime due = start() - c.overdue;
    EXPECT_EQ(FeeCalculator::computeLateFee(due, c.perDay), c.fee) << c.overdue.count() << "h";
  }
}

TEST_F(FeesServiceTest, ReceiptNumbersAreTheClocksOrTheNextOneFree) {
  // The milliseconds modulo 1,000,000 are 4,821.
  setNow(kit::LocalDateTime::fromMillisSinceEpoch(1'751'000'004'821));
  const RecordedPayment first = await(fees().recordPayment(payment("s1", 100)));
  // The clock has not moved, so this payment starts from 4821 again, finds it used and takes the
  // next number.
  const RecordedPayment second = await(fees().recordPayment(payment("s2", 100)));
  EXPECT_EQ(first.receiptNo, "RCP-4821");
  EXPECT_EQ(second.receiptNo, "RCP-4822");
  // A payment transaction already holding the next number is passed over too.
  putRaw("schools/s1/payment_transactions/t1", {{"receiptNo", "RCP-4823"}});
  // 4821 and 4822 belong to payments and 4823 to the transaction, so the search ends at 4824.
  EXPECT_EQ(await(fees().recordPayment(payment("s3", 100))).receiptNo, "RCP-4824");
  // A transaction keeps its number under "receiptNumber", as the payment desk stores it.
  putRaw("schools/s1/payment_transactions/t2", {{"receiptNumber", "RCP-4825"}});
  EXPECT_EQ(await(fees().recordPayment(payment("s3", 100))).receiptNo, "RCP-4826");
  // A given number is stored unchanged, even one in use.
  FeePayment approved = payment("s4", 100);
  approved.receiptNo = "RCP-4821";
  const RecordedPayment kept = await(fees().recordPayment(approved));
  EXPECT_EQ(kept.receiptNo, "RCP-4821");
  // The first payment is read back by its id, to show that a second one with the same receipt
  // number did not overwrite it.
  const cloud::Map stored = await(cloudApp->serverFirestore().doc("schools/s1/fee_payments/" + first.id).get()).data();
  EXPECT_EQ(stored.value("receiptNo").toString(), "RCP-4821");
  EXPECT_EQ(stored.value("totalPaid").toDouble(), 100);
}

TEST_F(FeesServiceTest, DuesReportCountsEveryPaymentOfTheStudentInWholePaise) {
  putStructure(structure("f1", 10000, std::nullopt, "s1"));
  await(fees().recordPayment(payment("s1", 4000)));
  await(fees().recordPayment(payment("s1", 3000, 100)));
  // A row holds the student, the total, the paid and the pending amount. The late fee counts as
  // paid: 4000 + 3000 + 100 = 7100, which leaves 2900.
  EXPECT_EQ(await(fees().pendingReport("s1")), (QList<StudentFeeStatus>{{"s1", 10000, 7100, 2900}}));
  await(fees().recordPayment(payment("s1", 2900)));
  // The last 2900 brings the paid sum to 10000, and a student with nothing pending has no row.
  EXPECT_TRUE(await(fees().pendingReport("s1")).isEmpty());

  // Ten payments of 0.10 pay 1.00 exactly.
  putStructure(structure("f2", 1.00, std::nullopt, "tiny"));
  QList<FeePayment> dimes;
  // Adding 0.10 ten times as doubles gives slightly less than 1, which would leave a tiny due; in
  // paise it is 10 x 10 = 100. These payments carry structure id "f1" although the fee is "f2", so
  // they count by student and not by structure.
  for (int i = 0; i < 10; ++i) {
    dimes << payment("tiny", 0.10);
    await(fees().recordPayment(dimes.back()));
  }
  EXPECT_TRUE(await(fees().pendingReport("s1")).isEmpty());
  // This compares exactly, with no tolerance, so a sum kept in plain doubles would fail.
  EXPECT_EQ(FeesFirestoreService::dailyCollection(dimes), 1.0);
}

TEST_F(FeesServiceTest, ClassWiseStructuresOweForEachStudentOfTheClass) {
  putStudent("a", "Class_8", "ABC-8-001");
  putStudent("b", "Class_8", "ABC-8-002");
  // Student c is in another class and must not appear among the rows.
  putStudent("c", "Class_9", "ABC-9-001");
  putStructure(structure("f1", 5000, "Class_8"));
  putStructure(structure("f0", 700, std::nullopt));  // neither class nor student: no rows
  await(fees().recordPayment(payment("ABC-8-001", 2000)));  // typed under a's ID code
  const QList<StudentFeeStatus> rows = await(fees().pendingReport("s1"));
  // The payment under code ABC-8-001 is credited to student a, leaving 5000 - 2000 = 3000, while b
  // still owes the full 5000.
  EXPECT_EQ(rows, (QList<StudentFeeStatus>{{"a", 5000, 2000, 3000}, {"b", 5000, 0, 5000}}));
}

TEST_F(FeesServiceTest, PaymentsOfADayAndTheirCollection) {
  const kit::LocalDateTime day(2025, 7, 5);
  const auto at = [](int d, int h, int m) {
    FeePayment p = payment("s1", 1000, 50);
    p.paidAt = kit::LocalDateTime(2025, 7, d, h, m);
    return p;
  };
  // The times lie on both edges of the day: 00:00 on the 5th belongs to it and 00:00 on the 6th
  // does not. They are stored out of order so that the sorting shows.
  for (const FeePayment& p : {at(5, 23, 59), at(6, 0, 0), at(4, 23, 59), at(5, 0, 0)})
    await(fees().recordPayment(p));
  kit::BroadcastStream<FeePaymentsFeed> stream = fees().watchPayments("s1", day);
  std::optional<FeePaymentsFeed> got;
  // The subscription is held in a variable so that it lasts until the feed has answered.
  kit::Subscription sub = stream.listen([&got](const FeePaymentsFeed& f) { got = f; });
  ASSERT_TRUE(spinUntil([&got] { return got.has_value(); }));
  ASSERT_FALSE(got->error);
  // This is an ASSERT because the lines below index into the list.
  ASSERT_EQ(got->payments.size(), 2);
  EXPECT_EQ(got->payments[0].paidAt, kit::LocalDateTime(2025, 7, 5, 23, 59));  // newest first
  EXPECT_EQ(got->payments[1].paidAt, kit::LocalDateTime(2025, 7, 5, 0, 0));
  // A day's collection includes the late fee: 1000 + 50 = 1050.
  EXPECT_EQ(FeesFirestoreService::dailyCollection({got->payments[0]}), 1050);
  EXPECT_EQ(FeesFirestoreService::dailyCollection({}), 0);
}

TEST_F(FeesServiceTest, AStructureThatCannotBeReadFailsTheListAndTheReport) {
  putStructure(structure("f1", 5000, "Class_8"));
  // The whole number stored as 4.0 is what makes this record unreadable; its other fields are of
  // the right kind.
  putRaw("schools/s1/fee_structures/f2", {{"title", "Bad"},
                                          {"installments", 4.0},
                                          {"dueDate", cloud::Timestamp::fromMicros(start().toUtcMicros())}});
  kit::BroadcastStream<FeeStructuresFeed> stream = fees().watchStructures("s1");
  std::optional<FeeStructuresFeed> got;
  kit::Subscription sub = stream.listen([&got](const FeeStructuresFeed& f) { got = f; });
  ASSERT_TRUE(spinUntil([&got] { return got.has_value(); }));
  EXPECT_TRUE(got->error);
  // The readable f1 is held back too, so a list is never shown that silently lacks a fee.
  EXPECT_TRUE(got->structures.isEmpty());
  EXPECT_THROW(await(fees().pendingReport("s1")), std::invalid_argument);
}

TEST_F(FeesServiceTest, RemindersGoOutForDueTimesZeroOneAndThreeWholeDaysAhead) {
  recordReminders();
  // The title is set to the id, and since the message body begins with the title, each recorded
  // reminder tells which structure it came from.
  const auto due = [this](const QString& id, std::chrono::hours in, std::optional<QString> cls,
                          std::optional<QString> student = std::nullopt) {
    FeeStructure s = structure(id, 12500, std::move(cls), std::move(student));
    s.title = id;
    s.dueDate = start() + in;
    putStructure(s);
  };
  // Whole days are cut toward zero. 30 h gives 1 and is sent, 60 h gives 2 and is not, 80 h gives
  // 3 and is sent. 20 h past due still gives 0 and is sent, while 30 h past due gives -1 and is
  // not. The dates in the bodies follow from 5 July 10:00, so 30 h later is 6/7.
  due("in30h", 30h, "Class_8");
  due("in60h", 60h, "Class_8");
  due("ago20h", -20h, std::nullopt);
  due("in80h", 80h, "Class_9");
  due("ago30h", -30h, "Class_8");
  due("own", 2h, std::nullopt, "stu_7");
  await(fees().sendDueReminders("s1"));
  QStringList sent;
  for (qsizetype i = 0; i < calls.size(); ++i) {
    // A missing target reads as empty text, so the fee with neither class nor student leaves its
    // line ending in a space.
    sent << calls[i] + " " + requests[i].value("body").toString() + " " +
                requests[i].value("targetClass").toString() + requests[i].value("recipientId").toString();
  }
  // Sorting keeps the order of sending out of the expectation.
  sent.sort();
  const QString hindiTitle = "शुल्क अनुस्मारक";
  EXPECT_EQ(sent, (QStringList{"sendDirectMessage own due on 5/7. Amount: ₹12500 stu_7",
                               "sendParentMessage ago20h due on 4/7. Amount: ₹12500 ",
                               "sendParentMessage in30h due on 6/7. Amount: ₹12500 Class_8",
                               "sendParentMessage in80h due on 8/7. Amount: ₹12500 Class_9"}));
  for (const cloud::Map& r : requests) {
    EXPECT_EQ(r.value("title").toString(), hindiTitle);
    EXPECT_EQ(DocumentReader(r).textList("channels"), (QStringList{"sms", "whatsapp", "push"}));
  }
  for (qsizetype i = 0; i < calls.size(); ++i) {
    if (calls[i] == "sendDirectMessage") EXPECT_EQ(requests[i].value("recipientType").toString(), "guardian");
    // The joined text above cannot tell an absent class from an empty one, so the key itself is
    // checked here.
    if (requests[i].value("body").toString().startsWith("ago20h")) EXPECT_FALSE(requests[i].contains("targetClass"));
  }
}

}  // namespace
