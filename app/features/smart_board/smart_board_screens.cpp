#include "features/smart_board/smart_board_screens.h"

#include "features/smart_board/presentation/pages/manual_video/manual_video_page.h"
#include "features/smart_board/presentation/pages/online_class_manager/online_class_manager_page.h"
#include "features/smart_board/presentation/pages/smart_board/smart_board_page.h"
#include "features/smart_board/runtime/player/chapter_player_page.h"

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
       .build = pageOf<SmartBoardPage>()},
      {.path = "/online_class_links",
       .name = "onlineClassManager",
       .title = {"Online Class Links", "ऑनलाइन क्लास लिंक"},
       .icon = AppIcons::playlistAdd,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .drawer = {{.group = DrawerGroupId::teaching, .order = 30}},
       .build = pageOf<OnlineClassManagerPage>()},
      {.path = "/manual_video",
       .name = "manualVideo",
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser})},
       .transition = kit::Transition::fade(),
       .build = pageOf<ManualVideoPage>()},
      {.path = "/chapter_player",
       .name = "chapter_player",
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .build = [](kit::ProviderContainer&, const kit::RouterState& s) -> QWidget* { return ChapterPlayerPage::fromRoute(s); }},
  };
}
