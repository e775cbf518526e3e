/*
 * Describes a single screen at "/accounts", open to the principal role, requiring a school and
 * listed in the drawer's finance group.
 */
#include "features/accounts_finance/accounts_finance_screens.h"

#include "features/accounts_finance/presentation/accounts_finance_page.h"

std::vector<AppScreen> accountsFinanceScreens() {
  using R = UserRole;
  return {
      {.path = "/accounts",
       .name = "accounts",
       .title = {"Accounts", "लेखा"},
       .icon = AppIcons::accountBalance,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true},
       .drawer = {{.group = DrawerGroupId::finance, .order = 20}},
       .transition = kit::Transition::slide(),
       .build = pageOf<AccountsFinancePage>()},
  };
}
