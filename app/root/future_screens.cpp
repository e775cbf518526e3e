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
      {.path = "/documents", .access = {.isPublic = true}},
      {.path = "/donor_dashboard", .access = {.roles = RoleSet::of({R::parent, R::publicUser})}},
      {.path = "/donor_payments", .access = {.roles = RoleSet::of({R::parent, R::publicUser})}},
      {.path = "/feedback", .access = {.isPublic = true}},
      {.path = "/ngo_hub", .access = {.isPublic = true}},
      {.path = "/ngo_map", .access = {.isPublic = true}},
      {.path = "/project_gallery", .access = {.isPublic = true}},
      {.path = "/reconciliation_reports", .access = {.roles = RoleSet::of({R::principal})}},
      {.path = "/transport",
       .title = {"Transport", "परिवहन"},
       .icon = AppIcons::bus,
       .access = {.permission = "transport.view", .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::campus, .order = 50}}},
  };
}
