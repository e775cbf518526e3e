// The accounts page: its tiles and the newest twenty entries, the entry dialog's working values and
// checks, edit and delete, and the exports (a balance sheet of what the tiles show, failures shown).
#include "accounts_fixture.h"

#include "features/accounts_finance/presentation/accounts_finance_page.h"
#include "kit/clock.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/common_secondary_button.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/select_box.h"

#include "support/open_dialogs.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>

namespace {

using namespace accounts_test;

// The entry date for tests in which the day plays no part.
const kit::LocalDateTime kPageApril5 = kit::LocalDateTime(2025, 4, 5, 9, 0);

// A share sheet that refuses everything.
struct AccountsRefusingShare : ReportShareTarget {
  // Returning false makes every export fail at its last step, after the file has been made.
  bool share(const QString&, const QString&) override { return false; }
};

class AccountsPageTest : public AccountsTest {
 protected:
  // Dialogs and window go first, since the page works on the container that the base fixture still
  // owns. Draining the events in between lets deferred deletions run while it exists.
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    AccountsTest::TearDown();
  }
  // Pass false to look at the page signed out, or when the test has signed in itself. The window
  // belongs to the fixture, so a page pointer is valid until TearDown or the next open.
  AccountsFinancePage* open(bool signedIn = true) {
    if (signedIn) signIn();
    auto* page = new AccountsFinancePage(*container);
    window = showInWindow(page, 1280, 720);
    drainEvents();
    return page;
  }
  QString snack() const { return snackText(window.get()); }
  QColor snackColour() const { return lumora::test::snackColour(window.get()); }
  static QLineEdit* field(AppDialog* d, const char* name) {
    return d->findChild<QLineEdit*>(QString::fromLatin1(name));
  }
  // A select box carries its field's name with "Box" added: accountsType is found as
  // accountsTypeBox.
  static SelectBox* box(AppDialog* d, const char* name) {
    return d->findChild<SelectBox*>(QString::fromLatin1(name) + QStringLiteral("Box"));
  }
  // Gives an empty text both when the line is missing and when it is hidden, so a leftover message
  // that is no longer shown does not count.
  static QString dialogError(AppDialog* d) {
    auto* line = d->findChild<AppText*>("accountsEntryError");
    return line && line->isVisibleTo(d) ? line->text() : QString();
  }
  // Reads the server's own documents, so a test sees what was really written and not what the page
  // believes.
  QList<cloud::Map> storedEntries() {
    QList<cloud::Map> all;
    const cloud::QuerySnapshot stored =
        await(cloudApp->serverFirestore().collection("schools/s1/account_entries").get());
    for (const cloud::DocumentSnapshot& doc : stored.docs()) all << doc.data();
    return all;
  }
  // The tiles fill in when the cloud answers, so this waits for the values instead of comparing
  // once. The order is income, expense, balance.
  static bool hasSummary(AccountsFinancePage* page, const QStringList& values) {
    return spinUntil([page, values] { return page->tileValues() == values; });
  }

  std::unique_ptr<QWidget> window;
};

