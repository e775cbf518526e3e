/*
 * Registers the two screens of staff work, the bulk import and the staff page, both limited to
 * principals and teacher admins and both needing a school. They differ in permission: importing
 * asks for "teacher.create", while opening the staff page asks for "teacher.view".
 */
#include "features/staff_management/staff_management_screens.h"

#include "features/staff_management/presentation/personnel_bulk_import_page.h"
#include "features/staff_management/presentation/staff_management_page.h"

std::vector<AppScreen> staffManagementScreens() {
  using R = UserRole;
  // Of the two entries, "/staff" alone names a drawer place and a transition; the import entry
  // sets neither.
  return {
      {.path = "/personnel_bulk_import",
       .name = "personnelBulkImport",
       .title = {"Bulk Import — Teacher / Staff / Parent"},
       .icon = AppIcons::uploadFile,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin}),
                  .permission = "teacher.create",
                  .needsSchool = true,
                  .schoolOperation = true},
       .build = pageFromRoute<PersonnelBulkImportPage>()},
      {.path = "/staff",
       .name = "staff",
       .title = {"Staff", "कर्मचारी"},
       .icon = AppIcons::badge,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin}),
                  .permission = "teacher.view",
                  .needsSchool = true,
                  .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::people, .order = 20}},
       .transition = kit::Transition::slide(),
       .build = pageOf<StaffManagementPage>()},
  };
}
