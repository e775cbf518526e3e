#include "features/template_management/template_management_screens.h"

#include "features/template_management/presentation/pages/bulk_id_generation_page.h"

std::vector<AppScreen> templateManagementScreens() {
  using R = UserRole;
  return {
      {.path = "/bulk_documents",
       .name = "bulkDocuments",
       .title = {"Bulk ID / Documents", "बल्क आईडी/दस्तावेज़"},
       .icon = AppIcons::badgeOutline,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin}), .needsSchool = true},
       .drawer = {{.group = DrawerGroupId::documents, .order = 30}},
       .build = pageOf<BulkIdGenerationPage>()},
  };
}
