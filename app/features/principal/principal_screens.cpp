/*
 * Describes the single screen at "/principal", built as a PrincipalDashboardPage.
 */
#include "features/principal/principal_screens.h"

#include "features/principal/presentation/pages/principal_dashboard_page.h"

std::vector<AppScreen> principalScreens() {
  using R = UserRole;
  // The same two roles stand in roles and homeOf: whoever has this screen as home must also be let
  // in.
  return {
      {.path = "/principal",
       .name = "principal",
       .title = {"Principal Dashboard", "प्रधानाचार्य"},
       .icon = AppIcons::dashboard,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin}),
                  .needsSchool = true,
                  .schoolOperation = true,
                  .homeOf = RoleSet::of({R::principal, R::teacherAdmin})},
       .build = pageOf<PrincipalDashboardPage>()},
  };
}
