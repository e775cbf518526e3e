// The inventory page and the asset lookup: the school they work in, the add, edit, move and write-off
// dialogs with costs typed as people type them, the reminder check, the maintenance dialog, the lookup
// of typed text with its messages, and the entries that lead to both screens.
#include "inventory_fixture.h"

#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/inventory_management/presentation/pages/inventory_management_page.h"
#include "features/inventory_management/presentation/pages/inventory_qr_scan_page.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_list_tile.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/page_message.h"
#include "shared/widgets/qr_code_view.h"
#include "shared/widgets/select_box.h"
#include "shared/widgets/text_field.h"

#include "support/open_dialogs.h"
#include "support/snack_bars.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTabBar>

namespace {

using namespace inventory_test;

// Drives the inventory page and the lookup page in a window, against the device's store. A test
// stores assets with put(), signs in, opens a page, then acts through the page's methods or the
// named inputs of its dialogs. Results arrive later, so the tests spin until the page or the
// stored document shows them before they compare values. The window member holds one page at a
// time, and open() replaces it, so a page pointer should not be used after the next open().
class InventoryPageTest : public InventoryTest {
 protected:
  // Dialogs and the window go before the base class ends the device, since the pages were built on
  // its container.
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    drainEvents();
    InventoryTest::TearDown();
  }
  // Draining the events shows the page, but its lists may still be on their way, so callers wait
  // for the state they need.
  template <class Page>
  Page* open() {
    auto* page = new Page(*container);
    window = showInWindow(page, 1280, 720);
    drainEvents();
    return page;
  }
  // Gives null for a missing dialog as well as for an unknown name.
  static QLineEdit* field(AppDialog* dialog, const QString& name) {
    return dialog ? dialog->findChild<QLineEdit*>(name) : nullptr;
  }
  // The name sits on the combo box inside the SelectBox, so findChild by name would not give the
  // SelectBox itself; each one is asked for its inner box instead. A null dialog gives an empty
  // list and so null.
  static SelectBox* choice(AppDialog* dialog, const QString& name) {
    for (SelectBox* box : dialog ? dialog->findChildren<SelectBox*>() : QList<SelectBox*>()) {
      if (box->comboBox()->objectName() == name) return box;
    }
    return nullptr;
  }
  // The button is picked by its index, which differs between dialogs: 0 for add and transfer, 1
  // for edit and maintenance. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  static void save(AppDialog* dialog, int button) {
    ASSERT_TRUE(dialog);
    dialog->button(button)->click();
    drainEvents();
  }
  // Reads the document itself and not the page's list, so it tells what was really written. It
  // looks in school s1 only.
  SchoolAsset stored(const QString& id) {
    return SchoolAsset::fromFirestore(id, await(db().doc("schools/s1/inventory_assets/" + id).get()).data());
  }
  // The name is the same for whichever id is given; the tests tell schools apart by id.
  void chooseSchool(const QString& id) {
    await(container->read(selectedSchoolProvider).select(School::fromFirestore(id, {{"name", "Chosen"}})));
    drainEvents();
  }
  std::unique_ptr<QWidget> window;
};

TEST_F(InventoryPageTest, APrincipalWorksInTheOwnSchoolAndAnAdministratorInTheChosenOne) {
  put(asset("Bench", "AST-1"), "d1");
  // asset() fills in s1 as the school, and put() replaces it with s2 in the record, the payload
  // and the path.
  put(asset("Other school's bench", "AST-2"), "d2", "s2");
  signIn();
  // A school is chosen for the principal too, to show that the account's own school wins over it.
  chooseSchool("s2");
  auto* page = open<InventoryManagementPage>();
  EXPECT_EQ(page->schoolId(), "s1");
  ASSERT_TRUE(spinUntil([page] { return page->assetsView() == InventoryManagementPage::AssetsView::list; }));
  EXPECT_EQ(names(page->shownAssets()), QStringList{"Bench"});
  ASSERT_TRUE(page->tabs());
  EXPECT_EQ(page->tabs()->count(), 3);
  EXPECT_EQ(page->tabs()->tabText(0), "Assets");
  // The principal's page is closed before the account changes, so it does not live through the
  // switch.
  window.reset();

  // The choice of s2 made above still stands, and this account has no school of its own, so both
  // pages take s2.
  signIn("superAdmin", "");
  auto* admin = open<InventoryManagementPage>();
  EXPECT_EQ(admin->schoolId(), "s2");
  ASSERT_TRUE(spinUntil([admin] { return admin->shownAssets().size() == 1; }));
  EXPECT_EQ(admin->shownAssets()[0].id, "d2");
  auto* lookup = open<InventoryQrScanPage>();
  EXPECT_EQ(lookup->schoolId(), "s2");
}

