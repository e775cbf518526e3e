/*
 * Describes the storage monitor as one screen entry at "/storage_monitor", open to the principal
 * role alone, listed in the drawer's reports group and built as StorageMonitoringDashboardPage.
 */
#include "features/storage_monitor/storage_monitor_screens.h"

#include "features/storage_monitor/presentation/storage_monitoring_dashboard_page.h"

std::vector<AppScreen> storageMonitorScreens() {
  using R = UserRole;
  return {
      {.path = "/storage_monitor",
       .name = "storageMonitor",
       .title = {"Storage Monitor", "स्टोरेज मॉनिटर"},
       .icon = AppIcons::storage,
       .access = {.roles = RoleSet::of({R::principal})},
       .drawer = {{.group = DrawerGroupId::reports, .order = 40}},
       .build = pageOf<StorageMonitoringDashboardPage>()},
  };
}
