/*
 * Returns this feature's one screen entry: the /school_mode path, whose role set holds the
 * principal alone, built as a SchoolModePage.
 */
#include "features/school_mode/school_mode_screens.h"

#include "features/school_mode/presentation/school_mode_page.h"

std::vector<AppScreen> schoolModeScreens() {
  using R = UserRole;
  return {
      {.path = "/school_mode",
       .name = "schoolMode",
       .title = {"School Mode — Content Import", "स्कूल मोड — सामग्री इम्पोर्ट"},
       .icon = AppIcons::usb,
       .access = {.roles = RoleSet::of({R::principal})},
       .build = pageOf<SchoolModePage>()},
  };
}