TEST_F(InventoryPageTest, WithoutAnySchoolThePagesShowANoticeAndQueryNothing) {
  signIn("superAdmin", "");
  auto* page = open<InventoryManagementPage>();
  EXPECT_TRUE(page->schoolId().isEmpty());
  EXPECT_TRUE(page->findChild<PageMessage*>("inventoryNoSchool"));
  EXPECT_FALSE(page->tabs());
  // With no school each of these actions ends quietly: no dialog opens and no message appears.
  EXPECT_EQ(page->openAddAsset(), nullptr);
  page->checkReminders();
  page->addMaintenanceDone();
  drainEvents();
  EXPECT_EQ(snackText(window.get()), QString());
  auto* lookup = open<InventoryQrScanPage>();
  EXPECT_TRUE(lookup->findChild<PageMessage*>("inventoryScanNoSchool"));
  EXPECT_FALSE(lookup->field());
}

TEST_F(InventoryPageTest, TypedCostsThatAreNoNumberAddZeroAndLeaveAnEditedCostAlone) {
  signIn();
  auto* page = open<InventoryManagementPage>();
  // Waiting for the empty state shows that the list has been read and holds nothing, so the one
  // asset seen later is the added one.
  ASSERT_TRUE(spinUntil([page] { return page->assetsView() == InventoryManagementPage::AssetsView::empty; }));
  AppDialog* add = page->openAddAsset();
  drainEvents();
  ASSERT_EQ(add, openDialog("inventoryAdd"));
  EXPECT_EQ(field(add, "inventoryLocation")->text(), "Lab 1");
  EXPECT_EQ(field(add, "inventoryCost")->text(), "0");
  EXPECT_EQ(choice(add, "inventoryCategory")->value(), QString("computer"));
  // The comma keeps this from being read as a number. A new asset has no earlier cost to fall back
  // on, so 0 is stored, while the edit further down keeps its 999.5.
  field(add, "inventoryCost")->setText("12,500");
  save(add, 0);
  ASSERT_TRUE(spinUntil([page] { return page->shownAssets().size() == 1; }));
  EXPECT_FALSE(openDialog("inventoryAdd"));
  const SchoolAsset added = page->shownAssets()[0];
  EXPECT_TRUE(added.name.isEmpty());  // an empty name is stored as typed
  EXPECT_DOUBLE_EQ(added.purchaseCost, 0);
  EXPECT_TRUE(added.assetCode.startsWith("AST-"));
  ASSERT_TRUE(added.warrantyExpiry && added.purchaseDate);
  // The dialog was saved without touching any date, so the 365 days between purchase and warranty
  // end are its own default.
  EXPECT_EQ(InventoryFirestoreService::daysUntil(*added.purchaseDate, *added.warrantyExpiry), 365);

  // Written straight to the store, so the page learns of it only through its list; the count going
  // from 1 to 2 tells that it has arrived.
  put(asset("Projector", "AST-9", 999.5), "d9");
  ASSERT_TRUE(spinUntil([page] { return page->shownAssets().size() == 2; }));
  AppDialog* edit = page->openEditAsset("d9");
  ASSERT_TRUE(edit);
  EXPECT_EQ(field(edit, "inventoryCost")->text(), "999.5");
  EXPECT_EQ(choice(edit, "inventoryCondition")->comboBox()->currentText(), "Good / अच्छा");
  // The spaces around the name are dropped on saving, so the wait is for "Projector HD" exactly.
  field(edit, "inventoryName")->setText("  Projector HD  ");
  save(edit, 1);
  ASSERT_TRUE(spinUntil([this] { return stored("d9").name == "Projector HD"; }));
  EXPECT_DOUBLE_EQ(stored("d9").purchaseCost, 999.5);

  AppDialog* again = page->openEditAsset("d9");
  field(again, "inventoryCost")->setText("12,500");
  ASSERT_TRUE(choice(again, "inventoryCondition")->choose("disposed"));
  save(again, 1);
  // The cost is expected to stay the same and so cannot show that the save is done. The changed
  // condition can, and only then does the cost check mean something.
  ASSERT_TRUE(spinUntil([this] { return stored("d9").condition == AssetCondition::disposed; }));
  EXPECT_DOUBLE_EQ(stored("d9").purchaseCost, 999.5);
  // The condition alone does not write the asset off.
  EXPECT_FALSE(stored("d9").isDisposed);
  // Both assets are still listed, because the list goes by isDisposed and not by the condition.
  EXPECT_EQ(page->shownAssets().size(), 2);

  EXPECT_EQ(InventoryManagementPage::costText(1200), "1200");
  EXPECT_EQ(InventoryManagementPage::costText(0.1), "0.1");
  // Spaces around the number are allowed. "inf" is refused although Qt's own conversion accepts
  // it, and an empty text gives no value rather than 0, which lets the caller choose between 0 and
  // the old cost.
  EXPECT_EQ(InventoryManagementPage::costOf(" 25000.5 "), 25000.5);
  EXPECT_FALSE(InventoryManagementPage::costOf("inf").has_value());
  EXPECT_FALSE(InventoryManagementPage::costOf("").has_value());
}

