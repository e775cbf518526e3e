/*
 * Registers the AI teaching analytics screen with its path, two-language title and fade
 * transition, listing the principal as the one role in its access rule; the build callback makes a
 * new page from the container it is handed.
 */
#include "features/ai_teaching/ai_teaching_screens.h"

#include "features/ai_teaching/presentation/ai_teaching_analytics_page.h"

std::vector<AppScreen> aiTeachingScreens() {
  using R = UserRole;
  return {
      {.path = "/ai_teaching_analytics",
       .name = "aiTeachingAnalytics",
       .title = {"AI Teaching Analytics", "AI शिक्षण विश्लेषण"},
       .icon = AppIcons::insights,
       .access = {.roles = RoleSet::of({R::principal})},
       .transition = kit::Transition::fade(),
       .build = [](kit::ProviderContainer& container, const kit::RouterState&) -> QWidget* {
         return new AiTeachingAnalyticsPage(container);
       }},
  };
}
