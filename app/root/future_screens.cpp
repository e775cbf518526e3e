#include "root/future_screens.h"

// Screens whose page is not built yet: their access rules and drawer places hold already, so the
// guard answers as it will once they land, and every entry that leads to one stays hidden. When a
// feature declares one of them, its row moves there.
std::vector<AppScreen> futureScreens() {
  using R = UserRole;
  return {
      // The console's form of the messaging screen.
      {.path = "/admin/notifications"},
      {.path = "/cctv",
       .title = {"CCTV", "सीसीटीवी"},
       .icon = AppIcons::videoCamera,
       .drawer = {{.group = DrawerGroupId::campus, .order = 30}}},
      {.path = "/transport",
       .title = {"Transport", "परिवहन"},
       .icon = AppIcons::bus,
       .access = {.permission = "transport.view", .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::campus, .order = 50}}},
  };
}