TEST_F(InventoryPageTest, DisposeRemovesTheCardWhichThenShowsOnlyInTheReports) {
  signIn();
  put(asset("Almirah", "AST-1"), "d1");
  put(asset("Bench", "AST-2"), "d2");
  auto* page = open<InventoryManagementPage>();
  // The assets list and the reports list are waited for separately, as one may be filled before
  // the other.
  ASSERT_TRUE(spinUntil([page] { return page->shownAssets().size() == 2 && page->reportAssets().size() == 2; }));
  // The card has to be open for its QR code to be visible.
  page->openAssetCard("d2");
  QWidget* card = page->assetCard("d2");
  ASSERT_TRUE(card);
  auto* qr = card->findChild<QrCodeView*>("inventoryQr_d2");
  ASSERT_TRUE(qr);
  EXPECT_TRUE(qr->isVisible());
  // Read back from the pixels on screen, so this covers the drawing as well as the payload that
  // put() built from school, id and code.
  EXPECT_EQ(decodeQr(*qr), "TESSARO|asset|s1|d2|AST-2");

  auto* dispose = card->findChild<QAbstractButton*>("inventoryDispose_d2");
  ASSERT_TRUE(dispose);
  dispose->click();
  ASSERT_TRUE(spinUntil([page] { return page->shownAssets().size() == 1; }));
  EXPECT_EQ(names(page->shownAssets()), QStringList{"Almirah"});
  // Bench stays second in the reports, after Almirah, and only its flag changes; the count remains
  // 2.
  ASSERT_TRUE(spinUntil([page] { return !page->reportAssets().isEmpty() && page->reportAssets()[1].isDisposed; }));
  EXPECT_EQ(page->reportAssets().size(), 2);
  // Either outcome will do: the card is gone, or it is still there but hidden.
  EXPECT_FALSE(page->assetCard("d2") && page->assetCard("d2")->isVisible());
}

TEST_F(InventoryPageTest, ATransferRecordsTheMoveFromTheCardsPlace) {
  signIn();
  SchoolAsset board = asset("Smart Board", "AST-7");
  board.assignedPerson = "Ravi";
  put(board, "d1");
  auto* page = open<InventoryManagementPage>();
  ASSERT_TRUE(spinUntil([page] { return page->shownAssets().size() == 1; }));
  AppDialog* move = page->openTransfer("d1");
  ASSERT_TRUE(move);
  EXPECT_EQ(field(move, "inventoryNewLocation")->text(), "Lab 1");
  EXPECT_EQ(field(move, "inventoryAssignedTo")->text(), "Ravi");
  // Only the place is changed; the person stays as the dialog filled it in.
  field(move, "inventoryNewLocation")->setText("Room 9");
  save(move, 0);
  ASSERT_TRUE(spinUntil([this] { return stored("d1").assignedLocation == "Room 9"; }));
  // Counted as soon as the new place is seen, so the transfer record has to be in the store no
  // later than the asset's change.
  EXPECT_EQ(documentIds("inventory_transfers").size(), 1);
  EXPECT_FALSE(openDialog("inventoryTransfer"));
}

