#include "features/payment_config/payment_config_screens.h"

#include "features/payment_config/presentation/parent_payment_history_page.h"
#include "features/payment_config/presentation/payment_verification_page.h"

std::vector<AppScreen> paymentConfigScreens() {
  using R = UserRole;
  return {
      {.path = "/parent_payments",
       .name = "parentPayments",
       .title = {"Fee Payments", "शुल्क भुगतान"},
       .icon = AppIcons::payments,
       .access = {.roles = RoleSet::of({R::principal, R::parent})},
       .transition = kit::Transition::slide(),
       .build = pageOf<ParentPaymentHistoryPage>()},
      {.path = "/payment_verification",
       .name = "paymentVerification",
       .title = {"Payment Verification", "भुगतान सत्यापन"},
       .icon = AppIcons::verified,
       .access = {.roles = RoleSet::of({R::principal})},
       .drawer = {{.group = DrawerGroupId::finance, .order = 40}},
       .transition = kit::Transition::slide(),
       .build = pageOf<PaymentVerificationPage>()},
  };
}
