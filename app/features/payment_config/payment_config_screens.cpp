/*
 * Describes the five payment screens as plain data: two settings pages, two payment histories and
 * the verification page. Each entry joins a path and name with a title in two languages, an icon,
 * an access rule, a slide transition and the builder of its page. Nothing is opened here; the
 * function only returns the list.
 */
#include "features/payment_config/payment_config_screens.h"

#include "features/payment_config/presentation/donor_payment_history_page.h"
#include "features/payment_config/presentation/parent_payment_history_page.h"
#include "features/payment_config/presentation/payment_settings_page.h"
#include "features/payment_config/presentation/payment_verification_page.h"

// An empty role set does not shut a page to everyone: the NGO settings name no role, yet the
// administrators mentioned below open them. The school settings alone set needsSchool, and
// verification alone has a drawer entry, in the finance group at order 40. The other four entries
// give no drawer place.
std::vector<AppScreen> paymentConfigScreens() {
  using R = UserRole;
  // The settings pages: super and NGO administrators open both, a principal the school's.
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
      {.path = "/parent_payments",
       .name = "parentPayments",
       .title = {"Fee Payments", "शुल्क भुगतान"},
       .icon = AppIcons::payments,
       .access = {.roles = RoleSet::of({R::principal, R::parent})},
       .transition = kit::Transition::slide(),
       .build = pageOf<ParentPaymentHistoryPage>()},
      {.path = "/donor_payments",
       .name = "donorPayments",
       .title = {"Donation History", "दान इतिहास"},
       .icon = AppIcons::favorite,
       .access = {.roles = RoleSet::of({R::parent, R::publicUser})},
       .transition = kit::Transition::slide(),
       .build = pageOf<DonorPaymentHistoryPage>()},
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
