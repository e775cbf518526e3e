#include "features/ngo_ecosystem/ngo_ecosystem_screens.h"

#include "features/ngo_ecosystem/presentation/pages/annual_transparency_report_page.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_admin_ecosystem_page.h"

std::vector<AppScreen> ngoEcosystemScreens() {
  using R = UserRole;
  return {
      {.path = "/annual_report",
       .name = "annualReport",
       .title = {"Annual Report", "वार्षिक रिपोर्ट"},
       .icon = AppIcons::summary,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<AnnualTransparencyReportPage>()},
      {.path = "/ngo_admin",
       .name = "ngoAdminEcosystem",
       .title = {"NGO Admin", "प्रशासन"},
       .icon = AppIcons::adminPanelSettings,
       .access = {.roles = RoleSet::of({R::superAdmin, R::ngoAdmin})},
       .transition = kit::Transition::slide(),
       .build = pageOf<NgoAdminEcosystemPage>()},
  };
}
