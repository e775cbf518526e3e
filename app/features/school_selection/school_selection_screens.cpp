/*
 * Describes the three screens for finding and confirming a school to the application: path, name,
 * title in two languages, icon, access, transition and page builder. All three are marked public
 * and fade in. The wizard and the preview are built with pageFromRoute and the finder with pageOf,
 * so a page that starts needing its route must change its builder here.
 */
#include "features/school_selection/school_selection_screens.h"

#include "features/school_selection/presentation/public_school_finder_page.h"
#include "features/school_selection/presentation/school_preview_page.h"
#include "features/school_selection/presentation/school_selection_wizard_page.h"

std::vector<AppScreen> schoolSelectionScreens() {
  return {
      {.path = "/school_select",
       .name = "schoolSelect",
       .title = {"Select School", "स्कूल चुनें"},
       .icon = AppIcons::school,
       .access = {.isPublic = true},
       .transition = kit::Transition::fade(),
       .build = pageFromRoute<SchoolSelectionWizardPage>()},
      {.path = "/school_preview",
       .name = "schoolPreview",
       .title = {"Confirm School", "स्कूल पुष्टि"},
       .icon = AppIcons::verified,
       .access = {.isPublic = true},
       .transition = kit::Transition::fade(),
       .build = pageFromRoute<SchoolPreviewPage>()},
      {.path = "/school_finder",
       .name = "schoolFinder",
       .title = {"School Finder", "स्कूल खोजें"},
       .icon = AppIcons::search,
       .access = {.isPublic = true},
       .transition = kit::Transition::fade(),
       .build = pageOf<PublicSchoolFinderPage>()},
  };
}
