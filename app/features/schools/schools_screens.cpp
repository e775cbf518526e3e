/*
 * Declares the routes of the schools feature as data: path, titles, icon, access, drawer place and
 * a builder for the page. The list page is reachable by two routes, one standalone and one inside
 * the console.
 */
#include "features/schools/schools_screens.h"

#include "features/schools/presentation/add_school_page.h"
#include "features/schools/presentation/edit_school_page.h"
#include "features/schools/presentation/school_detail_page.h"
#include "features/schools/presentation/school_management_page.h"

std::vector<AppScreen> schoolsScreens() {
  using R = UserRole;
  // "/schools/add" stands before "/schools/:id", whose pattern would also fit "add". Only the
  // first two entries have a drawer place, with orders 20 and 30. Adding and editing name no role
  // in their access set, while the list and the details name the principal.
  return {
      {.path = "/schools",
       .name = "schoolManagement",
       .title = {"School Management", "स्कूल प्रबंधन"},
       .icon = AppIcons::school,
       .access = {.roles = RoleSet::of({R::principal})},
       .drawer = {{.group = DrawerGroupId::administration, .order = 20}},
       .build = pageOf<SchoolManagementPage>()},
      {.path = "/schools/add",
       .name = "schoolAdd",
       .title = {"Add School", "स्कूल जोड़ें"},
       .icon = AppIcons::addBusiness,
       .access = {.roles = RoleSet::none()},
       .drawer = {{.group = DrawerGroupId::administration, .order = 30}},
       .build = pageOf<AddSchoolPage>()},
      {.path = "/schools/:id",
       .name = "schoolDetail",
       .title = {"School Details", "स्कूल विवरण"},
       .icon = AppIcons::info,
       .access = {.roles = RoleSet::of({R::principal})},
       .build = pageFromRoute<SchoolDetailPage>()},
      // The same list inside the super-administrator's console, which draws its frame.
      {.path = "/admin/schools/list",
       .title = {"All Schools List", "सभी स्कूल सूची"},
       .icon = AppIcons::list,
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         // Built by hand because pageOf is used for pages without options, and this one needs
         // inConsole set.
         return new SchoolManagementPage(c, {.inConsole = true});
       }},
      {.path = "/schools/:id/edit",
       .name = "schoolEdit",
       .title = {"Edit School", "स्कूल संपादित करें"},
       .icon = AppIcons::edit,
       .access = {.roles = RoleSet::none()},
       .build = pageFromRoute<EditSchoolPage>()},
  };
}
