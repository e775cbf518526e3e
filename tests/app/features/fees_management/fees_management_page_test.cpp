// The fee desk: structures and their dialog, collection with its late fee and receipt, and the reports
// tab with its one-run reminder button.
#include "fees_fixture.h"

#include "features/fees_management/data/fee_calculator.h"
#include "features/fees_management/presentation/fee_collect_tab.h"
#include "features/fees_management/presentation/fee_reports_tab.h"
#include "features/fees_management/presentation/fee_structure_tab.h"
#include "features/fees_management/presentation/fees_management_page.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "support/open_dialogs.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QLineEdit>

namespace {

using namespace fees_test;
using namespace std::chrono_literals;

// Holds the page in a window for the length of one test. The tests drive the page through its
// tabs' own accessors and then read the server's store, so they check what was written as well as
// what is shown.
class FeesPageTest : public FeesTest {
 protected:
  // Open dialogs go first, then the window with the page, and the drain lets events still queued
  // by their end run before the base fixture is torn down under them.
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    FeesTest::TearDown();
  }
  // Signs in before the page is built, so the page starts with a user and a school. Structures put
  // before this call are there at the start; those put later reach the page as live changes.
  FeesManagementPage* open() {
    signIn();
    auto* page = new FeesManagementPage(*container);
    window = showInWindow(page, 1280, 720);
    drainEvents();
    return page;
  }
  QString snack() const { return snackText(window.get()); }
  // A missing field gives "<no field>" instead of a null access, so a comparison fails with a
  // readable value and a missing field can't pass for an empty one.
  static QString field(QWidget* in, const char* name) {
    auto* edit = in->findChild<QLineEdit*>(QString::fromLatin1(name));
    return edit ? edit->text() : QStringLiteral("<no field>");
  }
  // Does nothing when the field is missing, so a wrong name shows only in the expectations that
  // follow.
  static void setField(QWidget* in, const char* name, const QString& text) {
    if (auto* edit = in->findChild<QLineEdit*>(QString::fromLatin1(name))) edit->setText(text);
  }
  std::unique_ptr<QWidget> window;
};

TEST_F(FeesPageTest, TheAmountStartsAtTheInstalment) {
  // 12000 in 4 parts fills 3000. A count of 0 is taken as one payment of the whole 1000. 1000 in 3
  // parts is filled as the whole rupees 333, not 333.33.
  const struct {
    double total;
    int installments;
    const char* filled;
  } cases[] = {{12000, 4, "3000"}, {1000, 0, "1000"}, {1000, 3, "333"}};
  FeesManagementPage* page = open();
  FeeCollectTab* collect = page->collectTab();
  // The page is opened before any structure exists, so the form has to appear through the live
  // list.
  ASSERT_TRUE(spinUntil([collect] { return !collect->hintText().isEmpty(); }));
  EXPECT_FALSE(collect->showsForm());  // no structures: only the hint
  int n = 0;
  for (const auto& c : cases) {
    FeeStructure s = structure(QString("f%1").arg(n), c.total, "Class_8");
    s.installments = c.installments;
    // The id used n before this increment, so f0 is due one day after the start, f1 two and f2
    // three. Distinct dates leave no doubt about which one is preselected.
    s.dueDate = start().addDays(++n);
    putStructure(s);
  }
  ASSERT_TRUE(spinUntil([collect] { return collect->structureBox()->values().size() == 3; }));
  EXPECT_TRUE(collect->showsForm());
  EXPECT_EQ(collect->selected()->id, "f0");  // the earliest due
  n = 0;
  for (const auto& c : cases) {
    // Choosing another structure refills the amount, which is why one open page can serve all
    // three cases.
    ASSERT_TRUE(collect->structureBox()->choose(QString("f%1").arg(n++)));
    EXPECT_EQ(collect->amountField()->text(), c.filled) << c.total << " in " << c.installments;
  }
}

