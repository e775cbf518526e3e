/*
 * Registers the certificates page as a screen: its route, bilingual title and icon, and the roles,
 * permission and school it is declared to need.
 */
#include "features/certificates/certificates_screens.h"

#include "features/certificates/presentation/certificates_page.h"

std::vector<AppScreen> certificatesScreens() {
  using R = UserRole;
  return {
      {.path = "/certificates",
       .name = "certificates",
       .title = {"Certificates", "प्रमाण पत्र"},
       .icon = AppIcons::premiumBadge,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}),
                  .permission = "certificates.view",
                  .needsSchool = true,
                  .schoolOperation = true},
       .build = pageOf<CertificatesPage>()},
  };
}
