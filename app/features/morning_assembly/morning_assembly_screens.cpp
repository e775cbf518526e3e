/*
 * Registers a single screen, the assembly page at "/assembly", with principal, teacher and student
 * as its roles and a place in the drawer's teaching group.
 */
#include "features/morning_assembly/morning_assembly_screens.h"

#include "features/morning_assembly/presentation/morning_assembly_page.h"

std::vector<AppScreen> morningAssemblyScreens() {
  using R = UserRole;
  return {
      {.path = "/assembly",
       .name = "morningAssembly",
       .title = {"Morning Assembly", "प्रार्थना सभा"},
       .icon = AppIcons::campaign,
       .access = {.roles = RoleSet::of({R::principal, R::teacher, R::student})},
       .drawer = {{.group = DrawerGroupId::teaching, .order = 80}},
       .transition = kit::Transition::fade(),
       .build = pageOf<MorningAssemblyPage>()},
  };
}
