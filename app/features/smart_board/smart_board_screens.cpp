/*
 * Builds the route table for three pages: the smart board, the free video player and the live
 * class. The function keeps no state; the page widgets come into being later, when a route's build
 * function runs. All three entries admit the same five roles, but the smart board alone is a home
 * page, for teachers, and alone has a drawer entry.
 */
#include "features/smart_board/smart_board_screens.h"

#include "features/smart_board/presentation/pages/live_class/live_class_page.h"
#include "features/smart_board/presentation/pages/manual_video/manual_video_page.h"
#include "features/smart_board/presentation/pages/smart_board/smart_board_page.h"

std::vector<AppScreen> smartBoardScreens() {
  using R = UserRole;
  return {
      {.path = "/smart_board",
       .name = "smartBoard",
       .title = {"Smart Board", "स्मार्ट बोर्ड"},
       .icon = AppIcons::smartDisplay,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser}), .homeOf = RoleSet::of({R::teacher})},
       .drawer = {{.group = DrawerGroupId::teaching, .order = 10}},
       .transition = kit::Transition::fade(),
       .build = [](kit::ProviderContainer& container, const kit::RouterState& state) -> QWidget* {
         // This route needs its own builder because the route's extra value can ask for the last
         // lesson. The page is told so before it is returned; the other two routes ignore the
         // route state and use pageOf.
         auto* page = new SmartBoardPage(container);
         if (SmartBoardPage::asksForLastLesson(state.extra)) page->openOnLastLesson();
         return page;
       }},
      {.path = "/manual_video",
       .name = "manualVideo",
       .title = {"Play any video", "कोई भी वीडियो चलाएँ"},
       .icon = AppIcons::movie,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser})},
       .transition = kit::Transition::fade(),
       .build = pageOf<ManualVideoPage>()},
      {.path = "/live_class",
       .name = "liveClass",
       .title = {"Live Class", "लाइव कक्षा"},
       .icon = AppIcons::smartDisplay,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser})},
       .transition = kit::Transition::fade(),
       .build = pageOf<LiveClassPage>()},
  };
}
