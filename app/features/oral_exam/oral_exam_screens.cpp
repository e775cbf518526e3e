/*
 * Describes the oral exam's single route: path, bilingual title, icon, drawer place, fade
 * transition and the three roles it lists for access, with OralExamPage as its page.
 */
#include "features/oral_exam/oral_exam_screens.h"

#include "features/oral_exam/presentation/oral_exam_page.h"

std::vector<AppScreen> oralExamScreens() {
  using R = UserRole;
  return {
      {.path = "/oral_exam",
       .name = "oralExam",
       .title = {"Oral Exam", "मौखिक परीक्षा"},
       .icon = AppIcons::hearing,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .drawer = {{.group = DrawerGroupId::teaching, .order = 70}},
       .transition = kit::Transition::fade(),
       .build = pageOf<OralExamPage>()},
  };
}
