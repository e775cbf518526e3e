/*
 * Describes two screens to the app: the register with its chapter grids, placed in the teaching
 * drawer group, and the play page that a grid tile leads to.
 */
#include "features/chapter_register/chapter_register_screens.h"

#include "features/chapter_register/presentation/chapter_register_page.h"
#include "features/chapter_register/presentation/register_video_play_page.h"

std::vector<AppScreen> chapterRegisterScreens() {
  using R = UserRole;
  // The play page has no drawer entry because it needs the chapter list from its route's extra,
  // hence pageFromRoute instead of pageOf. Both screens name the same three roles.
  return {
      {.path = "/chapter_register",
       .name = "chapterRegister",
       .title = {"Chapter Register", "अध्याय रजिस्टर"},
       .icon = AppIcons::menuBook,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .drawer = {{.group = DrawerGroupId::teaching, .order = 40}},
       .transition = kit::Transition::fade(),
       .build = pageOf<ChapterRegisterPage>()},
      {.path = "/register_video_play",
       .name = "registerVideoPlay",
       .title = {"Class Register", "कक्षा रजिस्टर"},
       .icon = AppIcons::movie,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .transition = kit::Transition::fade(),
       .build = pageFromRoute<RegisterVideoPlayPage>()},
  };
}
