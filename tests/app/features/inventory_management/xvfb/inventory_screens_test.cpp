// Pictures of the inventory page (each tab, a card open with its QR code, the dialogs) and of the asset
// lookup with a found asset, in both languages at 1280x720 and on the smart board's 1920x1080, for a
// person to look at (set LUMORA_SCREENS_DIR to keep them); each is checked for cut text too.
#include "../inventory_fixture.h"

#include "features/inventory_management/presentation/pages/inventory_management_page.h"
#include "features/inventory_management/presentation/pages/inventory_qr_scan_page.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/text_field.h"

#include "support/open_dialogs.h"
#include "support/routed_window.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <functional>
#include <QLineEdit>
#include <QTabBar>

namespace {

using namespace inventory_test;

// Seeds one school with three assets and one repair, so the pages have long, mixed-script and
// plain rows to lay out.
class InventoryScreens : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    // A skip in SetUp keeps the test body from running, but TearDown is still called and has to
    // cope with a window that was never opened.
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    signIn();
    // Devanagari and Latin letters share one line here, which shows fonts and line heights that do
    // not fit together.
    SchoolAsset board = asset("Smart Board (कक्षा 8)", "AST-48213", 85000);
    board.category = AssetCategory::smartBoard;
    board.assignedLocation = "कक्षा 8 — Room 12";
    board.assignedPerson = "Meena Sharma";
    board.supplierName = "Vidya Electronics, Lucknow";
    board.warrantyExpiry = kit::LocalDateTime(2027, 4, 1);
    board.nextServiceDue = kit::LocalDateTime(2026, 7, 15);
    put(board, "d1");
    // The cost has a fraction and few optional fields are set, in contrast to the fully filled
    // board above.
    SchoolAsset lab = asset("Microscope set", "AST-7", 12500.5, AssetCondition::fair);
    lab.category = AssetCategory::labEquipment;
    put(lab, "d2");
    SchoolAsset chairs = asset("Chairs", "AST-913", 450, AssetCondition::damaged);
    chairs.category = AssetCategory::furniture;
    put(chairs, "d3");
    // Written straight to the collection, not through addMaintenance, so the asset itself is left
    // untouched.
    await(db().collection("schools/s1/inventory_maintenance")
              .add(AssetMaintenanceRecord{.assetId = "d2", .assetName = "Microscope set",
                                          .type = MaintenanceType::repair, .description = "Lens cleaned and aligned",
                                          .cost = 1500, .performedAt = kit::LocalDateTime(2025, 3, 7)}
                       .toFirestore()));
  }
  void TearDown() override {
    // Dialogs go first, then the window with its page, and last the base fixture, whose container
    // the page was built on.
    deleteOpenDialogs();
    shown.close();
    InventoryTest::TearDown();
  }
  RoutedWindow shown;
};

TEST_F(InventoryScreens, EveryTabOfTheInventoryPageAndItsDialogs) {
  // The body runs once for each picture setting and opens a fresh page each time. A failed ASSERT
  // leaves the lambda, not the whole test.
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = qobject_cast<InventoryManagementPage*>(shown.open(
        "/inventory", [this](const kit::RouterState&) { return new InventoryManagementPage(*container); },
        shot.windowSize()));
    ASSERT_TRUE(page);
    // The rows come from live feeds, so a picture taken before both have arrived would show an
    // unfinished page.
    ASSERT_TRUE(spinUntil([page] { return page->shownAssets().size() == 3 && page->maintenanceRows().size() == 1; }));
    takeScreenShot(*shown.window(), "inventory_management/assets", shot);
    // Opened by document id, not by row, so the sort order of the list does not matter.
    page->openAssetCard("d1");
    takeScreenShot(*shown.window(), "inventory_management/asset_open", shot);
    page->tabs()->setCurrentIndex(1);
    takeScreenShot(*shown.window(), "inventory_management/maintenance", shot);
    page->tabs()->setCurrentIndex(2);
    takeScreenShot(*shown.window(), "inventory_management/reports", shot);
    // Back to the assets tab, so the dialogs open over the list they belong to.
    page->tabs()->setCurrentIndex(0);
    // Kept as functions so that each dialog is opened only when its turn comes. The order must
    // match dialogNames, which supplies the picture names.
    const std::function<AppDialog*()> dialogs[] = {[page] { return page->openAddAsset(); },
                                                   [page] { return page->openEditAsset("d1"); },
                                                   [page] { return page->openTransfer("d1"); }};
    const char* dialogNames[] = {"add_asset", "edit_asset", "transfer_asset"};
    for (int i = 0; i < 3; ++i) {
      AppDialog* dialog = dialogs[i]();
      ASSERT_TRUE(dialog) << dialogNames[i];
      // Lets pending events run before the dialog is drawn.
      drainEvents();
      takeScreenShot(*dialog, QStringLiteral("inventory_management/") + dialogNames[i], shot);
      // Removed before the next one opens, so two dialogs are never up together in this loop.
      deleteOpenDialogs();
    }
    page->addMaintenanceDone();
    // This call is not used for a dialog pointer, so the dialog is waited for and then found by
    // its object name.
    ASSERT_TRUE(spinUntil([] { return openDialog("inventoryMaintenance") != nullptr; }));
    takeScreenShot(*openDialog("inventoryMaintenance"), "inventory_management/add_maintenance", shot);
    deleteOpenDialogs();
  });
}

TEST_F(InventoryScreens, TheLookupWithAFoundAssetAndAMessage) {
  forEachScreenShot([&](const ScreenShot& shot) {
    auto* page = qobject_cast<InventoryQrScanPage*>(shown.open(
        "/inventory_scan", [this](const kit::RouterState&) { return new InventoryQrScanPage(*container); },
        shot.windowSize()));
    ASSERT_TRUE(page);
    takeScreenShot(*shown.window(), "inventory_management/lookup_empty", shot);
    // A full payload that names document d1, as the QR code on the asset would give it.
    page->field()->setText("TESSARO|asset|s1|d1|AST-48213");
    page->lookUp();
    // The lookup answers later, and the card exists only once the asset is found.
    ASSERT_TRUE(spinUntil([page] { return page->detailCard() != nullptr; }));
    takeScreenShot(*shown.window(), "inventory_management/lookup_found", shot);
    // No seeded asset has this code, so the same page now has to show its message in answer.
    page->field()->setText("AST-00000");
    page->lookUp();
    ASSERT_TRUE(spinUntil([page] { return page->message().has_value(); }));
    takeScreenShot(*shown.window(), "inventory_management/lookup_not_found", shot);
  });
}

}  // namespace
