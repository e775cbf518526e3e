#include "features/schools/schools_screens.h"

#include "features/schools/presentation/add_school_page.h"
#include "features/schools/presentation/edit_school_page.h"
#include "features/schools/presentation/school_detail_page.h"
#include "features/schools/presentation/school_management_page.h"

std::vector<AppScreen> schoolsScreens() {
  using R = UserRole;
  return {
      {.path = "/schools",
       .name = "schoolManagement",
       .title = {"School Management", "स्कूल प्रबंधन"},
       .icon = AppIcons::school,
       .access = {.roles = RoleSet::of({R::principal})},
       .drawer = {{.group = DrawerGroupId::administration, .order = 20}},
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new SchoolManagementPage; }},
      {.path = "/schools/add",
       .name = "schoolAdd",
       .title = {"Add School", "स्कूल जोड़ें"},
       .icon = AppIcons::addBusiness,
       .access = {.roles = RoleSet::none()},
       .drawer = {{.group = DrawerGroupId::administration, .order = 30}},
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new AddSchoolPage; }},
      {.path = "/schools/:id",
       .name = "schoolDetail",
       .access = {.roles = RoleSet::of({R::principal})},
       .build = [](kit::ProviderContainer&, const kit::RouterState& s) -> QWidget* { return SchoolDetailPage::fromRoute(s); }},
      // The same list inside the super-administrator's console, which draws its frame.
      {.path = "/admin/schools/list",
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* {
         return new SchoolManagementPage({.inConsole = true});
       }},
      {.path = "/schools/:id/edit",
       .name = "schoolEdit",
       .access = {.roles = RoleSet::none()},
       .build = [](kit::ProviderContainer&, const kit::RouterState& s) -> QWidget* { return EditSchoolPage::fromRoute(s); }},
  };
}
