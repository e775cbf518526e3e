#include "features/chapter_player/chapter_player_screens.h"

#include "features/chapter_player/presentation/chapter_player_page.h"

std::vector<AppScreen> chapterPlayerScreens() {
  using R = UserRole;
  return {
      {.path = "/chapter_player",
       .name = "chapter_player",
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .build = [](kit::ProviderContainer&, const kit::RouterState& s) -> QWidget* { return ChapterPlayerPage::fromRoute(s); }},
  };
}
