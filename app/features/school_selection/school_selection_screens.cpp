#include "features/school_selection/school_selection_screens.h"

#include "features/school_selection/presentation/public_school_finder_page.h"
#include "features/school_selection/presentation/school_preview_page.h"
#include "features/school_selection/presentation/school_selection_wizard_page.h"

std::vector<AppScreen> schoolSelectionScreens() {
  return {
      {.path = "/school_select",
       .name = "schoolSelect",
       .access = {.isPublic = true},
       .transition = kit::Transition::fade(),
       .build = [](kit::ProviderContainer&, const kit::RouterState& s) -> QWidget* { return SchoolSelectionWizardPage::fromRoute(s); }},
      {.path = "/school_preview",
       .name = "schoolPreview",
       .access = {.isPublic = true},
       .transition = kit::Transition::fade(),
       .build = [](kit::ProviderContainer&, const kit::RouterState& s) -> QWidget* { return SchoolPreviewPage::fromRoute(s); }},
      {.path = "/school_finder",
       .name = "schoolFinder",
       .access = {.isPublic = true},
       .transition = kit::Transition::fade(),
       .build = [](kit::ProviderContainer&, const kit::RouterState&) -> QWidget* { return new PublicSchoolFinderPage; }},
  };
}