// Collecting 5 whole days late at 10 a day records 50 more; an emptied amount records the instalment
// (to the paisa); no student id stores the name; the receipt is shared and its total is the sum.
TEST_F(FeesPageTest, CollectingRecordsTheLateFeeAndSharesTheReceipt) {
  FeeStructure s = structure("f1", 1000, "Class_8");
  s.installments = 3;
  // The extra hour shows that a day only begun isn't charged: 5 days and 1 hour late count as 5
  // days, so 5 * 10 = 50.
  s.dueDate = start() - 5 * 24h - 1h;
  putStructure(s);
  FeesManagementPage* page = open();
  FeeCollectTab* collect = page->collectTab();
  ASSERT_TRUE(spinUntil([collect] { return collect->selected().has_value(); }));
  collect->nameField()->setText("  Asha Verma ");
  // An empty amount is allowed and stands for the instalment, unlike the unreadable one typed
  // further down.
  collect->amountField()->setText("");
  ASSERT_TRUE(collect->modeBox()->choose("upi"));
  collect->collectButton()->click();
  ASSERT_TRUE(spinUntil([this] { return !share->shared.isEmpty(); }));
  // The receipt is shared before the run is over, so the button is awaited too; the snack bar and
  // the cleared name are checked only after that.
  ASSERT_TRUE(spinUntil([collect] { return !collect->collectButton()->isLoading(); }));
  const QList<cloud::Map> stored = storedPayments();
  ASSERT_EQ(stored.size(), 1);
  const FeePayment p = FeePayment::fromFirestore("", stored[0]);
  EXPECT_EQ(p.studentId, "Asha Verma");
  EXPECT_EQ(p.studentName, "Asha Verma");
  // 1000 / 3 is stored rounded to 333.33, while the field would have been filled with 333. The
  // rounding makes the exact comparison of doubles possible.
  EXPECT_EQ(p.amount, 333.33);
  EXPECT_EQ(p.lateFee, 50);
  EXPECT_EQ(p.mode, PaymentMode::upi);
  EXPECT_EQ(p.collectedBy, "Ravi Kumar");
  EXPECT_EQ(share->shared[0].section('|', 1), "Fee Receipt");
  // A share entry is cut at its first bar: the part before it leads to the PDF, the part after it
  // is the text checked above. simplified() turns line breaks into spaces, so phrases match
  // however the PDF is laid out. 333.33 + 50 gives the 383.33.
  const QString receipt = FeesReadPdf(share->shared[0].section('|', 0, 0)).text().simplified();
  EXPECT_TRUE(receipt.contains("Total Paid ₹383.33")) << receipt.toStdString();
  EXPECT_TRUE(receipt.contains("Receipt: " + p.receiptNo.value_or("?"))) << receipt.toStdString();
  EXPECT_EQ(snack(), "भुगतान दर्ज + रसीद बनी");
  EXPECT_EQ(collect->nameField()->text(), "");
  EXPECT_EQ(collect->amountField()->text(), "");  // the amount stays as it was

  // A typed amount that is no amount is refused and nothing is written.
  collect->nameField()->setText("Ravi");
  collect->amountField()->setText("1,000");
  collect->collectButton()->click();
  // Gives a wrongly started write time to land before the payments are counted. The name must
  // survive a refusal, whereas a recorded payment clears it.
  drainEvents(5);
  EXPECT_EQ(storedPayments().size(), 1);
  EXPECT_TRUE(snack().contains("राशि ₹")) << snack().toStdString();
  EXPECT_EQ(collect->nameField()->text(), "Ravi");
}

TEST_F(FeesPageTest, WithoutTheSchoolRecordThePaymentStaysAndTheSnackBarSaysSo) {
  putStructure(structure("f1", 1000, "Class_8"));
  // Removed on the server's side before the page opens. The payment doesn't depend on this
  // document, only the receipt does, so the one is stored and the other is not made.
  await(cloudApp->serverFirestore().doc("schools/s1").remove());
  FeesManagementPage* page = open();
  FeeCollectTab* collect = page->collectTab();
  ASSERT_TRUE(spinUntil([collect] { return collect->selected().has_value(); }));
  collect->nameField()->setText("Asha");
  collect->collectButton()->click();
  ASSERT_TRUE(spinUntil([this] { return !snack().isEmpty(); }));
  EXPECT_EQ(snack(), "भुगतान दर्ज — रसीद नहीं बनी (स्कूल नहीं मिला)");
  EXPECT_EQ(storedPayments().size(), 1);
  EXPECT_TRUE(share->shared.isEmpty());
}

