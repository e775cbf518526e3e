/*
 * Describes four pages to the router: path, title, icon, page builder and the roles that may open
 * each. Only the lab has a drawer entry; the course and the test are opened by their paths from
 * the pages of this feature, so a path changed here has to change in those calls as well.
 */
#include "features/english_lab/english_lab_screens.h"

#include "core/english_level/presentation/english_level_settings_page.h"
#include "features/english_lab/presentation/english_course_page.h"
#include "features/english_lab/presentation/english_level_test_page.h"
#include "features/english_lab/presentation/english_speaking_lab_page.h"

std::vector<AppScreen> englishLabScreens() {
  using R = UserRole;
  // Shared by the lab, the course and the test. The teaching level settings below have a narrower
  // set, without students and public users.
  const RoleSet learners =
      RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser});
  return {
      {.path = "/english_lab",
       .name = "englishLab",
       .title = {"English Lab", "इंग्लिश लैब"},
       .icon = AppIcons::speakingHead,
       .access = {.roles = learners},
       .drawer = {{.group = DrawerGroupId::teaching, .order = 60}},
       .build = pageOf<EnglishSpeakingLabPage>()},
      {.path = "/english_course",
       .name = "englishCourse",
       .title = {"English Course", "English कोर्स"},
       .icon = AppIcons::menuBook,
       .access = {.roles = learners},
       .build = pageOf<EnglishCoursePage>()},
      {.path = "/english_level_test",
       .name = "englishLevelTest",
       .title = {"English Level Test", "English लेवल टेस्ट"},
       .icon = AppIcons::quiz,
       .access = {.roles = learners},
       .build = pageOf<EnglishLevelTestPage>()},
      {.path = "/english_level_settings",
       .name = "englishLevelSettings",
       .title = {"English Teaching Level", "English शिक्षण स्तर"},
       .icon = AppIcons::tune,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .build = pageOf<EnglishLevelSettingsPage>()},
  };
}
