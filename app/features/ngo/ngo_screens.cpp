/*
 * Describes the NGO dashboard's route as a single entry, tying its path, title, icon and access
 * rule to the page that it opens.
 */
#include "features/ngo/ngo_screens.h"

#include "features/ngo/presentation/pages/ngo_dashboard_page.h"

std::vector<AppScreen> ngoScreens() {
  using R = UserRole;
  return {
      {.path = "/ngo",
       .name = "ngoDashboard",
       .title = {"NGO Dashboard", "एनजीओ"},
       .icon = AppIcons::dashboard,
       .access = {.roles = RoleSet::none(), .schoolOperation = true, .homeOf = RoleSet::of({R::ngoAdmin})},
       .build = pageOf<NgoDashboardPage>()},
  };
}
