/*
 * Describes the bell page as a single screen entry: its path, titles, icon, the three roles given
 * access, its place in the drawer and its builder.
 */
#include "features/school_bell/school_bell_screens.h"

#include "features/school_bell/presentation/bell_announcement_page.h"

std::vector<AppScreen> schoolBellScreens() {
  using R = UserRole;
  return {
      {.path = "/bell_announcements",
       .name = "bellAnnouncements",
       .title = {"School Bell", "स्कूल घंटी"},
       .icon = AppIcons::ringingBell,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .drawer = {{.group = DrawerGroupId::campus, .order = 90}},
       .build = pageOf<BellAnnouncementPage>()},
  };
}
