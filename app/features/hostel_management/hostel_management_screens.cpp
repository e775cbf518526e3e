/*
 * Declares two routes that build the same page with different options: the school's own route
 * carries an access rule, a drawer place and a transition, while the console's sets none of these
 * itself.
 */
#include "features/hostel_management/hostel_management_screens.h"

#include "features/hostel_management/presentation/hostel_management_page.h"

std::vector<AppScreen> hostelManagementScreens() {
  using R = UserRole;
  return {
      {.path = "/hostel",
       .name = "hostel",
       .title = {"Hostel", "छात्रावास"},
       .icon = AppIcons::bed,
       .access = {.roles = RoleSet::of({R::principal}),
                  .permission = "hostel.view",
                  .needsSchool = true,
                  .schoolOperation = true,
                  .schoolOperationBelow = true},
       .drawer = {{.group = DrawerGroupId::campus, .order = 60}},
       .transition = kit::Transition::slide(),
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         // Empty options leave embedded and provisioningOnly at their defaults; the console's
         // route below switches both on, so a change to the page has to hold for both forms.
         return new HostelManagementPage(c, {});
       }},
      // The console's form: inside its frame, for the school chosen there, hostels and rooms only.
      {.path = "/admin/hostels/manage",
       .title = {"Hostel Management", "छात्रावास"},
       .icon = AppIcons::homeWork,
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         return new HostelManagementPage(c, {.embedded = true, .provisioningOnly = true});
       }},
  };
}
