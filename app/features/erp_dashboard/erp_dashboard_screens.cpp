/*
 * Declares two screens for the principal role, both requiring a school and both listed in the
 * reports group of the drawer.
 */
#include "features/erp_dashboard/erp_dashboard_screens.h"

#include "features/erp_dashboard/presentation/pages/erp_dashboard_page.h"
#include "features/erp_dashboard/presentation/pages/erp_reports_page.h"

std::vector<AppScreen> erpDashboardScreens() {
  using R = UserRole;
  // Only the reports screen also asks for a permission, and only the dashboard is marked as a home
  // route. The order values 10 and 20 leave room for an entry between them.
  return {
      {.path = "/erp",
       .name = "erpDashboard",
       .title = {"ERP Dashboard", "ERP डैशबोर्ड"},
       .icon = AppIcons::customDashboard,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true, .homeRoute = true},
       .drawer = {{.group = DrawerGroupId::reports, .order = 10}},
       .transition = kit::Transition::slide(),
       .build = pageOf<ErpDashboardPage>()},
      {.path = "/erp_reports",
       .name = "erpReports",
       .title = {"ERP Reports", "ERP रिपोर्ट"},
       .icon = AppIcons::summary,
       .access = {.roles = RoleSet::of({R::principal}), .permission = "reports.view", .needsSchool = true},
       .drawer = {{.group = DrawerGroupId::reports, .order = 20}},
       .transition = kit::Transition::slide(),
       .build = pageOf<ErpReportsPage>()},
  };
}
