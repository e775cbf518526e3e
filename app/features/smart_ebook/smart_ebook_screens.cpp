/*
 * Lists the feature's one routed screen, the book index page, with its titles and the roles let
 * in; the chapter reader opens over the window and has no route.
 */
#include "features/smart_ebook/smart_ebook_screens.h"

#include "features/smart_ebook/presentation/book_index_manager_page.h"

std::vector<AppScreen> smartEbookScreens() {
  using R = UserRole;
  return {
      {.path = "/smart_ebook",
       .name = "smartEbook",
       .title = {"Smart E-Book", "स्मार्ट e-बुक"},
       .icon = AppIcons::autoStories,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser})},
       .build = pageOf<BookIndexManagerPage>()},
  };
}
