/*
 * Describes the campus screens as data: each entry joins a path with a title in two languages, an
 * icon, optional access and drawer settings, and the function that makes the page. No page is
 * created while the list is put together. The audit trail page is listed under two paths, once as
 * a screen of its own and once embedded in the administrator console.
 */
#include "features/campus_management/campus_management_screens.h"

#include "features/campus_management/presentation/audit_trail_page.h"
#include "features/campus_management/presentation/campus_hub_page.h"
#include "features/campus_management/presentation/canteen_management_page.h"
#include "features/campus_management/presentation/csr_campus_page.h"
#include "features/campus_management/presentation/disaster_recovery_page.h"
#include "features/campus_management/presentation/document_vault_page.h"
#include "features/campus_management/presentation/lost_found_page.h"
#include "features/campus_management/presentation/smart_alerts_page.h"

// An entry without .access or .drawer takes the defaults of AppScreen. RoleSet::none() names no
// role at all, which differs from leaving .access out, so the two must not be swapped.
std::vector<AppScreen> campusManagementScreens() {
  using R = UserRole;
  // Designated initialisers have to follow the order in which AppScreen declares its fields, so a
  // new setting goes in at its declared place. Only the hub, the canteen and lost and found have a
  // drawer entry; their orders 10, 40 and 80 leave room between them in the campus group.
  return {
      {.path = "/campus",
       .name = "campus",
       .title = {"Campus Hub", "परिसर हब"},
       .icon = AppIcons::hub,
       .drawer = {{.group = DrawerGroupId::campus, .order = 10}},
       .transition = kit::Transition::slide(),
       .build = pageOf<CampusHubPage>()},
      {.path = "/canteen",
       .name = "canteen",
       .title = {"Canteen", "कैंटीन"},
       .icon = AppIcons::restaurant,
       .access = {.roles = RoleSet::of({R::principal, R::parent, R::student}), .needsSchool = true},
       .drawer = {{.group = DrawerGroupId::campus, .order = 40}},
       .transition = kit::Transition::slide(),
       .build = pageOf<CanteenManagementPage>()},
      {.path = "/csr_campus",
       .name = "csrCampus",
       .title = {"CSR Management", "CSR प्रबंधन"},
       .icon = AppIcons::business,
       .access = {.roles = RoleSet::none(), .needsSchool = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<CsrCampusPage>()},
      {.path = "/smart_alerts",
       .name = "smartAlerts",
       .title = {"Smart Alerts", "स्मार्ट अलर्ट"},
       .icon = AppIcons::notifications,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<SmartAlertsPage>()},
      {.path = "/disaster_recovery",
       .name = "disasterRecovery",
       .title = {"Disaster Recovery", "आपदा पुनर्प्राप्ति"},
       .icon = AppIcons::backup,
       .access = {.roles = RoleSet::none(), .needsSchool = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<DisasterRecoveryPage>()},
      {.path = "/audit_trail",
       .name = "auditTrail",
       .title = {"Audit Trail", "ऑडिट ट्रेल"},
       .icon = AppIcons::history,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<AuditTrailPage>()},
      // The same trail inside the super-administrator console's frame.
      {.path = "/admin/security/audit",
       .title = {"Audit Logs", "ऑडिट लॉग"},
       .icon = AppIcons::history,
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         // A lambda stands here because this page takes an extra option, which the plain pageOf
         // form of the other entries does not pass. The page is created without a parent, so
         // whoever calls .build has to take it over.
         return new AuditTrailPage(c, {.embedded = true});
       }},
      {.path = "/document_vault",
       .name = "documentVault",
       .title = {"Document Vault", "दस्तावेज़ तिजोरी"},
       .icon = AppIcons::lock,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<DocumentVaultPage>()},
      {.path = "/lost_found",
       .name = "lostFound",
       .title = {"Lost & Found", "खोया-पाया"},
       .icon = AppIcons::search,
       .access = {.roles = RoleSet::of({R::principal, R::teacher, R::parent, R::student}), .needsSchool = true},
       .drawer = {{.group = DrawerGroupId::campus, .order = 80}},
       .transition = kit::Transition::slide(),
       .build = pageOf<LostFoundPage>()},
  };
}
