#include "features/branding/branding_screens.h"

#include "features/branding/presentation/branding_entry_page.h"

std::vector<AppScreen> brandingScreens() {
  using R = UserRole;
  return {
      // The page chooses whose branding it edits and asks for a school itself when it has none.
      {.path = "/branding",
       .name = "branding",
       .title = {"Branding & Print", "ब्रांडिंग व प्रिंट"},
       .icon = AppIcons::brandingWatermark,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin})},
       .drawer = {{.group = DrawerGroupId::documents, .order = 20}},
       .build = pageOf<BrandingEntryPage>()},
  };
}
