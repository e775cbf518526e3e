#include "features/analytics_ai/analytics_ai_screens.h"

#include "features/analytics_ai/presentation/school_analytics_page.h"

std::vector<AppScreen> analyticsAiScreens() {
  using R = UserRole;
  return {
      {.path = "/analytics",
       .name = "analytics",
       .title = {"Analytics", "विश्लेषण"},
       .icon = AppIcons::analytics,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true},
       .drawer = {{.group = DrawerGroupId::reports, .order = 30}},
       .transition = kit::Transition::slide(),
       .build = pageOf<SchoolAnalyticsPage>()},
  };
}
