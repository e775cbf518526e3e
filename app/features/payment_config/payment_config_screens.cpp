#include "features/payment_config/payment_config_screens.h"

#include "features/payment_config/presentation/payment_settings_page.h"

std::vector<AppScreen> paymentConfigScreens() {
  using R = UserRole;
  // Super and NGO administrators open both; a principal the school's.
  return {
      {.path = "/ngo_payment",
       .name = "ngoPayment",
       .title = {"NGO Payment Settings", "NGO भुगतान"},
       .icon = AppIcons::payments,
       .access = {.roles = RoleSet::none()},
       .transition = kit::Transition::slide(),
       .build = pageOf<NgoPaymentSettingsPage>()},
      {.path = "/school_payment",
       .name = "schoolPayment",
       .title = {"School Payment Settings", "स्कूल भुगतान"},
       .icon = AppIcons::qrCode,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<SchoolPaymentSettingsPage>()},
  };
}
