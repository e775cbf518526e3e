#include "features/timetable/timetable_screens.h"

#include "features/timetable/presentation/ai_auto_generator_page.h"

std::vector<AppScreen> timetableScreens() {
  using R = UserRole;
  return {
      {.path = "/ai_auto_generator",
       .name = "aiAutoGenerator",
       .title = {"AI Auto Timetable Generator", "AI ऑटो टाइमटेबल जनरेटर"},
       .icon = AppIcons::sparkle,
       .access = {.roles = RoleSet::of({R::principal})},
       .build = pageOf<AiAutoGeneratorPage>()},
  };
}
