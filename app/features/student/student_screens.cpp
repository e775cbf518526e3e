/*
 * Declares the one route "/student", which builds StudentHomePage.
 */
#include "features/student/student_screens.h"

#include "features/student/presentation/student_home_page.h"

std::vector<AppScreen> studentScreens() {
  using R = UserRole;
  // The same two roles appear twice: `roles` says who may enter, `homeOf` whose home it is.
  return {
      {.path = "/student",
       .name = "studentHome",
       .title = {"My Learning", "मेरी पढ़ाई"},
       .icon = AppIcons::school,
       .access = {.roles = RoleSet::of({R::student, R::publicUser}),
                  .schoolOperation = true,
                  .homeOf = RoleSet::of({R::student, R::publicUser})},
       .transition = kit::Transition::fade(),
       .build = pageOf<StudentHomePage>()},
  };
}
