// The campus office screens: the canteen counter and a parent's read-only view of it, CSR projects, the
// alert board, backups (the embedded server's backup and what its answers mean), the audit trail and the
// campus hub.
#include "campus_pages_fixture.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/audit/audit_log_service.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/campus_management/presentation/audit_trail_page.h"
#include "features/campus_management/presentation/campus_hub_page.h"
#include "features/campus_management/presentation/canteen_management_page.h"
#include "features/campus_management/presentation/csr_campus_page.h"
#include "features/campus_management/presentation/disaster_recovery_page.h"
#include "features/campus_management/presentation/smart_alerts_page.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/progress_line.h"
#include "shared/widgets/text_field.h"

#include "cloud/functions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

using namespace campus_test;

// Plays a user at the campus screens and checks both what a page shows and what the cloud has
// stored. Tests usually write documents straight into the server's store with put, sign in, open a
// route and act through the page's own methods. Writes and live lists arrive through the event
// loop, so results are polled with spinUntil before they are compared. Tests that go through
// several roles sign out between them, and drop the window and router first where pages were
// opened. campusAt gives records a fixed base time plus minutes, so newest-first lists have a
// known order; a negative number is older than the base.
cloud::Timestamp campusAt(int minutes) {
  return cloud::Timestamp::fromMicros(1'772'000'000'000'000LL + minutes * 60'000'000LL);
}

class CampusOfficeTest : public CampusPagesTest {
 protected:
  // Gives null when the route ends on a page of another type, so callers assert the result before
  // using it.
  template <class Page>
  Page* openPage(const QString& location) {
    return qobject_cast<Page*>(open(location));
  }

  // Events are drained so the page has taken in the new text before the test's next call.
  void type(TextField* field, const QString& text) {
    field->setText(text);
    drainEvents();
  }
  // Polls because the wallet is read asynchronously; gives false if the exact line has not
  // appeared when the wait ends.
  bool balanceShows(CanteenManagementPage* page, const QString& text) {
    return spinUntil([&] { return page->balanceLine() == text; });
  }
  // The menu's order is not relied on, so dishes are found by price. The exact comparison suits
  // the whole-rupee prices used here; -1 means that no dish at that price is shown, for instance
  // because the menu has not arrived.
  int menuIndexOf(CanteenManagementPage* page, double price) {
    const QList<CanteenMenuItem>& menu = page->shownMenu();
    for (int i = 0; i < menu.size(); ++i)
      if (menu[i].price == price) return i;
    return -1;
  }
};

// --- canteen ---

TEST_F(CampusOfficeTest, TheCounterSeedsTheMenuAndTopsUpAndSellsFromTheTypedStudentsWallet) {
  signIn();
  auto* page = openPage<CanteenManagementPage>("/canteen");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->isCounter());
  EXPECT_EQ(page->studentField()->text(), "student_demo");
  EXPECT_EQ(page->topUpField()->text(), "100");
  // The store starts without a menu, so these four dishes are the ones the counter seeds itself.
  ASSERT_TRUE(spinUntil([&] { return page->shownMenu().size() == 4; }));
  QStringList prices;
  for (const CanteenMenuItem& item : page->shownMenu()) prices << CanteenManagementPage::rupees(item.price);
  // Sorting makes the check independent of menu order. It compares text, which agrees with the
  // amounts because the four prices have two digits each.
  std::sort(prices.begin(), prices.end());
  EXPECT_EQ(prices, (QStringList{"₹10", "₹15", "₹25", "₹40"}));

  // A student without a wallet document reads as a balance of zero, not as an error.
  type(page->studentField(), "stu_new");
  EXPECT_TRUE(balanceShows(page, "Wallet Balance: ₹0"));
  EXPECT_EQ(page->historyMessage(), "No purchases");
  // The top-up field still holds its initial 100, so one press takes the balance from 0 to 100.
  page->addBalance();
  EXPECT_TRUE(balanceShows(page, "Wallet Balance: ₹100"));

  // Tests the exact limit: a balance of 40 must buy the ₹40 dish and leave 40 - 40 = 0.
  type(page->studentField(), "stu_forty");
  type(page->topUpField(), "40");
  page->addBalance();
  ASSERT_TRUE(balanceShows(page, "Wallet Balance: ₹40"));
  const int forty = menuIndexOf(page, 40);
  ASSERT_GE(forty, 0);
  ASSERT_TRUE(page->buy(forty));
  EXPECT_TRUE(spinUntil([&] { return snack() == "Purchased!"; }));
  EXPECT_TRUE(balanceShows(page, "Wallet Balance: ₹0"));
  ASSERT_TRUE(spinUntil([&] { return page->shownPurchases().size() == 1; }));
  EXPECT_EQ(page->shownPurchases()[0].studentName, QString(CanteenManagementPage::kDemoStudentName));
  // The cart button is off while its sale is being written, and buy does nothing then, so the
  // second attempt waits until it is on again.
  ASSERT_TRUE(spinUntil([&] { return page->cartButton(forty) && page->cartButton(forty)->isEnabled(); }));
  // buy returns true because the attempt was started; that the wallet is too low is learnt
  // afterwards, from the message. The transaction count therefore stays at 1.
  ASSERT_TRUE(page->buy(forty));
  EXPECT_TRUE(spinUntil([&] { return snack() == "Insufficient balance"; }));
  EXPECT_EQ(countOf("schools/s1/canteen_transactions"), 1);
  // The other student's purchase is not in this one's history.
  type(page->studentField(), "stu_new");
  EXPECT_TRUE(spinUntil([&] { return page->historyMessage() == "No purchases"; }));
}

