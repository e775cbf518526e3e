/*
 * Registers the parent home at "/parent" as a screen entry. The same role set grants access, makes
 * it the parents' home and places it in the common drawer group at order 40.
 */
#include "features/parent/parent_screens.h"

#include "features/parent/presentation/parent_home_page.h"

std::vector<AppScreen> parentScreens() {
  using R = UserRole;
  return {
      {.path = "/parent",
       .name = "parentHome",
       .title = {"Parent Home", "अभिभावक होम"},
       .icon = AppIcons::family,
       .access = {.roles = RoleSet::of({R::parent}),
                  .schoolOperation = true,
                  .homeOf = RoleSet::of({R::parent})},
       .drawer = {{.group = DrawerGroupId::common, .order = 40, .roles = RoleSet::of({R::parent})}},
       .transition = kit::Transition::fade(),
       .build = pageOf<ParentHomePage>()},
  };
}