TEST_F(AccountsPageTest, TheNewestTwentyAreListedWhileTheTilesCoverAll) {
  // Entry e00 is dated January 1 and each later one a day after, up to e24 on January 25. The
  // two-digit ids make their number match their age.
  for (int i = 0; i < 25; ++i) {
    AccountEntry entry =
        entryOf(i == 0 ? AccountEntryType::expense : AccountEntryType::income, 10,
                kit::LocalDateTime(2025, 1, 1).addDays(i), i == 0 ? "Books / पुस्तकें" : "Fees / शुल्क");
    if (i == 24) {
      entry.amount = 1234.56;
      entry.description = "April fees";
      entry.referenceNo = "R-7";
      entry.enteredBy = "Asha";
    }
    putEntry(QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0')), entry);
  }
  // Income is 23 × 10 + 1234.56 = 1464.56, shown as 1465, and the balance 1454.56 is shown as
  // 1455. Both include e00 to e04, which the list leaves out.
  AccountsFinancePage* page = open();
  // 23 of ₹10 and ₹1234.56 in, ₹10 out.
  ASSERT_TRUE(hasSummary(page, {"₹1465", "₹10", "₹1455"})) << page->tileValues().join(", ").toStdString();
  ASSERT_TRUE(spinUntil([page] { return page->shownEntryIds().size() == 20; }));
  EXPECT_EQ(page->shownEntryIds().front(), "e24");
  EXPECT_EQ(page->shownEntryIds().back(), "e05");
  // The title is the description, and the third line joins date, reference and author with dots.
  // The amount is rounded to whole rupees.
  EXPECT_EQ(page->entryTexts("e24"),
            (QStringList{"April fees", "Income / आय · Fees / शुल्क", "25/1/2025 · Ref: R-7 · Asha", "₹1235"}));
  // Without a description the category serves as title, and an empty reference or author leaves no
  // separator behind.
  EXPECT_EQ(page->entryTexts("e23"),
            (QStringList{"Fees / शुल्क", "Income / आय · Fees / शुल्क", "24/1/2025", "₹10"}));
  // The oldest five are not listed, and cannot be edited from here.
  EXPECT_FALSE(page->edit("e00"));
}

// 100.10 + 0.05 + 0.35 added as reals is 100.49999999999999 in most orders, which shows as ₹100.
TEST_F(AccountsPageTest, SmallIncomesShowTheirSumRoundedOnce) {
  // In paise the sum is 10010 + 5 + 35 = 10050, which is ₹100.50 and rounds up to ₹101. Rounding
  // each entry first would give 100 + 0 + 0 = ₹100.
  putEntry("a", entryOf(AccountEntryType::income, 100.10, kPageApril5));
  putEntry("b", entryOf(AccountEntryType::income, 0.05, kPageApril5));
  putEntry("c", entryOf(AccountEntryType::income, 0.35, kPageApril5));
  AccountsFinancePage* page = open();
  EXPECT_TRUE(hasSummary(page, {"₹101", "₹0", "₹101"})) << page->tileValues().join(", ").toStdString();
  // An exact comparison on purpose: 100.5 has an exact binary form, so a sum off by its last bit
  // fails.
  EXPECT_EQ(page->summary().income, 100.5);
}

TEST_F(AccountsPageTest, AnEmptyBookShowsZerosAndNoEntries) {
  AccountsFinancePage* page = open();
  // Waits for the message and not for the tiles, because the tiles also show zeros before any
  // answer has come.
  ASSERT_TRUE(spinUntil([page] { return page->findChild<QWidget*>("accountsNoEntries") != nullptr; }));
  EXPECT_EQ(page->tileValues(), (QStringList{"₹0", "₹0", "₹0"}));
  EXPECT_EQ(page->findChild<PageMessage*>("accountsNoEntries")->text(), "अभी कोई प्रविष्टि नहीं");
  EXPECT_TRUE(page->shownEntryIds().isEmpty());
}

TEST_F(AccountsPageTest, ANewEntryIsCheckedThenSavedWithItsWorkingValues) {
  AccountsFinancePage* page = open();
  ASSERT_TRUE(page->addButton());
  page->addButton()->click();
  AppDialog* d = openDialog("accountsEntry");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->titleText()->text(), "नई प्रविष्टि");
  EXPECT_EQ(box(d, "accountsType")->value(), "income");
  // The type has a default but the category has none, so the user has to choose one before saving.
  EXPECT_EQ(box(d, "accountsCategory")->value(), std::nullopt);
  EXPECT_EQ(box(d, "accountsCategory")->values(),
            AccountsFinancePage::categoriesOf(AccountEntryType::income));

  // Nothing chosen, nothing typed: the dialog says what is missing and stays.
  d->button(1)->click();
  drainEvents();
  EXPECT_EQ(dialogError(d), "श्रेणी चुनें + राशि भरें");
  ASSERT_TRUE(box(d, "accountsCategory")->choose("Fees / शुल्क"));
  // Spaces alone count as no amount, so the same message stays although a category is now chosen.
  field(d, "accountsAmount")->setText("   ");
  d->button(1)->click();
  drainEvents();
  EXPECT_EQ(dialogError(d), "श्रेणी चुनें + राशि भरें");

  // Expense, a category of its own, then back to income: the category is gone again.
  ASSERT_TRUE(box(d, "accountsType")->choose("expense"));
  EXPECT_EQ(box(d, "accountsCategory")->values().size(), 9);
  ASSERT_TRUE(box(d, "accountsCategory")->choose("Salary / वेतन"));
  // The salary category belongs to the expense list; keeping it across the switch would save an
  // income under an expense category.
  ASSERT_TRUE(box(d, "accountsType")->choose("income"));
  EXPECT_EQ(box(d, "accountsCategory")->value(), std::nullopt);
  // The amount is now filled in, so the missing category alone must be enough to stop the save.
  field(d, "accountsAmount")->setText("500");
  d->button(1)->click();
  drainEvents();
  EXPECT_EQ(dialogError(d), "श्रेणी चुनें + राशि भरें");
  // Three presses of the save button have been refused by now, and none of them may have reached
  // the server.
  EXPECT_TRUE(storedEntries().isEmpty());

  // An amount that is no number saves 0.
  ASSERT_TRUE(box(d, "accountsCategory")->choose("Donation / दान"));
  // The dialog's check asks just for some text, so words pass it and typedAmount turns them into
  // 0.
  field(d, "accountsAmount")->setText("five hundred");
  field(d, "accountsDescription")->setText("  Gift from alumni  ");
  // A reference of spaces is saved as no reference, while the description above loses its outer
  // spaces and keeps the rest.
  field(d, "accountsReference")->setText("  ");
  d->button(1)->click();
  // Saving is asynchronous, and the dialog closes once it has succeeded.
  ASSERT_TRUE(spinUntil([] { return openDialog("accountsEntry") == nullptr; }));
  EXPECT_EQ(snack(), "प्रविष्टि सेव ✓");
  EXPECT_EQ(snackColour(), AppColors::color(AppColors::success));
  const QList<cloud::Map> stored = storedEntries();
  ASSERT_EQ(stored.size(), 1);
  EXPECT_EQ(stored[0].value("type"), cloud::Value("income"));
  EXPECT_EQ(stored[0].value("category"), cloud::Value("Donation / दान"));
  EXPECT_EQ(stored[0].value("description"), cloud::Value("Gift from alumni"));
  EXPECT_EQ(stored[0].value("amount"), cloud::Value(0.0));
  EXPECT_EQ(stored[0].value("referenceNo"), cloud::Value());
  // The author comes from the signed-in user, not from a field of the dialog.
  EXPECT_EQ(stored[0].value("enteredBy"), cloud::Value("Ravi Kumar"));
  EXPECT_EQ(stored[0].value("schoolId"), cloud::Value("s1"));
  ASSERT_TRUE(spinUntil([page] { return page->shownEntryIds().size() == 1; }));
}

