/*
 * Supplies the app's screen list with a single entry, the video page at /youtube, which opens with
 * a fade and carries five roles as its access set.
 */
#include "features/youtube/youtube_screens.h"

#include "features/youtube/presentation/youtube_page.h"

std::vector<AppScreen> youtubeScreens() {
  using R = UserRole;
  return {
      {.path = "/youtube",
       .name = "youtube",
       .title = {"YouTube", "यूट्यूब"},
       .icon = AppIcons::tv,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser})},
       .transition = kit::Transition::fade(),
       .build = pageOf<YouTubePage>()},
  };
}
