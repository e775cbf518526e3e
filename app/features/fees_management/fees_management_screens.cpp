/*
 * Describes the one screen of the fees feature: the page at /fees, for principals with the
 * "fees.view" permission, flagged as needing a school and placed in the drawer's finance group
 * with order 10.
 */
#include "features/fees_management/fees_management_screens.h"

#include "features/fees_management/presentation/fees_management_page.h"

std::vector<AppScreen> feesManagementScreens() {
  using R = UserRole;
  return {
      {.path = "/fees",
       .name = "fees",
       .title = {"Fees", "शुल्क"},
       .icon = AppIcons::payments,
       .access = {.roles = RoleSet::of({R::principal}),
                  .permission = "fees.view",
                  .needsSchool = true,
                  .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::finance, .order = 10}},
       .transition = kit::Transition::slide(),
       .build = pageOf<FeesManagementPage>()},
  };
}