TEST_F(AccountsPageTest, TypedAmountsAreReadToThePaisa) {
  // Outer spaces, a sign and an exponent are accepted. 0.125 is 12.5 paise, and the half rounds up
  // to 13. A comma makes the text no number, and inf and nan give 0 although C++ number parsing
  // can accept them.
  const struct {
    const char* typed;
    double rupees;
  } cases[] = {{"1234.56", 1234.56}, {" 25000 ", 25000}, {"0.125", 0.13}, {"-50", -50}, {"1e3", 1000},
               {"abc", 0},           {"1,000", 0},       {"inf", 0},      {"nan", 0},   {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(AccountsFinancePage::typedAmount(c.typed), c.rupees) << c.typed;
}

TEST_F(AccountsPageTest, EditingShowsWholeRupeesAndKeepsAnUnlistedCategory) {
  AccountEntry entry =
      entryOf(AccountEntryType::expense, 1234.56, kit::LocalDateTime(2019, 6, 30), "Canteen stock");
  entry.referenceNo = "INV-9";
  entry.enteredBy = "Asha";
  putEntry("x1", entry);
  AccountsFinancePage* page = open();
  ASSERT_TRUE(spinUntil([page] { return page->shownEntryIds() == QStringList{"x1"}; }));
  ASSERT_TRUE(page->edit("x1"));
  AppDialog* d = openDialog("accountsEntry");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->titleText()->text(), "प्रविष्टि संपादित करें");
  // The field is filled with the rounded amount, 1235 for 1234.56. Saving reads the field again,
  // so the stored amount becomes 1235 even when the user has not touched it.
  EXPECT_EQ(field(d, "accountsAmount")->text(), "1235");
  EXPECT_EQ(field(d, "accountsReference")->text(), "INV-9");
  EXPECT_EQ(box(d, "accountsType")->value(), "expense");
  // The stored category is not in the list, so the box shows no choice. The entry's own category
  // still counts as chosen, and the save below goes through and keeps it.
  EXPECT_EQ(box(d, "accountsCategory")->value(), std::nullopt);

  // A date before the picker's years opens it at its first day; cancelling keeps the stored date.
  auto* date = d->findChild<AppTextButton*>("accountsDate");
  ASSERT_TRUE(date);
  EXPECT_EQ(date->label(), "तिथि: 30/6/2019");
  date->click();
  drainEvents();
  AppDialog* picker = nullptr;
  // The entry dialog is still open and is an AppDialog too, so the picker is recognised by having
  // a calendar.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* p = qobject_cast<AppDialog*>(w); p && p->isVisible() && DatePickerDialog::calendarOf(p))
      picker = p;
  }
  ASSERT_TRUE(picker);
  // June 30, 2019 lies before the first selectable day, so the calendar starts at January 1, 2020.
  // Had the cancelled picker handed that day back, the date check after saving would fail.
  EXPECT_EQ(DatePickerDialog::calendarOf(picker)->selectedDate(), QDate(2020, 1, 1));
  picker->reject();
  drainEvents();

  d->button(1)->click();
  ASSERT_TRUE(spinUntil([] { return openDialog("accountsEntry") == nullptr; }));
  const cloud::Map stored = storedEntry("x1");
  EXPECT_EQ(stored.value("amount"), cloud::Value(1235.0));
  EXPECT_EQ(stored.value("category"), cloud::Value("Canteen stock"));
  EXPECT_EQ(stored.value("type"), cloud::Value("expense"));
  EXPECT_EQ(stored.value("referenceNo"), cloud::Value("INV-9"));
  // Saving an edit replaces the earlier author with the user who is signed in.
  EXPECT_EQ(stored.value("enteredBy"), cloud::Value("Ravi Kumar"));
  EXPECT_EQ(AccountEntry::fromFirestore("x1", stored).entryDate, kit::LocalDateTime(2019, 6, 30));
  // The book holds a single expense, so the balance is 0 - 1235, with the minus sign after the
  // rupee sign.
  EXPECT_TRUE(hasSummary(page, {"₹0", "₹1235", "₹-1235"})) << page->tileValues().join(", ").toStdString();
}