TEST_F(CampusOfficeTest, AHalfRupeeShortBalanceShowsRoundedUpButDoesNotBuyAHundredRupeeItem) {
  // A dish at exactly 100 gives the shown balance and the price the same figure, so just the
  // stored half rupee can decide the sale.
  put("schools/s1/canteen_menu/thali",
      {{"schoolId", "s1"}, {"name", "Thali"}, {"nameHi", "थाली"}, {"price", 100.0}});
  // The balance line rounds 99.5 to ₹100, while the sale goes by the stored value: 99.5 is less
  // than 100, so it is refused and no transaction is written.
  put("schools/s1/canteen_wallets/stu_half",
      {{"schoolId", "s1"}, {"studentId", "stu_half"}, {"balance", 99.5}});
  signIn();
  auto* page = openPage<CanteenManagementPage>("/canteen");
  ASSERT_NE(page, nullptr);
  type(page->studentField(), "stu_half");
  EXPECT_TRUE(balanceShows(page, "Wallet Balance: ₹100"));
  ASSERT_TRUE(spinUntil([&] { return menuIndexOf(page, 100) >= 0; }));
  ASSERT_TRUE(page->buy(menuIndexOf(page, 100)));
  EXPECT_TRUE(spinUntil([&] { return snack() == "Insufficient balance"; }));
  EXPECT_EQ(countOf("schools/s1/canteen_transactions"), 0);
}

TEST_F(CampusOfficeTest, ABadTopUpOrStudentIdWritesNothingAndNamesTheField) {
  // The messages are matched by the English field names, so the language is fixed first.
  AppLocale::setHindi(false);
  signIn();
  auto* page = openPage<CanteenManagementPage>("/canteen");
  ASSERT_NE(page, nullptr);
  struct Case {
    const char* student;
    const char* topUp;
    const char* named;
  };
  // Covers a top-up that is not a number, zero, negative or empty, and then a valid amount with a
  // bad student id. The id becomes part of a document path, where a slash would separate segments.
  for (const Case& c :
       {Case{"stu_a", "abc", "Top-up ₹"}, Case{"stu_a", "0", "Top-up ₹"}, Case{"stu_a", "-5", "Top-up ₹"},
        Case{"stu_a", "", "Top-up ₹"}, Case{"a/b", "100", "student id"}}) {
    SCOPED_TRACE(std::string(c.student) + " " + c.topUp);
    type(page->studentField(), c.student);
    type(page->topUpField(), c.topUp);
    page->addBalance();
    EXPECT_TRUE(spinUntil([&] { return snack().contains(c.named); })) << snack().toStdString();
    EXPECT_EQ(countOf("schools/s1/canteen_wallets"), 0);
    // The button must be on again before the next case, because a press while it is off is
    // ignored.
    ASSERT_TRUE(spinUntil([&] { return page->addBalanceButton()->isEnabled(); }));
  }

  // Without a student there is no wallet to work on: nothing can be topped up or sold.
  type(page->studentField(), "");
  // Waits for the menu, so that the disabled button below is due to the empty student id and not
  // to a menu that is still loading.
  ASSERT_TRUE(spinUntil([&] { return page->cartButton(0) != nullptr; }));
  EXPECT_FALSE(page->addBalanceButton()->isEnabled());
  EXPECT_FALSE(page->cartButton(0)->isEnabled());
  EXPECT_FALSE(page->buy(0));
  EXPECT_EQ(page->balanceLine(), "Wallet Balance: ₹0");
}

