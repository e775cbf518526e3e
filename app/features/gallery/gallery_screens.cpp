/*
 * Registers the gallery page with its route, its title in two languages and its drawer entry for
 * six roles, of which parent alone gets no managing controls on the page.
 */
#include "features/gallery/gallery_screens.h"

#include "features/gallery/presentation/school_gallery_page.h"

std::vector<AppScreen> galleryScreens() {
  using R = UserRole;
  return {
      {.path = "/school_gallery",
       .name = "schoolGallery",
       .title = {"School Gallery", "स्कूल गैलरी"},
       .icon = AppIcons::photoLibrary,
       .drawer = {{.group = DrawerGroupId::common,
                   .order = 10,
                   .roles = RoleSet::of(
                       {R::superAdmin, R::ngoAdmin, R::principal, R::teacherAdmin, R::teacher, R::parent})}},
       .build = pageOf<SchoolGalleryPage>()},
  };
}
