/*
 * Describes the feature's single screen as plain data: its path and title, the roles that may open
 * it, its place in the drawer and how its page is built from a route.
 */
#include "features/whiteboard/whiteboard_screens.h"

#include "features/whiteboard/presentation/whiteboard_page.h"

std::vector<AppScreen> whiteboardScreens() {
  using R = UserRole;
  return {
      {.path = "/whiteboard",
       .name = "whiteboard",
       .title = {"Whiteboard", "व्हाइटबोर्ड"},
       .icon = AppIcons::drawingPen,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser})},
       .drawer = {{.group = DrawerGroupId::teaching, .order = 50}},
       .build = pageFromRoute<WhiteboardPage>()},
  };
}