TEST_F(CampusOfficeTest, AddBalanceAndTheCartWaitForTheirWriteSoATapIsNotRepeated) {
  signIn();
  auto* page = openPage<CanteenManagementPage>("/canteen");
  ASSERT_NE(page, nullptr);
  // The menu is loaded before calls are slowed down, so that a cart button exists to press.
  ASSERT_TRUE(spinUntil([&] { return page->cartButton(0) != nullptr; }));
  // Holds calls back long enough to look at the buttons while the writes are still on their way.
  cloudApp->faults().setDelay(std::chrono::milliseconds(150));
  page->addBalance();
  EXPECT_FALSE(page->addBalanceButton()->isEnabled());
  page->addBalance();  // a second tap meanwhile adds nothing
  // The top-up and the sale lock separate buttons, so a sale may start while the top-up is
  // pending. The second buy of the same dish is the one that must return false.
  ASSERT_TRUE(page->buy(0));
  EXPECT_FALSE(page->cartButton(0)->isEnabled());
  EXPECT_FALSE(page->buy(0));
  ASSERT_TRUE(spinUntil([&] { return page->addBalanceButton()->isEnabled() && page->cartButton(0)->isEnabled(); }));
  cloudApp->faults().setDelay(std::chrono::milliseconds(0));
  // One top-up of 100 and at most one sale, whichever reached the wallet first.
  const int sales = countOf("schools/s1/canteen_transactions");
  EXPECT_LE(sales, 1);
  const double balance = await(campus.getWallet("s1", "student_demo")).balance;
  // With a first dish at ₹10, the wallet holds 90 if the top-up landed first and 100 if the sale
  // came first and was refused. A repeated top-up would show up as 100 too much.
  EXPECT_EQ(balance, 100 - sales * page->shownMenu()[0].price);
  // The page's last balance read was made while calls were held back: it lands before the cloud goes.
  EXPECT_TRUE(balanceShows(page, CanteenManagementPage::balanceText(balance)));
  // The condition is never true, so this just runs the event loop for the full wait and lets late
  // calls finish before teardown.
  spinUntil([] { return false; }, 400);
}

