#include "features/inventory_management/inventory_management_screens.h"

#include "features/inventory_management/presentation/pages/inventory_management_page.h"
#include "features/inventory_management/presentation/pages/inventory_qr_scan_page.h"

std::vector<AppScreen> inventoryManagementScreens() {
  using R = UserRole;
  const ScreenAccess access{.roles = RoleSet::of({R::principal, R::teacher}),
                            .permission = "inventory.view",
                            .needsSchool = true,
                            .schoolOperation = true};
  return {
      {.path = "/inventory",
       .name = "inventory",
       .title = {"Inventory", "इन्वेंटरी"},
       .icon = AppIcons::inventory,
       .access = access,
       .drawer = {{.group = DrawerGroupId::campus, .order = 70}},
       .transition = kit::Transition::slide(),
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         return new InventoryManagementPage(c);
       }},
      {.path = "/inventory_scan",
       .name = "inventoryScan",
       .title = {"Scan Asset QR", "QR स्कैन"},
       .icon = AppIcons::qrCodeScanner,
       .access = access,
       .transition = kit::Transition::slide(),
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         return new InventoryQrScanPage(c);
       }},
  };
}
