/*
 * Describes twelve screens as plain data: each entry joins a path and a name to a title in English
 * and Hindi, an icon, an access rule, a slide transition and a builder for one page type. The page
 * classes are used here solely as template arguments of pageOf, which is why all their headers are
 * included. The function keeps no state between calls, so a screen is added or changed by editing
 * its entry, along with the include of its page.
 */
#include "features/ngo_ecosystem/ngo_ecosystem_screens.h"

#include "features/ngo_ecosystem/presentation/pages/annual_transparency_report_page.h"
#include "features/ngo_ecosystem/presentation/pages/event_registration_page.h"
#include "features/ngo_ecosystem/presentation/pages/impact_stories_page.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_admin_ecosystem_page.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_ecosystem_hub_page.h"
#include "features/ngo_ecosystem/presentation/pages/ngo_map_page.h"
#include "features/ngo_ecosystem/presentation/pages/project_adoption_page.h"
#include "features/ngo_ecosystem/presentation/pages/project_gallery_page.h"
#include "features/ngo_ecosystem/presentation/pages/public_document_center_page.h"
#include "features/ngo_ecosystem/presentation/pages/public_feedback_page.h"
#include "features/ngo_ecosystem/presentation/pages/scholarship_sponsorship_page.h"
#include "features/ngo_ecosystem/presentation/pages/volunteer_management_page.h"

// The vector is built anew on each call and handed over by value, so a caller that changes its
// copy affects no other. Its order is the order of the entries below. The local alias R only
// shortens the role names in the one entry that lists roles.
std::vector<AppScreen> ngoEcosystemScreens() {
  using R = UserRole;
  // Designated initializers have to follow the order in which AppScreen declares its members, and
  // a member left out takes its default. This matters for access: eleven entries set isPublic,
  // while "/ngo_admin" leaves it at its default and lists superAdmin and ngoAdmin instead. A new
  // entry therefore needs a deliberate choice between the two forms. Titles are not shared with
  // the pages: the annual report and event registration pages pass the same texts to their own
  // scaffold, so a renamed screen has to be changed in both places.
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
      {.path = "/project_gallery",
       .name = "projectGallery",
       .title = {"Project Gallery", "प्रोजेक्ट गैलरी"},
       .icon = AppIcons::photoLibrary,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<ProjectGalleryPage>()},
      {.path = "/documents",
       .name = "documentCenter",
       .title = {"Document Center", "दस्तावेज़ केंद्र"},
       .icon = AppIcons::folderOpen,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<PublicDocumentCenterPage>()},
      {.path = "/feedback",
       .name = "publicFeedback",
       .title = {"Feedback", "प्रतिक्रिया"},
       .icon = AppIcons::feedback,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<PublicFeedbackPage>()},
      {.path = "/ngo_map",
       .name = "ngoMap",
       .title = {"Map", "मानचित्र"},
       .icon = AppIcons::map,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<NgoMapPage>()},
      {.path = "/ngo_hub",
       .name = "ngoHub",
       .title = {"NGO Transparency Hub", "पारदर्शिता केंद्र"},
       .icon = AppIcons::hub,
       .access = {.isPublic = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<NgoEcosystemHubPage>()},
  };
}