TEST_F(CampusOfficeTest, AParentSeesOnlyTheLinkedChildsWalletAndPurchasesAndNoCounter) {
  // The two children have different balances, so showing the wrong wallet would read ₹80 instead
  // of ₹55.
  put("schools/s1/canteen_wallets/kid1", {{"schoolId", "s1"}, {"studentId", "kid1"}, {"balance", 55.0}});
  put("schools/s1/canteen_wallets/kid2", {{"schoolId", "s1"}, {"studentId", "kid2"}, {"balance", 80.0}});
  const kit::LocalDateTime fifthMarch(2026, 3, 5, 9, 30);
  put("schools/s1/canteen_transactions/t1", CanteenTransaction{.schoolId = "s1",
                                                               .studentId = "kid1",
                                                               .itemName = "Samosa",
                                                               .amount = 10,
                                                               .purchasedAt = fifthMarch}
                                                .toFirestore());
  put("schools/s1/canteen_transactions/t2",
      CanteenTransaction{
          .schoolId = "s1", .studentId = "kid2", .itemName = "Thali", .amount = 40, .purchasedAt = fifthMarch}
          .toFirestore());
  // The linked id decides whose wallet is shown; the parent has no field to type another one into.
  signInWith("parent", "s1", {{"linkedStudentIds", cloud::Array{cloud::Value("kid1")}}});
  auto* page = openPage<CanteenManagementPage>("/canteen");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->isCounter());
  // For a viewer the counter's controls are not built at all, which is why these are null and not
  // merely disabled.
  EXPECT_EQ(page->addBalanceButton(), nullptr);
  EXPECT_EQ(page->studentField(), nullptr);
  EXPECT_EQ(page->studentId(), "kid1");
  EXPECT_TRUE(balanceShows(page, "Wallet Balance: ₹55"));
  ASSERT_TRUE(spinUntil([&] { return page->shownPurchases().size() == 1; }));
  EXPECT_EQ(page->shownPurchases()[0].itemName, "Samosa");
  // Day comes before month and neither is padded: 5 March gives 5/3.
  EXPECT_EQ(CanteenManagementPage::dayMonth(page->shownPurchases()[0].purchasedAt), "5/3");
  EXPECT_TRUE(page->shownMenu().isEmpty());
  EXPECT_EQ(countOf("schools/s1/canteen_menu"), 0);  // a viewer seeds nothing
}

TEST_F(CampusOfficeTest, AParentWithoutALinkedChildIsToldSo) {
  signInWith("parent", "s1");
  auto* page = openPage<CanteenManagementPage>("/canteen");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->noticeText().isEmpty());
  // Unlike the counter with an empty student field, which shows ₹0, this page has no balance line
  // at all.
  EXPECT_EQ(page->studentId(), "");
  EXPECT_EQ(page->balanceLine(), "");
}

// --- CSR projects ---

TEST_F(CampusOfficeTest, CsrProjectsStoreTheirDefaultsAndShowTheTrueAmountsOnACappedBar) {
  // This role signs in without a school; the projects are stored under an NGO, not under a school.
  signInWith("superAdmin", "");
  auto* page = openPage<CsrCampusPage>("/csr_campus");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(spinUntil([&] { return page->messageText() == "No CSR projects — add company allocations"; }));

  page->save();  // no company: nothing
  type(page->companyField(), "Tata Steel");
  type(page->contactField(), "R. Iyer");
  // The grouping commas keep this text from being read as an amount. The project is stored with 0,
  // and the field keeps what was typed.
  type(page->amountField(), "5,00,000");
  page->save();
  ASSERT_TRUE(spinUntil([&] { return page->shownProjects().size() == 1; }));
  EXPECT_EQ(countOf("ngos/ngo_001/csr_projects"), 1);
  const CsrProject& saved = page->shownProjects()[0];
  // The project name was left blank, so the default name is stored.
  EXPECT_EQ(saved.projectName, "General CSR");
  EXPECT_EQ(saved.allocatedAmount, 0);
  // With nothing allocated the bar stays at 0 rather than dividing by zero.
  EXPECT_EQ(page->bar(0)->fraction(), 0);
  EXPECT_TRUE(page->companyField()->text().isEmpty());
  EXPECT_TRUE(page->projectField()->text().isEmpty());
  EXPECT_EQ(page->amountField()->text(), "5,00,000");

  // 600000.9 of 500000.7 is about 1.2, so the bar is capped at 1.0 while the text keeps the real
  // overspend. The text drops fractions: rounding would have given ₹600001 and ₹500001.
  put("ngos/ngo_001/csr_projects/over", CsrProject{.companyName = "Infosys",
                                                   .projectName = "Labs",
                                                   .allocatedAmount = 500000.7,
                                                   .utilizedAmount = 600000.9}
                                            .toFirestore());
  ASSERT_TRUE(spinUntil([&] { return page->shownProjects().size() == 2; }));
  // Finds the overspent project by company, so the order of the list does not matter.
  for (int i = 0; i < 2; ++i) {
    if (page->shownProjects()[i].companyName != "Infosys") continue;
    EXPECT_EQ(page->bar(i)->fraction(), 1.0);
    EXPECT_EQ(CsrCampusPage::utilizationText(page->shownProjects()[i]), "₹600000 / ₹500000 utilized");
  }
}

