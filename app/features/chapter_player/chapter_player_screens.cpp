/*
 * Declares the feature's single screen, the chapter player, with its route, title, icon and the
 * three roles admitted; the page is built from the route.
 */
#include "features/chapter_player/chapter_player_screens.h"

#include "features/chapter_player/presentation/chapter_player_page.h"

std::vector<AppScreen> chapterPlayerScreens() {
  using R = UserRole;
  return {
      {.path = "/chapter_player",
       .name = "chapter_player",
       .title = {"Chapter Player", "चैप्टर प्लेयर"},
       .icon = AppIcons::playArrow,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .build = pageFromRoute<ChapterPlayerPage>()},
  };
}