TEST_F(AccountsPageTest, AFailedSaveKeepsTheDialogAndSaysWhy) {
  AccountsFinancePage* page = open();
  page->addButton()->click();
  AppDialog* d = openDialog("accountsEntry");
  ASSERT_TRUE(d);
  ASSERT_TRUE(box(d, "accountsCategory")->choose("Fees / शुल्क"));
  field(d, "accountsAmount")->setText("100");
  // Armed after the page has loaded and the form is filled, because it fails just the next call,
  // which has to be the save.
  cloudApp->faults().failNext("unavailable", 1, "The cloud is away");
  d->button(1)->click();
  ASSERT_TRUE(spinUntil([d] { return dialogError(d).contains("The cloud is away"); }))
      << dialogError(d).toStdString();
  // The very same dialog must still be open, with its input, so the user can try again without
  // retyping.
  EXPECT_EQ(openDialog("accountsEntry"), d);
  EXPECT_EQ(field(d, "accountsAmount")->text(), "100");
  // This read goes through because the single fault was used up by the save.
  EXPECT_TRUE(storedEntries().isEmpty());
}

TEST_F(AccountsPageTest, DeleteRemovesAtOnceAndAFailureIsShownInRed) {
  putEntry("a", entryOf(AccountEntryType::income, 300, kPageApril5));
  putEntry("b", entryOf(AccountEntryType::expense, 100, kPageApril5, "Books / पुस्तकें"));
  AccountsFinancePage* page = open();
  ASSERT_TRUE(hasSummary(page, {"₹300", "₹100", "₹200"}));
  // True says that the removal was started. The list changes later, when the cloud has answered,
  // hence the wait.
  ASSERT_TRUE(page->remove("b"));
  ASSERT_TRUE(spinUntil([page] { return page->shownEntryIds() == QStringList{"a"}; }));
  EXPECT_TRUE(hasSummary(page, {"₹300", "₹0", "₹300"})) << page->tileValues().join(", ").toStdString();

  cloudApp->faults().failNext("unavailable", 1, "No connection");
  ASSERT_TRUE(page->remove("a"));
  ASSERT_TRUE(spinUntil([this] { return snack().contains("No connection"); })) << snack().toStdString();
  EXPECT_EQ(snackColour(), AppColors::color(AppColors::danger));
  // The entry is still listed after the failed removal, so the page matches what the server holds.
  EXPECT_EQ(page->shownEntryIds(), QStringList{"a"});
}