// --- smart alerts ---

TEST_F(CampusOfficeTest, TheAlertBoardRaisesTestAlertsResolvesThemAndListsTheNewestFifty) {
  signIn();
  auto* page = openPage<SmartAlertsPage>("/smart_alerts");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(spinUntil([&] { return page->messageText() == "No alerts — system monitoring active"; }));
  // Two presses must give two alerts; the second is not treated as a repeat of the first.
  page->raiseTestAlert();
  page->raiseTestAlert();
  ASSERT_TRUE(spinUntil([&] { return page->shownAlerts().size() == 2; }));
  for (const CampusAlert& alert : page->shownAlerts()) {
    EXPECT_FALSE(alert.isResolved);
    EXPECT_TRUE(SmartAlertsPage::detailText(alert).endsWith("\nChannels: push, whatsapp, sms, email"));
  }
  ASSERT_TRUE(page->resolve(0));
  // A resolved alert stays on the board, so the size is still 2. Either row is accepted, because a
  // new delivery may order the two differently.
  EXPECT_TRUE(spinUntil([&] {
    return page->shownAlerts().size() == 2 &&
           (page->shownAlerts()[0].isResolved || page->shownAlerts()[1].isResolved);
  }));

  // Stored with a type the app does not know, and without channels: such a document must not break
  // the live list.
  put("schools/s1/campus_alerts/bare", {{"schoolId", "s1"},
                                        {"type", "meteorStrike"},
                                        {"title", "Odd"},
                                        {"message", "m"},
                                        {"createdAt", campusAt(0)}});
  // The same gaps checked on the parsed alert: missing channels fall back to push, and the unknown
  // type gets the security icon.
  const CampusAlert bare = CampusAlert::fromFirestore("bare", {{"type", "meteorStrike"}, {"message", "m"}});
  EXPECT_EQ(SmartAlertsPage::detailText(bare), "m\nChannels: push");
  EXPECT_EQ(SmartAlertsPage::iconOf(bare.type), AppIcons::security);

  // A1 is the newest of the sixty and A60 the oldest. Three newer alerts leave 50 - 3 = 47 places,
  // so A47 is the last one listed. Writing the newest first also means that a delivery reaching 50
  // rows already holds A1 to A47.
  for (int i = 1; i <= 60; ++i) {
    put(QString("schools/s1/campus_alerts/a%1").arg(i),
        {{"schoolId", "s1"}, {"title", QString("A%1").arg(i)}, {"createdAt", campusAt(-i)}});
  }
  ASSERT_TRUE(spinUntil([&] { return page->shownAlerts().size() == 50; }));
  QStringList titles;
  for (const CampusAlert& alert : page->shownAlerts()) titles << alert.title;
  EXPECT_TRUE(titles.contains("A47"));
  EXPECT_FALSE(titles.contains("A48"));  // the two test alerts and "Odd" are newer
}

// --- backups ---

TEST_F(CampusOfficeTest, BackupAnswersAreToldTruthfully) {
  struct Case {
    std::optional<QVariantMap> answer;
    const char* shown;
  };
  // No answer and an answer without success read the same. The demo mark changes the wording of a
  // success but never turns a failure into one, as the second case shows.
  const Case cases[] = {
      {std::nullopt, "Backup could not be started (check connection)"},
      {QVariantMap{{"success", false}, {"demo", true}}, "Backup could not be started (check connection)"},
      {QVariantMap{{"success", true}, {"demo", true}}, "Backup queued (demo)"},
      {QVariantMap{{"success", true}}, "Backup triggered"},
  };
  AppLocale::setHindi(false);
  for (const Case& c : cases) EXPECT_EQ(DisasterRecoveryPage::backupOutcome(c.answer).text(), c.shown);
  AppLocale::setHindi(true);
  EXPECT_EQ(DisasterRecoveryPage::backupOutcome(std::nullopt).text(), "बैकअप शुरू नहीं हुआ (कनेक्शन जाँचें)");
}

