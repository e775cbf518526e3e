/*
 * Lists the storage monitor, offline sync and classroom resume screens, each as a row of location,
 * name and page builder.
 */
#include "root/frame_screens.h"

#include "core/classroom_snapshot/presentation/classroom_resume_page.h"
#include "core/storage/presentation/storage_monitoring_dashboard_page.h"
#include "core/sync/presentation/offline_control_page.h"

std::vector<AppScreen> frameScreens() {
  using R = UserRole;
  // Designators have to follow the order in which AppScreen declares its fields. Fields left out
  // keep their defaults: the resume row sets no title, icon, access or drawer, so it asks for no
  // drawer entry.
  return {
      {.path = "/storage_monitor",
       .name = "storageMonitor",
       .title = {"Storage Monitor", "स्टोरेज मॉनिटर"},
       .icon = AppIcons::storage,
       .access = {.roles = RoleSet::of({R::principal})},
       .drawer = {{.group = DrawerGroupId::reports, .order = 40}},
       .build = pageOf<StorageMonitoringDashboardPage>()},
      {.path = "/offline_control",
       .name = "offlineControl",
       .title = {"Offline & Sync", "ऑफ़लाइन व सिंक"},
       .icon = AppIcons::sync,
       .drawer = {{.group = DrawerGroupId::administration, .order = 70}},
       .build = pageOf<OfflineControlPage>()},
      {.path = "/classroom_resume",
       .name = "classroomResume",
       .transition = kit::Transition::fade(),
       .build = pageOf<ClassroomResumePage>()},
  };
}
