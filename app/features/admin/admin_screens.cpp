/*
 * Lists the routes of the administration area: an entry either builds a page, under an icon and a
 * title in English and Hindi, or redirects to another path. The first four stand outside the
 * console and name the roles they are for; the rest start with "/admin", and of those only
 * "/admin" itself states roles, a drawer place and a frame. User management, the role hierarchy
 * and the permissions are reached both ways: the same page class is built plain for its top-level
 * path and with inConsole set below "/admin".
 */
#include "features/admin/admin_screens.h"

#include "features/admin/presentation/add_teacher_page.h"
#include "features/admin/presentation/admin_module_hubs.h"
#include "features/admin/presentation/hierarchical_admin_page.h"
#include "features/admin/presentation/permission_management_page.h"
#include "features/admin/presentation/super_admin_dashboard_page.h"
#include "features/admin/presentation/super_admin_global_search_page.h"
#include "features/admin/presentation/super_admin_settings_page.h"
#include "features/admin/presentation/super_admin_shell.h"
#include "features/admin/presentation/user_management_page.h"

// Builds a fresh list on each call and keeps no state. The drawer numbers work across entries:
// under People, Users has 30, the hierarchy 31 and the permissions 32, so a principal finds them
// in that order, while Administration has 10 for the console and 40, 50 and 60 for the same three.
// A new drawer place needs a number chosen against the others of its group.
std::vector<AppScreen> adminScreens() {
  using R = UserRole;
  // The designated initialisers have to follow the order in which AppScreen declares its members,
  // and a member left out keeps its default. So "/add_teacher" simply has no drawer place, and a
  // redirect needs nothing but its two paths.
  return {
      {.path = "/user_management",
       .name = "userManagement",
       .title = {"Users", "उपयोगकर्ता"},
       .icon = AppIcons::manageAccounts,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin})},
       .drawer = {{.group = DrawerGroupId::people,
                   .order = 30,
                   .roles = RoleSet::of({R::superAdmin, R::ngoAdmin, R::principal, R::teacherAdmin})},
                  {.group = DrawerGroupId::administration,
                   .order = 40,
                   .label = {"User Management", "उपयोगकर्ता"}}},
       .build = pageOf<UserManagementPage>()},
      {.path = "/hierarchical_admin",
       .name = "hierarchicalAdmin",
       .title = {"Hierarchical Admin", "पदानुक्रम"},
       .icon = AppIcons::accountTree,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin})},
       // The school's administrators have no Administration group: theirs sit under People, after Users.
       .drawer = {{.group = DrawerGroupId::administration, .order = 50},
                  {.group = DrawerGroupId::people,
                   .order = 31,
                   .roles = RoleSet::of({R::principal, R::teacherAdmin})}},
       .build = pageOf<HierarchicalAdminPage>()},
      {.path = "/permission_management",
       .name = "permissionManagement",
       .title = {"Permissions", "अनुमतियाँ"},
       .icon = AppIcons::personLock,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin})},
       .drawer = {{.group = DrawerGroupId::administration, .order = 60},
                  {.group = DrawerGroupId::people,
                   .order = 32,
                   .roles = RoleSet::of({R::principal, R::teacherAdmin})}},
       .build = pageOf<PermissionManagementPage>()},
      {.path = "/add_teacher",
       .name = "addTeacher",
       .title = {"Add Teacher", "टीचर जोड़ें"},
       .icon = AppIcons::personAdd,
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
         // The shell receives the navigator widget to put its frame around. No parent is passed
         // here, so the caller has to place the returned widget in a tree or delete it.
         return new SuperAdminShell(c, navigator);
       }},
      {.path = "/admin/ngo",
       .title = {"NGO Management", "NGO प्रबंधन"},
       .icon = AppIcons::business,
       .build = [](kit::ProviderContainer& container, const kit::RouterState&) -> QWidget* {
         // The router state stays unnamed because nothing is read from it: the hub is the same
         // however it was reached. "/admin/ngo-admins" redirects here, so changing this path means
         // changing that entry too.
         return new NgoManagementHubPage(container);
       }},
      {.path = "/admin/ngo/list/admins",
       .title = {"NGO Admin List", "NGO एडमिन सूची"},
       .icon = AppIcons::adminPanelSettings,
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         // The page of "/user_management" again, this time fixed to one role: only the options
         // differ, so a change to the page class shows in both places.
         return new UserManagementPage(c, {.role = UserRole::ngoAdmin, .inConsole = true});
       }},
      {.path = "/admin/schools",
       .title = {"School Management", "स्कूल प्रबंधन"},
       .icon = AppIcons::school,
       .build = [](kit::ProviderContainer& container, const kit::RouterState&) -> QWidget* {
         return new SchoolManagementHubPage(container);
       }},
      {.path = "/admin/principal-admins",
       .title = {"Principal Admin Management", "प्रिंसिपल एडमिन प्रबंधन"},
       .icon = AppIcons::adminPanelSettings,
       .build = [](kit::ProviderContainer& container, const kit::RouterState&) -> QWidget* {
         // Also the target of the "/admin/school-admins" redirect at the end of the list; the two
         // paths have to be changed together.
         return new PrincipalAdminHubPage(container);
       }},
      {.path = "/admin/principal-admins/list",
       .title = {"Principal Admin List", "प्रिंसिपल एडमिन सूची"},
       .icon = AppIcons::list,
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         // Differs from the NGO administrators' list only in the role passed, here principal.
         return new UserManagementPage(c, {.role = UserRole::principal, .inConsole = true});
       }},
      {.path = "/admin/hostels",
       .title = {"Hostel Management", "हॉस्टल प्रबंधन"},
       .icon = AppIcons::homeWork,
       .build = [](kit::ProviderContainer& container, const kit::RouterState&) -> QWidget* {
         return new HostelManagementHubPage(container);
       }},
      {.path = "/admin/libraries",
       .title = {"Library Management", "पुस्तकालय प्रबंधन"},
       .icon = AppIcons::localLibrary,
       .build = [](kit::ProviderContainer& container, const kit::RouterState&) -> QWidget* {
         return new LibraryManagementHubPage(container);
       }},
      {.path = "/admin/finance",
       .title = {"Donations & Finance", "दान और वित्त"},
       .icon = AppIcons::payments,
       .build = [](kit::ProviderContainer& container, const kit::RouterState&) -> QWidget* {
         return new FinanceHubPage(container);
       }},
      {.path = "/admin/reports",
       .title = {"Reports & Analytics", "रिपोर्ट और विश्लेषण"},
       .icon = AppIcons::analytics,
       .build = pageOf<SuperAdminGlobalSearchPage>()},
      {.path = "/admin/settings",
       .title = {"System Settings", "सिस्टम सेटिंग्स"},
       .icon = AppIcons::settings,
       .build = pageOf<SuperAdminSettingsPage>()},
      {.path = "/admin/security",
       .title = {"Backup & Security", "बैकअप और सुरक्षा"},
       .icon = AppIcons::shield,
       .build = [](kit::ProviderContainer& container, const kit::RouterState&) -> QWidget* {
         return new SecurityHubPage(container);
       }},
      {.path = "/admin/security/rbac",
       .title = {"Role Hierarchy", "भूमिका पदानुक्रम"},
       .icon = AppIcons::accountTree,
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         // The options replace the plain construction used for "/hierarchical_admin"; inConsole
         // tells the page that it stands inside the console's frame.
         return new HierarchicalAdminPage(c, {.inConsole = true});
       }},
      {.path = "/admin/security/permissions",
       .title = {"Granular Permissions", "विस्तृत अनुमतियाँ"},
       .icon = AppIcons::security,
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         // As with the role hierarchy, one page class serves "/permission_management" and this
         // path, told apart by inConsole.
         return new PermissionManagementPage(c, {.inConsole = true});
       }},
      {.path = "/admin/school-admins", .redirectTo = "/admin/principal-admins"},
      {.path = "/admin/ngo-admins", .redirectTo = "/admin/ngo"},
  };
}
