#include "features/ngo_ecosystem/ngo_ecosystem_screens.h"

#include "features/ngo_ecosystem/presentation/pages/annual_transparency_report_page.h"
#include "features/ngo_ecosystem/presentation/pages/event_registration_page.h"
#include "features/ngo_ecosystem/presentation/pages/impact_stories_page.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_admin_ecosystem_page.h"
#include "features/ngo_ecosystem/presentation/pages/project_adoption_page.h"
#include "features/ngo_ecosystem/presentation/pages/scholarship_sponsorship_page.h"
#include "features/ngo_ecosystem/presentation/pages/volunteer_management_page.h"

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
      {.path = "/volunteers",
       .name = "volunteers",
       .title = {"Volunteer", "स्वयंसेवक"},
       .icon = AppIcons::volunteerActivism,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<VolunteerManagementPage>()},
      {.path = "/ngo_events",
       .name = "ngoEvents",
       .title = {"Event Registration", "कार्यक्रम पंजीकरण"},
       .icon = AppIcons::event,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<EventRegistrationPage>()},
      {.path = "/scholarship",
       .name = "scholarshipSponsorship",
       .title = {"Scholarship Sponsorship", "छात्रवृत्ति"},
       .icon = AppIcons::school,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<ScholarshipSponsorshipPage>()},
      {.path = "/project_adoption",
       .name = "projectAdoption",
       .title = {"Adopt a Project", "प्रोजेक्ट गोद लें"},
       .icon = AppIcons::volunteerActivism,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<ProjectAdoptionPage>()},
      {.path = "/impact_stories",
       .name = "impactStories",
       .title = {"Impact Stories", "प्रभाव कथाएँ"},
       .icon = AppIcons::summary,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<ImpactStoriesPage>()},
  };
}