TEST_F(FeesPageTest, TheStructureDialogSavesNewOnesAndAnEditKeepsWhatItDoesNotShow) {
  // A fee for a single student: it has no class, and the dialog shows neither its student nor its
  // year. These are the values an edit could lose.
  FeeStructure own = structure("own", 8000, std::nullopt, "stu_7");
  own.academicYear = "2026-27";
  own.lateFeePerDay = 0;
  putStructure(own);
  FeesManagementPage* page = open();
  FeeStructureTab* tab = page->structureTab();
  ASSERT_TRUE(spinUntil([tab] { return tab->shownIds() == QStringList{"own"}; }));
  EXPECT_EQ(tab->cardLines(), (QStringList{"Annual Fee", "₹8000 · 1 किस्तें · अंतिम 4/8/2025"}));

  ASSERT_TRUE(tab->edit("own"));
  AppDialog* dialog = openDialog("feeStructure");
  ASSERT_TRUE(dialog);
  // With no class in the structure the dialog shows Class_8, and saving writes that class into the
  // document, as the last check on the edited structure expects.
  EXPECT_EQ(field(dialog, "feeClass"), "Class_8");
  // A stored 0 must appear as 0.0 and not be replaced by the 10.0 that a new structure starts
  // with.
  EXPECT_EQ(field(dialog, "feeLateFee"), "0.0");
  setField(dialog, "feeAmount", "9000");
  // Button 1 saves, and the dialog closes only when the save has gone through.
  dialog->button(1)->click();
  ASSERT_TRUE(spinUntil([] { return openDialog("feeStructure") == nullptr; }));
  // Read from the server's document, because the card shows neither scope nor student nor year.
  const FeeStructure edited = FeeStructure::fromFirestore(
      "own", await(cloudApp->serverFirestore().doc("schools/s1/fee_structures/own").get()).data());
  EXPECT_EQ(edited.totalAmount, 9000);
  EXPECT_EQ(edited.scope, FeeScope::studentWise);
  EXPECT_EQ(edited.studentId, "stu_7");
  EXPECT_EQ(edited.academicYear, "2026-27");
  EXPECT_EQ(edited.className, "Class_8");

  AppDialog* fresh = tab->_showAddStructure();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(field(fresh, "feeLateFee"), "10.0");
  EXPECT_EQ(field(fresh, "feeInstallments"), "1");
  setField(fresh, "feeTitle", " Term 1 ");
  // "12k" is no number, so the error appears inside the dialog, which stays open. The same dialog
  // is then corrected and saved.
  setField(fresh, "feeAmount", "12k");
  fresh->button(1)->click();
  drainEvents(5);
  auto* error = fresh->findChild<AppText*>("feeStructureError");
  ASSERT_TRUE(error && error->isVisibleTo(fresh));
  EXPECT_TRUE(error->text().startsWith("कुल राशि (₹)")) << error->text().toStdString();
  setField(fresh, "feeAmount", "12000");
  setField(fresh, "feeInstallments", "4");
  fresh->button(1)->click();
  ASSERT_TRUE(spinUntil([tab] { return tab->shownIds().size() == 2; }));
  const auto docs = await(cloudApp->serverFirestore().collection("schools/s1/fee_structures").get()).docs();
  // The test doesn't know the new document's id, so it takes the one that is not "own".
  const auto made = std::find_if(docs.begin(), docs.end(), [](const auto& d) { return d.id() != "own"; });
  ASSERT_NE(made, docs.end());
  const FeeStructure created = FeeStructure::fromFirestore(made->id(), made->data());
  EXPECT_EQ(created.title, "Term 1");
  EXPECT_EQ(created.installments, 4);
  EXPECT_EQ(created.scope, FeeScope::classWise);
  EXPECT_EQ(created.studentId, std::nullopt);
  // Nobody set a due date, so this is the dialog's own: 30 days of 86,400 seconds after the start.
  EXPECT_EQ(created.dueDate, start() + std::chrono::seconds(2'592'000));
  EXPECT_TRUE(made->data().value("createdAt").toTimestamp().has_value());

  ASSERT_TRUE(tab->remove("own"));
  ASSERT_TRUE(spinUntil([tab] { return tab->shownIds().size() == 1; }));
}

