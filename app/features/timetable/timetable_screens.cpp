#include "features/timetable/timetable_screens.h"

#include "features/timetable/presentation/today_timeline_page.h"

std::vector<AppScreen> timetableScreens() {
  return {
      {.path = "/today_timeline",
       .name = "todayTimeline",
       .title = {"Today Timeline", "आज की समय-रेखा"},
       .icon = AppIcons::today,
       .drawer = {{.group = DrawerGroupId::academics, .order = 80}},
       .build = pageOf<TodayTimelinePage>()},
  };
}
