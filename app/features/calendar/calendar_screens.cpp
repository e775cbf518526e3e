/*
 * Describes the calendar's single screen: it needs a school, sits in the academics drawer group
 * and opens a CalendarPage.
 */
#include "features/calendar/calendar_screens.h"

#include "features/calendar/presentation/calendar_page.h"

std::vector<AppScreen> calendarScreens() {
  return {
      {.path = "/calendar",
       .name = "calendar",
       .title = {"Calendar", "कैलेंडर"},
       .icon = AppIcons::event,
       .access = {.needsSchool = true},
       .drawer = {{.group = DrawerGroupId::academics, .order = 90}},
       .build = pageOf<CalendarPage>()},
  };
}
