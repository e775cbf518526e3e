#include "features/admin/admin_screens.h"

#include "features/admin/presentation/add_teacher_page.h"
#include "features/admin/presentation/admin_module_hubs.h"
#include "features/admin/presentation/super_admin_dashboard_page.h"
#include "features/admin/presentation/super_admin_global_search_page.h"
#include "features/admin/presentation/super_admin_settings_page.h"
#include "features/admin/presentation/super_admin_shell.h"
#include "features/admin/presentation/user_management_page.h"

std::vector<AppScreen> adminScreens() {
  using R = UserRole;
  return {
      {.path = "/user_management",
       .name = "userManagement",
       .title = {"Users", "उपयोगकर्ता"},
       .icon = AppIcons::manageAccounts,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin})},
       .drawer = {{.group = DrawerGroupId::people, .order = 30, .roles = RoleSet::of({R::superAdmin, R::ngoAdmin, R::principal, R::teacherAdmin})}, {.group = DrawerGroupId::administration, .order = 40, .label = {"User Management", "उपयोगकर्ता"}}},
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new UserManagementPage; }},
      {.path = "/add_teacher",
       .name = "addTeacher",
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin})},
       .build = pageOf<AddTeacherPage>()},
      // The console: its frame stays in place around every page below "/admin". Its sections have no names.
      {.path = "/admin",
       .title = {"Super Admin Panel", "सुपर एडमिन"},
       .icon = AppIcons::dashboard,
       .access = {.homeOf = RoleSet::of({R::superAdmin})},
       .drawer = {{.group = DrawerGroupId::administration, .order = 10, .go = true}},
       .build = pageOf<SuperAdminDashboardPage>(),
       .frame = [](kit::ProviderContainer& c, QWidget* navigator) -> QWidget* {
         return new SuperAdminShell(c, navigator);
       }},
      {.path = "/admin/ngo",
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new NgoManagementHubPage; }},
      {.path = "/admin/ngo/list/admins",
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* {
         return new UserManagementPage({.role = UserRole::ngoAdmin, .inConsole = true});
       }},
      {.path = "/admin/schools",
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new SchoolManagementHubPage; }},
      {.path = "/admin/principal-admins",
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new PrincipalAdminHubPage; }},
      {.path = "/admin/principal-admins/list",
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* {
         return new UserManagementPage({.role = UserRole::principal, .inConsole = true});
       }},
      {.path = "/admin/hostels",
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new HostelManagementHubPage; }},
      {.path = "/admin/libraries",
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new LibraryManagementHubPage; }},
      {.path = "/admin/finance",
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new FinanceHubPage; }},
      {.path = "/admin/reports",
       .build = pageOf<SuperAdminGlobalSearchPage>()},
      {.path = "/admin/settings",
       .build = pageOf<SuperAdminSettingsPage>()},
      {.path = "/admin/security",
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new SecurityHubPage; }},
      {.path = "/admin/school-admins",
       .redirectTo = "/admin/principal-admins"},
      {.path = "/admin/ngo-admins",
       .redirectTo = "/admin/ngo"},
  };
}
