/*
 * Declares the one payroll screen: its route, two-language title, finance drawer entry and access
 * for the principal role with a school; opening the route builds a PayrollPage.
 */
#include "features/staff_payroll/staff_payroll_screens.h"

#include "features/staff_payroll/presentation/payroll_page.h"

std::vector<AppScreen> staffPayrollScreens() {
  using R = UserRole;
  return {
      {.path = "/payroll",
       .name = "payroll",
       .title = {"Payroll", "वेतन"},
       .icon = AppIcons::badge,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true, .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::finance, .order = 30}},
       .transition = kit::Transition::slide(),
       .build = pageOf<PayrollPage>()},
  };
}
