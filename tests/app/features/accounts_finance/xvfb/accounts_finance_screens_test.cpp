// Pictures of the accounts screen (an empty book, a book of entries of every type, the entry dialog new
// and on an entry, and its refusal line) in both languages at 1280x720 and on the smart board's
// 1920x1080, for a person to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut
// text too.
#include "../accounts_fixture.h"

#include "features/accounts_finance/presentation/accounts_finance_page.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/select_box.h"

#include "support/open_dialogs.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

namespace {

using namespace accounts_test;

// Adds a real window around the accounts page to the cash-book fixture. Each picture is taken from
// a freshly opened page, while the stored entries last for the whole test.
class AccountsScreens : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    // The base class is set up before this check because gtest calls TearDown after a skipped
    // SetUp too. The skip returns at once, so neither the sign-in nor the test body runs.
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    signIn();
  }
  void TearDown() override {
    // Dialogs go first, then the window with its page, and the base class last, since the page was
    // built on the container that the base fixture provides.
    deleteOpenDialogs();
    shown.close();
    AccountsTest::TearDown();
  }

  AccountsFinancePage* openPage(QSize size) {
    // The cast gives null when the route shows some other widget, so callers check the page before
    // using it.
    return qobject_cast<AccountsFinancePage*>(shown.open(
        "/accounts", [this](const kit::RouterState&) { return new AccountsFinancePage(*container); }, size));
  }
  void picture(QWidget& widget, const QString& name, const ScreenShot& shot) {
    takeScreenShot(widget, "accounts_finance/" + name, shot);
  }

  RoutedWindow shown;
};

TEST_F(AccountsScreens, EmptyBookEntriesAndTheEntryDialog) {
  // The empty book has to be pictured in every size and language before the first entry is put.
  forEachScreenShot([&](const ScreenShot& shot) {
    AccountsFinancePage* page = openPage(shot.windowSize());
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([page] { return page->findChild<QWidget*>("accountsNoEntries") != nullptr; }));
    picture(*shown.window(), "empty", shot);
  });

  AccountEntry fees = entryOf(AccountEntryType::income, 48500, kit::LocalDateTime(2025, 4, 30), "Fees / शुल्क",
                              "April fees collected");
  fees.referenceNo = "RCP-20250430";
  fees.enteredBy = "Asha Verma";
  putEntry("e1", fees);
  putEntry("e2", entryOf(AccountEntryType::expense, 12750.5, kit::LocalDateTime(2025, 5, 2),
                         "Electricity / बिजली", "बिजली बिल अप्रैल"));
  putEntry("e3", entryOf(AccountEntryType::donation, 5000, kit::LocalDateTime(2025, 5, 3), "Donation / दान"));
  putEntry("e4",
           entryOf(AccountEntryType::csrFund, 150000, kit::LocalDateTime(2025, 5, 4),
                   "Government Grant / सरकारी अनुदान", "Smart classroom grant from a company's CSR fund"));
  forEachScreenShot([&](const ScreenShot& shot) {
    AccountsFinancePage* page = openPage(shot.windowSize());
    ASSERT_TRUE(page);
    // The list and the totals are waited for separately, so the picture shows neither half filled.
    // ₹48500 is the one income entry, e1.
    ASSERT_TRUE(spinUntil([page] { return page->shownEntryIds().size() == 4; }));
    ASSERT_TRUE(spinUntil([page] { return page->tileValues().front() == "₹48500"; }));
    picture(*shown.window(), "entries", shot);

    page->addButton()->click();
    AppDialog* dialog = openDialog("accountsEntry");
    ASSERT_TRUE(dialog);
    picture(*dialog, "new_entry", shot);
    // The dialog is still empty, so this press is refused and the dialog stays open for the next
    // picture. Nothing is stored, and the next round can again wait for exactly four entries.
    dialog->button(1)->click();
    drainEvents(5);
    picture(*dialog, "new_entry_refused", shot);
    dialog->button(0)->click();
    drainEvents();

    ASSERT_TRUE(page->edit("e2"));
    dialog = openDialog("accountsEntry");
    ASSERT_TRUE(dialog);
    picture(*dialog, "edit_entry", shot);
    dialog->button(0)->click();
    drainEvents();
  });
}

}  // namespace