TEST_F(CampusOfficeTest, TheEmbeddedServerBacksTheSchoolUpIntoASnapshotAndRecordsIt) {
  put("schools/s1/students/st1", {{"name", "Kiran"}});
  put("schools/s1/canteen_menu/m1", {{"schoolId", "s1"}, {"name", "Tea"}, {"price", 5.0}});
  // Belongs to another school, so that the snapshot can be checked for leaving it out.
  put("schools/s2/students/st9", {{"name", "Other"}});
  signInWith("superAdmin", "");
  // A super admin signs in without a school, so the one to back up has to be chosen.
  chooseSchool("s1");
  auto* page = openPage<DisasterRecoveryPage>("/disaster_recovery");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(
      spinUntil([&] { return page->messageText() == "No backups yet — daily backup runs at 2 AM IST"; }));

  AppLocale::setHindi(false);
  // The offline attempt must end in a message and leave no record, so that the run after it is the
  // first in the history.
  cloudApp->faults().setOffline(true);
  page->backUp();
  EXPECT_TRUE(spinUntil([&] { return snack() == "Backup could not be started (check connection)"; }));
  cloudApp->faults().setOffline(false);
  EXPECT_EQ(countOf("school_backups"), 0);

  page->backUp();
  EXPECT_TRUE(spinUntil([&] { return snack() == "Backup triggered"; }));
  ASSERT_TRUE(spinUntil([&] { return page->shownRecords().size() == 1; }));
  const BackupRecord& run = page->shownRecords()[0];
  EXPECT_EQ(DisasterRecoveryPage::titleOf(run), "FULL — completed");
  EXPECT_EQ(run.recordCount, 3);  // the school's document, its student and its dish
  EXPECT_TRUE(DisasterRecoveryPage::subtitleOf(run).endsWith(" · 3 records"));
  EXPECT_TRUE(page->showsRestorable(0));

  // One run writes one file into the school's own folder. Its text is searched for document paths,
  // to prove that the student is in it and that nothing from s2 is.
  const QStringList snapshots = QDir(cloudApp->dataFolder() + "/school_backups/s1").entryList(QDir::Files);
  ASSERT_EQ(snapshots.size(), 1);
  QFile file(cloudApp->dataFolder() + "/school_backups/s1/" + snapshots[0]);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  EXPECT_TRUE(text.contains("schools/s1/students/st1"));
  EXPECT_TRUE(text.contains("Kiran"));
  EXPECT_FALSE(text.contains("schools/s2"));

  // This shows a message and starts no backup run: the number of records stays at 1.
  page->restore();
  EXPECT_EQ(snack(), "Restore initiated — admin confirmation required");
  EXPECT_EQ(countOf("school_backups"), 1);
}

TEST_F(CampusOfficeTest, TheBackupIsRefusedToThoseWhoMayNotOpenThePageOrReachTheSchool) {
  // Ties the school to NGO n1, which is what separates the two NGO administrators below.
  await(db().doc("schools/s1").set({{"name", "Alpha"}, {"ngoId", "n1"}}));
  struct Case {
    const char* role;
    const char* school;
    const char* ngo;
    bool allowed;
  };
  // A principal is refused even at their own school, and an NGO administrator is refused for a
  // school of another NGO.
  for (const Case& c : {Case{"principal", "s1", "", false}, Case{"ngoAdmin", "", "n2", false},
                        Case{"ngoAdmin", "", "n1", true}}) {
    SCOPED_TRACE(std::string(c.role) + " " + c.ngo);
    await(read(authSessionProvider).signOut());
    cloud::Map extra;
    // For the principal the field is left out altogether rather than stored empty.
    if (*c.ngo) extra.insert("ngoId", QString(c.ngo));
    signInWith(c.role, c.school, extra);
    // Counted afresh for each case, so the check is on the change this call makes and not on a
    // total.
    const int before = countOf("school_backups");
    bool refused = false;
    try {
      // Calls the server function directly, without the page, so the server's own check is what
      // refuses.
      await(cloudApp->functions().call("triggerSchoolBackup", cloud::Map{{"schoolId", "s1"}}));
    } catch (const cloud::CloudException& e) {
      // Another error code does not count as a refusal. In the allowed case it would leave refused
      // false, and the record count below would then fail.
      refused = e.code() == "permission-denied";
    }
    EXPECT_EQ(refused, !c.allowed);
    EXPECT_EQ(countOf("school_backups"), before + (c.allowed ? 1 : 0));
  }
}

