/*
 * Describes the one route /empty_period to the app's router: its bilingual title, icon and fade,
 * the roles admitted and the page built for it.
 */
#include "features/empty_period/empty_period_screens.h"

#include "features/empty_period/presentation/empty_period_page.h"

std::vector<AppScreen> emptyPeriodScreens() {
  using R = UserRole;
  return {
      {.path = "/empty_period",
       .name = "emptyPeriod",
       .title = {"Empty Period Mode", "खाली पीरियड"},
       .icon = AppIcons::timer,
       .access = {.roles =
                      RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser})},
       .transition = kit::Transition::fade(),
       .build = pageOf<EmptyPeriodPage>()},
  };
}
