/*
 * Declares the assessment screen for the app: the path "/assessment", its titles in two languages,
 * its place in the academics drawer group, the five roles given access, and AssessmentPage as the
 * page to build.
 */
#include "features/assessment/assessment_screens.h"

#include "features/assessment/presentation/assessment_page.h"

std::vector<AppScreen> assessmentScreens() {
  using R = UserRole;
  return {
      {.path = "/assessment",
       .name = "assessment",
       .title = {"Assessment", "मूल्यांकन"},
       .icon = AppIcons::factCheck,
       .access = {.roles =
                      RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser}),
                  .needsSchool = true,
                  .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::academics, .order = 60}},
       .transition = kit::Transition::slide(),
       .build = pageOf<AssessmentPage>()},
  };
}