TEST_F(CampusOfficeTest, TheHistoryListsTheSchoolsNewestTwentyWithTheirOwnMarks) {
  // Without type, status or canRestore the record reads as an incremental, completed and
  // restorable backup.
  put("school_backups/bare", {{"schoolId", "s1"}, {"completedAt", campusAt(100)}});
  put("school_backups/sealed", {{"schoolId", "s1"},
                                {"type", "full"},
                                {"status", "failed"},
                                {"canRestore", false},
                                {"completedAt", campusAt(99)}});
  // The school has 25 records. The newest twenty are the ones at minutes 100 and 99, then 22 down
  // to 5, so the last row is the one at minute 5.
  for (int i = 0; i < 23; ++i)
    put(QString("school_backups/r%1").arg(i), {{"schoolId", "s1"}, {"completedAt", campusAt(i)}});
  // The newest record of all belongs to another school; if the list were not limited by school, it
  // would take the first row.
  put("school_backups/other", {{"schoolId", "s2"}, {"type", "full"}, {"completedAt", campusAt(200)}});
  signInWith("superAdmin", "");
  chooseSchool("s1");
  auto* page = openPage<DisasterRecoveryPage>("/disaster_recovery");
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(spinUntil([&] { return page->shownRecords().size() == 20; }));
  EXPECT_EQ(DisasterRecoveryPage::titleOf(page->shownRecords()[0]), "INCREMENTAL — completed");
  EXPECT_TRUE(page->showsRestorable(0));
  EXPECT_EQ(DisasterRecoveryPage::titleOf(page->shownRecords()[1]), "FULL — failed");
  EXPECT_FALSE(page->showsRestorable(1));
  EXPECT_EQ(page->shownRecords()[19].completedAt,
            kit::LocalDateTime::fromMicrosSinceEpoch(campusAt(5).micros));
}

TEST_F(CampusOfficeTest, AnNgoAdministratorReadsTheBackupsOfItsOwnSchoolsOnly) {
  await(db().doc("schools/s1").set({{"name", "Alpha"}, {"ngoId", "n1"}}));
  await(db().doc("schools/s2").set({{"name", "Beta"}, {"ngoId", "n2"}}));
  put("school_backups/a", {{"schoolId", "s1"}, {"completedAt", campusAt(1)}});
  put("school_backups/b", {{"schoolId", "s2"}, {"completedAt", campusAt(2)}});
  signInWith("ngoAdmin", "", {{"ngoId", "n1"}});
  EXPECT_EQ(first(campus.watchBackups("s1")).items.size(), 1);
  // The other NGO's school still gives a delivery, which first waits for, but one without items.
  const CampusFeed<BackupRecord> other = first(campus.watchBackups("s2"));
  EXPECT_TRUE(other.items.isEmpty());
}

// --- audit trail ---

TEST_F(CampusOfficeTest, AuditRowsSayWhatIsMissing) {
  // Without a time, the place after the dot stays empty, while a missing device and address are
  // put into words.
  const ExtendedAuditEntry bare{.actorName = "Asha", .action = "school_deleted", .entityType = "school"};
  EXPECT_EQ(AuditTrailPage::titleOf(bare), "school_deleted — school");
  EXPECT_EQ(AuditTrailPage::subtitleOf(bare), "Asha · \nDevice: unknown · IP: N/A");
  ExtendedAuditEntry full = bare;
  full.deviceInfo = "Board 3";
  full.ipAddress = "10.0.0.7";
  // The time is shown down to the milliseconds, with a space between date and time.
  full.createdAt = QDateTime(QDate(2026, 3, 1), QTime(2, 0, 4, 512));
  EXPECT_EQ(AuditTrailPage::subtitleOf(full),
            "Asha · 2026-03-01 02:00:04.512\nDevice: Board 3 · IP: 10.0.0.7");
}