TEST_F(InventoryPageTest, TheReminderCheckAndTheMaintenanceDialog) {
  signIn();
  // The messages and rows are compared word for word in English, so the language is fixed first.
  AppLocale::setHindi(false);
  auto* page = open<InventoryManagementPage>();
  page->tabs()->setCurrentIndex(1);
  ASSERT_TRUE(spinUntil([page] { return page->findChild<PageMessage*>("inventoryNoMaintenance"); }));
  page->checkReminders();
  ASSERT_TRUE(spinUntil([this] { return !snackText(window.get()).isEmpty(); }));
  EXPECT_EQ(snackText(window.get()), "0 assets need warranty/service attention");

  // asset() also sets isDisposed for this condition, so the school has a stored asset but none
  // that can be serviced.
  put(asset("Old PC", "AST-1", 100, AssetCondition::disposed), "d1");
  page->addMaintenanceDone();
  // The reminder's message may still be showing, so the wait is for this exact text and not just
  // for some message.
  ASSERT_TRUE(spinUntil([this] { return snackText(window.get()) == "Add an asset first"; }));
  EXPECT_FALSE(openDialog("inventoryMaintenance"));

  put(asset("Printer", "AST-4"), "d4");
  page->addMaintenanceDone();
  // The dialog does not open within the call, so it is waited for; the same call gave only a
  // message while the sole asset was written off.
  ASSERT_TRUE(spinUntil([] { return openDialog("inventoryMaintenance") != nullptr; }));
  AppDialog* dialog = openDialog("inventoryMaintenance");
  EXPECT_EQ(choice(dialog, "inventoryMaintenanceAsset")->comboBox()->currentText(), "Printer (AST-4)");
  ASSERT_TRUE(choice(dialog, "inventoryMaintenanceType")->choose("repair"));
  field(dialog, "inventoryWhatDone")->setText("  Roller changed ");
  field(dialog, "inventoryCost")->setText("450");
  save(dialog, 1);
  ASSERT_TRUE(spinUntil([page] { return page->maintenanceRows().size() == 1; }));
  const QStringList row = page->maintenanceRows()[0];
  EXPECT_EQ(row[0], "Printer");
  // The type's label comes first, then the typed text without its outer spaces, then a new line;
  // what follows that is left unchecked.
  EXPECT_TRUE(row[1].startsWith("Repair: Roller changed\n")) << row[1].toStdString();
  EXPECT_EQ(row[2], "₹450");
  // Day, month and year without leading zeros.
  EXPECT_EQ(InventoryManagementPage::dayText(kit::LocalDateTime(2025, 3, 7)), "7/3/2025");
}

TEST_F(InventoryPageTest, AFailedListShowsItsErrorAndWhoAsked) {
  signIn("parent");  // not the school's staff: the read is refused
  auto* page = open<InventoryManagementPage>();
  ASSERT_TRUE(spinUntil([page] { return page->assetsView() == InventoryManagementPage::AssetsView::failed; }));
  auto* failed = page->findChild<QWidget*>("inventoryAssetsFailed");
  ASSERT_TRUE(failed);
  EXPECT_TRUE(failed->isVisible());
}

