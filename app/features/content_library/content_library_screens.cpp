/*
 * Declares the two routes that show ContentLibraryPage: the library itself, with its roles and
 * drawer place, and the embedded variant for the admin console.
 */
#include "features/content_library/content_library_screens.h"

#include "features/content_library/presentation/content_library_page.h"

std::vector<AppScreen> contentLibraryScreens() {
  using R = UserRole;
  return {
      {.path = "/content_library",
       .name = "contentLibrary",
       .title = {"Content Library", "सामग्री पुस्तकालय"},
       .icon = AppIcons::videoLibrary,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser})},
       .drawer = {{.group = DrawerGroupId::teaching, .order = 20}},
       .build = pageOf<ContentLibraryPage>()},
      // The console's library section: embedded, a folder view without the view toggle and "Pick File".
      {.path = "/admin/libraries/manage",
       .title = {"Library List", "पुस्तकालय सूची"},
       .icon = AppIcons::localLibrary,
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* {
         // Built by hand because this variant passes page options. The entry sets neither access
         // nor drawer, so both keep AppScreen's defaults.
         return new ContentLibraryPage(c, {.embedded = true, .folderOnly = true});
       }},
  };
}