TEST_F(AccountsPageTest, TheBalanceSheetBeforeTheSummaryArrivesPrintsZeros) {
  // Signing in and storing the entry come before the clock is frozen and the delay is set; calls
  // made later would hang until the clock moves.
  signIn();
  putEntry("a", entryOf(AccountEntryType::income, 1000, kPageApril5));
  kit::ScopedFakeClock clock;
  // Every cloud call waits for a clock that stands still: the summary is still on its way.
  cloudApp->faults().setDelay(std::chrono::milliseconds(30));
  // Passes false because the sign-in was already done above.
  AccountsFinancePage* page = open(false);
  EXPECT_EQ(page->tileValues(), (QStringList{"₹0", "₹0", "₹0"}));
  page->balanceSheetButton()->click();
  ASSERT_TRUE(spinUntil([this] { return !sharedPath("Balance Sheet").isEmpty(); }));
  // The sheet is printed from what the tiles show at this moment, so its five amounts are all zero
  // although the server holds ₹1000.
  EXPECT_EQ(AccountsPdf(sharedPath("Balance Sheet")).text().count("₹0.00"), 5);

  // Calls already waiting keep their 30 ms and need the fake clock to move. Each pass of the loop
  // adds 10 ms, so three passes release them, and later calls wait no more.
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));
  ASSERT_TRUE(spinUntil([&clock, page] {
    clock.clock.advance(std::chrono::milliseconds(10));
    return page->tileValues() == QStringList{"₹1000", "₹0", "₹1000"};
  }));
  page->balanceSheetButton()->click();
  // Waits for the number of shares, because the first sheet already gives sharedPath an answer.
  ASSERT_TRUE(spinUntil([this] { return share->shared.size() == 2; }));
  EXPECT_TRUE(AccountsPdf(sharedPath("Balance Sheet")).text().contains("Balance: ₹1000.00"));
}

TEST_F(AccountsPageTest, ExportFailuresAreShownInRed) {
  putEntry("a", entryOf(AccountEntryType::income, 10, kPageApril5));
  AccountsFinancePage* page = open();
  // Replaces the target for the whole export service, so both buttons below meet the refusal.
  ErpExportService::setShareTarget(std::make_shared<AccountsRefusingShare>());
  const struct {
    CommonSecondaryButton* button;
    const char* file;
  } exports[] = {{page->cashBookButton(), "cash_book_s1.xlsx"},
                 {page->balanceSheetButton(), "balance_sheet_s1.pdf"}};
  for (const auto& e : exports) {
    e.button->click();
    // The file name is part of the condition because the message of the first failure may still be
    // on show when the second export starts.
    ASSERT_TRUE(spinUntil([this, &e] {
      return snack().startsWith("Could not share") && snack().contains(e.file);
    })) << snack().toStdString();
    EXPECT_EQ(snackColour(), AppColors::color(AppColors::danger));
  }
}

TEST_F(AccountsPageTest, NothingIsWrittenWhileNobodyIsSignedIn) {
  // Written by the fixture and not through the page, so there is an entry that edit and remove
  // could act on.
  putEntry("a", entryOf(AccountEntryType::income, 10, kPageApril5));
  AccountsFinancePage* page = open(false);
  EXPECT_EQ(page->addButton(), nullptr);
  // The hidden button is not the only guard: opening the dialog by a direct call gives null as
  // well.
  EXPECT_EQ(page->openEntryDialog(std::nullopt), nullptr);
  drainEvents();
  EXPECT_FALSE(page->remove("a"));
  EXPECT_FALSE(page->edit("a"));
  // The entry stored at the start is still the only one, so neither call wrote or deleted
  // anything.
  EXPECT_EQ(storedCount(), 1);
}

}  // namespace
