/*
 * Describes the timetable screens as data: each entry gives a path, a name, a title in two
 * languages, an icon and the factory that builds its page.
 */
#include "features/timetable/timetable_screens.h"

#include "features/timetable/presentation/ai_auto_generator_page.h"
#include "features/timetable/presentation/pages/timetable_builder/auto_timetable_builder_page.h"
#include "features/timetable/presentation/today_timeline_page.h"

std::vector<AppScreen> timetableScreens() {
  using R = UserRole;
  // Designated initialisers must follow the order in which AppScreen declares its members, and a
  // member left out takes its default. The generator thus has no drawer entry of its own, and the
  // timeline sets no access rule. The two drawer entries share a group and differ in their order,
  // 70 and 80.
  return {
      {.path = "/timetable",
       .name = "timetable",
       .title = {"Timetable", "समय-सारणी"},
       .icon = AppIcons::schedule,
       .access = {.needsSchool = true, .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::academics, .order = 70}},
       .build = pageOf<AutoTimetableBuilderPage>()},
      {.path = "/ai_auto_generator",
       .name = "aiAutoGenerator",
       .title = {"AI Auto Timetable Generator", "AI ऑटो टाइमटेबल जनरेटर"},
       .icon = AppIcons::sparkle,
       .access = {.roles = RoleSet::of({R::principal})},
       .build = pageOf<AiAutoGeneratorPage>()},
      {.path = "/today_timeline",
       .name = "todayTimeline",
       .title = {"Today Timeline", "आज की समय-रेखा"},
       .icon = AppIcons::today,
       .drawer = {{.group = DrawerGroupId::academics, .order = 80}},
       .build = pageOf<TodayTimelinePage>()},
  };
}