TEST_F(InventoryPageTest, TheLookupFindsAssetsByPayloadOrCodeAndSaysWhenItCannot) {
  signIn();
  AppLocale::setHindi(false);
  SchoolAsset board = asset("Smart Board", "AST-7");
  board.supplierName = "";
  board.warrantyExpiry = kit::LocalDateTime(2027, 4, 1);
  put(board, "d1");
  // Written off, yet the lookup is expected to find it, unlike the assets list.
  put(asset("Old PC", "AST-8", 100, AssetCondition::disposed), "d2");
  auto* page = open<InventoryQrScanPage>();
  ASSERT_TRUE(page->field());

  // Spaces alone count as blank. The answer is there as soon as lookUp() returns, so nothing is
  // waited for.
  page->field()->setText("   ");
  page->lookUp();
  EXPECT_EQ(page->message(), QString("Please enter asset code"));
  EXPECT_FALSE(page->busy());

  page->field()->setText("AST-8");
  page->lookUp();
  ASSERT_TRUE(spinUntil([page] { return !page->busy(); }));
  ASSERT_TRUE(page->found());
  EXPECT_EQ(page->found()->id, "d2");

  // Holds the rows found by the payload; the second round, with the code alone, must show the same
  // ones.
  QList<QPair<QString, QString>> byPayload;
  for (const QString& text : {QString("TESSARO|asset|s1|d1|AST-7"), QString(" AST-7 ")}) {
    // A QPointer turns null when its widget is deleted, so the check below works whether the old
    // card is deleted or just hidden.
    const QPointer<QWidget> before = page->detailCard();
    page->field()->setText(text);
    page->lookUp();
    // A second lookup clears the first card.
    EXPECT_TRUE(!before || !before->isVisible());
    ASSERT_TRUE(spinUntil([page] { return !page->busy(); }));
    ASSERT_TRUE(page->found()) << text.toStdString();
    EXPECT_EQ(page->found()->id, "d1");
    auto* qr = page->detailCard()->findChild<QrCodeView*>("inventoryScanQr");
    ASSERT_TRUE(qr);
    drainEvents();
    EXPECT_EQ(decodeQr(*qr), "TESSARO|asset|s1|d1|AST-7");
    if (byPayload.isEmpty()) byPayload = page->detailRows();
    else EXPECT_EQ(page->detailRows(), byPayload);
  }
  // value() gives an empty pair for a missing row, so a short list fails the comparison instead of
  // reading past the end.
  EXPECT_EQ(byPayload.value(3), (QPair<QString, QString>{"Purchase Cost", "₹1000"}));
  EXPECT_EQ(byPayload.value(4), (QPair<QString, QString>{"Supplier", "—"}));
  EXPECT_EQ(byPayload.value(5), (QPair<QString, QString>{"Warranty Expiry", "1/4/2027"}));
  EXPECT_EQ(byPayload.size(), 6);

  // Well formed, but neither its id nor its code belongs to a stored asset. The card of the lookup
  // before must be gone too.
  page->field()->setText("TESSARO|asset|s1|gone|AST-7x");
  page->lookUp();
  ASSERT_TRUE(spinUntil([page] { return !page->busy(); }));
  EXPECT_EQ(page->message(), QString("Asset not found"));
  EXPECT_FALSE(page->detailCard());
}

TEST_F(InventoryPageTest, AFailedLookupLeavesTheBusyStateAndSaysWhy) {
  signIn("parent");
  auto* page = open<InventoryQrScanPage>();
  page->field()->setText("   ");
  page->lookUp();
  // A blank field reads nothing: a read would have been refused.
  EXPECT_EQ(page->message(), QString("Please enter asset code"));
  page->field()->setText("AST-7");
  page->lookUp();
  ASSERT_TRUE(spinUntil([page] { return !page->busy(); }));
  ASSERT_TRUE(page->message());
  EXPECT_TRUE(page->message()->startsWith("Error: ")) << page->message()->toStdString();
  // After a failure the button has to be usable again, so the user can retry without reopening the
  // page.
  EXPECT_TRUE(page->viewButton()->isEnabled());
  EXPECT_FALSE(page->viewButton()->isLoading());
}

TEST_F(InventoryPageTest, TheEntriesLeadingToTheScreensShow) {
  EXPECT_TRUE(ScreenEntries::shows("/inventory"_screen));
  EXPECT_TRUE(ScreenEntries::showsDeclared("/inventory"));
  EXPECT_TRUE(ScreenEntries::shows("/inventory_scan"_screen));
}

}  // namespace
