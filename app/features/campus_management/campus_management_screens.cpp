#include "features/campus_management/campus_management_screens.h"

#include "features/campus_management/presentation/document_vault_page.h"
#include "features/campus_management/presentation/lost_found_page.h"

std::vector<AppScreen> campusManagementScreens() {
  using R = UserRole;
  return {
      {.path = "/document_vault",
       .name = "documentVault",
       .title = {"Document Vault", "दस्तावेज़ तिजोरी"},
       .icon = AppIcons::lock,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true},
       .transition = kit::Transition::slide(),
       .build = pageOf<DocumentVaultPage>()},
      {.path = "/lost_found",
       .name = "lostFound",
       .title = {"Lost & Found", "खोया-पाया"},
       .icon = AppIcons::search,
       .access = {.roles = RoleSet::of({R::principal, R::teacher, R::parent, R::student}), .needsSchool = true},
       .drawer = {{.group = DrawerGroupId::campus, .order = 80}},
       .transition = kit::Transition::slide(),
       .build = pageOf<LostFoundPage>()},
  };
}
