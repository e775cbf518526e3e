/*
 * Describes the online class link manager as one app screen: its route, a title in two languages,
 * its place in the teaching drawer and the three roles admitted.
 */
#include "features/online_class/online_class_screens.h"

#include "features/online_class/presentation/online_class_manager_page.h"

std::vector<AppScreen> onlineClassScreens() {
  using R = UserRole;
  return {
      {.path = "/online_class_links",
       .name = "onlineClassManager",
       .title = {"Online Class Links", "ऑनलाइन क्लास लिंक"},
       .icon = AppIcons::playlistAdd,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .drawer = {{.group = DrawerGroupId::teaching, .order = 30}},
       .build = pageOf<OnlineClassManagerPage>()},
  };
}
