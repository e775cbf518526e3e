/*
 * Describes the homework screen as a single entry: its route, its title in two languages, the
 * roles and school conditions for access, its place in the drawer and the page it builds.
 */
#include "features/homework/homework_screens.h"

#include "features/homework/presentation/homework_page.h"

std::vector<AppScreen> homeworkScreens() {
  using R = UserRole;
  return {
      {.path = "/homework",
       .name = "homework",
       .title = {"Homework", "गृहकार्य"},
       .icon = AppIcons::assignment,
       .access = {.roles =
                      RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser}),
                  .needsSchool = true,
                  .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::academics, .order = 50}},
       .build = pageOf<HomeworkPage>()},
  };
}