TEST_F(FeesPageTest, OneReminderPressSendsOnceAndAStudentsFeeGoesToItsGuardians) {
  // The server holds its answer until the test lets it go, so the second press falls inside the run.
  bool released = false;
  // Both functions are answered and logged, so a reminder sent by the wrong way would show up in
  // calls by its name.
  for (const QString name : {"sendParentMessage", "sendDirectMessage"}) {
    cloudApp->functions().registerHandler(
        name, [this, name, &released](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
          // Logged before the wait, so the test can see that the run has reached the server while
          // it is still held there.
          calls << name;
          while (!released) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
          co_return cloud::Map{{"sent", 1}};
        });
  }
  FeeStructure own = structure("own", 8000, std::nullopt, "stu_7");
  own.dueDate = start() + 24h + 2h;  // tomorrow
  putStructure(own);
  FeesManagementPage* page = open();
  FeeReportsTab* reports = page->reportsTab();
  ASSERT_TRUE(spinUntil([reports] { return reports->reportArrived(); }));
  // One line for each debtor, as the student id, a bar and what is owed; without payments that is
  // the full 8000.
  EXPECT_EQ(reports->pendingLines(), (QStringList{"stu_7|₹8000"}));
  reports->reminderButton()->click();
  ASSERT_TRUE(spinUntil([this] { return calls.size() == 1; }));
  EXPECT_FALSE(reports->reminderButton()->isEnabled());
  reports->reminderButton()->click();
  // Called past the disabled button, so the method itself must refuse to start a second run.
  reports->sendReminders();
  released = true;
  ASSERT_TRUE(spinUntil([reports] { return !reports->reminderButton()->isLoading(); }));
  // Leaves time for a second call that should not come; only then does a single entry prove that
  // the extra presses were dropped.
  drainEvents(5);
  EXPECT_EQ(calls, QStringList{"sendDirectMessage"});
  // A later press sends again.
  reports->sendReminders();
  ASSERT_TRUE(spinUntil([this] { return calls.size() == 2; }));
  // The run is awaited before the test ends, because the handler reads the local flag by
  // reference.
  ASSERT_TRUE(spinUntil([reports] { return !reports->reminderButton()->isLoading(); }));
}

TEST_F(FeesPageTest, TheReportsTabFollowsTodaysPayments) {
  putStructure(structure("f1", 10000, std::nullopt, "s1"));
  FeesManagementPage* page = open();
  FeeReportsTab* reports = page->reportsTab();
  ASSERT_TRUE(spinUntil([reports] { return reports->reportArrived(); }));
  EXPECT_EQ(reports->collectionLine(), "₹0 · 0 payments");
  await(fees().recordPayment(payment("s1", 1000, 50)));
  // Yesterday's payment lowers what is owed but must stay out of today's line.
  FeePayment yesterday = payment("s1", 500);
  yesterday.paidAt = start().addDays(-1);
  await(fees().recordPayment(yesterday));
  // The late fee counts as paid here: 10000 - 1000 - 50 - 500 = 8450. Today's line has 1000 + 50 =
  // 1050 from one payment.
  ASSERT_TRUE(spinUntil([reports] { return reports->pendingLines() == QStringList{"s1|₹8450"}; }));
  EXPECT_EQ(reports->collectionLine(), "₹1050 · 1 payments");
}

// Signed out the desk shows the demo profile's nothing: no school, no dialog, no write; a change of
// user builds the tabs anew for the new user's school.
TEST_F(FeesPageTest, TheDeskFollowsTheSignedInUserAndWritesNothingSignedOut) {
  putStructure(structure("f1", 1000, "Class_8"));
  FeesManagementPage* page = open();
  EXPECT_EQ(page->schoolId(), "s1");
  ASSERT_TRUE(spinUntil([page] { return page->structureTab()->shownIds().size() == 1; }));
  await(container->read(authSessionProvider).signOut());
  ASSERT_TRUE(spinUntil([page] { return page->schoolId().isEmpty(); }));
  // The tabs are fetched again, since those from before the sign-out have been replaced and a kept
  // pointer would be stale.
  FeeStructureTab* tab = page->structureTab();
  EXPECT_TRUE(tab->shownIds().isEmpty());
  EXPECT_EQ(tab->_showAddStructure(), nullptr);
  FeeCollectTab* collect = page->collectTab();
  collect->nameField()->setText("Asha");
  // Called directly because the form is hidden; the method must refuse by itself when there is no
  // school.
  collect->_collectPayment();
  drainEvents(5);
  EXPECT_TRUE(storedPayments().isEmpty());
  EXPECT_FALSE(collect->showsForm());
}

}  // namespace
