/*
 * Registers one screen at /offline_control, whose drawer entry sits in the administration group at
 * order 70 and whose builder makes an OfflineControlPage.
 */
#include "features/offline_control/offline_control_screens.h"

#include "features/offline_control/presentation/offline_control_page.h"

std::vector<AppScreen> offlineControlScreens() {
  return {
      {.path = "/offline_control",
       .name = "offlineControl",
       .title = {"Offline & Sync", "ऑफ़लाइन व सिंक"},
       .icon = AppIcons::sync,
       .drawer = {{.group = DrawerGroupId::administration, .order = 70}},
       .build = pageOf<OfflineControlPage>()},
  };
}