TEST_F(CampusOfficeTest, AuditTrailStandsAloneAtItsRouteAndInsideTheConsoleWithoutItsOwnBar) {
  // This entry names no school: the super admin sees it, but the principal of s1 does not. The
  // three are added oldest first, while the page must list them newest first.
  await(db().collection("audit_logs")
            .add({{"actorName", "Old"}, {"action", "old"}, {"createdAt", campusAt(0)}}));
  await(
      db().collection("audit_logs")
          .add(
              {{"actorName", "Meena"}, {"action", "in_s1"}, {"schoolId", "s1"}, {"createdAt", campusAt(1)}}));
  await(db().collection("audit_logs")
            .add({{"actorName", "Vikram"},
                  {"action", "in_s2"},
                  {"schoolId", "s2"},
                  {"createdAt", campusAt(2)}}));
  struct Case {
    const char* role;
    const char* location;
    bool ownBar;
    QStringList actions;
  };
  for (const Case& c : {Case{"principal", "/audit_trail", true, {"in_s1"}},
                        Case{"superAdmin", "/admin/security/audit", false, {"in_s2", "in_s1", "old"}}}) {
    SCOPED_TRACE(c.location);
    // The window shows the router's view, so it is dropped before the router. Both are built again
    // after the new sign-in.
    window.reset();
    router.reset();
    await(read(authSessionProvider).signOut());
    signInWith(c.role, QString(c.role) == "principal" ? "s1" : "");
    router = createAppRouter(*container, buildAppRoutes(*container));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), 1280, 720);
    router->go(c.location);
    drainEvents(10);
    // Searched for below the router's view, because inside the console the audit page is nested in
    // another page and is not the current page itself.
    auto* page = router->view()->findChild<AuditTrailPage*>();
    ASSERT_NE(page, nullptr);
    // Starts from a widget within the page to reach the scaffold around it. At its own route that
    // scaffold has a bar and a drawer; inside the console it has neither.
    AppPageScaffold* frame = AppPageScaffold::of(page->findChild<QWidget*>("auditNote"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->appBar() != nullptr, c.ownBar);
    EXPECT_EQ(frame->hasDrawer(), c.ownBar);
    ASSERT_TRUE(spinUntil([&] { return static_cast<int>(page->shownEntries().size()) == c.actions.size(); }));
    QStringList actions;
    for (const ExtendedAuditEntry& e : page->shownEntries()) actions << e.action;
    EXPECT_EQ(actions, c.actions);
  }
}

// --- the hub and the ways in ---

TEST_F(CampusOfficeTest, TheHubHasATileForEachCampusScreenTheRoleMayOpen) {
  struct Case {
    const char* role;
    QStringList tiles;
  };
  // The lists are compared in order, so moving a tile fails the test just as a missing or extra
  // one does.
  for (const Case& c :
       {Case{"principal",
             {"/canteen", "/lost_found", "/document_vault", "/smart_alerts", "/audit_trail", "/smart_campus",
              "/ai_security", "/energy", "/iot", "/device_health", "/inventory", "/hostel"}},
        Case{"parent", {"/canteen", "/lost_found", "/smart_campus"}},
        Case{"teacher", {"/lost_found", "/smart_campus", "/device_health", "/inventory"}}}) {
    SCOPED_TRACE(c.role);
    window.reset();
    router.reset();
    await(read(authSessionProvider).signOut());
    signInWith(c.role, "s1");
    auto* page = openPage<CampusHubPage>("/campus");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->shownTiles(), c.tiles);
  }
}

TEST_F(CampusOfficeTest, TheConsoleCardsTheBackupRowAndTheCanteenLeafLeadToBuiltScreens) {
  // No page is opened here: the screen entries are asked whether they have something to show for
  // the target.
  for (const ScreenTarget& target :
       {"/admin/security/audit"_screen, "/disaster_recovery"_screen, "/canteen"_screen, "/campus"_screen}) {
    EXPECT_TRUE(ScreenEntries::shows(target)) << target.path().toStdString();
  }
  EXPECT_TRUE(ScreenEntries::showsDeclared("/canteen"));
  EXPECT_TRUE(ScreenEntries::showsDeclared("/campus"));
}

}  // namespace
