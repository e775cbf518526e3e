/*
 * Describes the student screens as data: each entry ties a route path to its title, icon, access
 * rule and the page built from the route. The import and the form both ask for the create
 * permission, while the list asks for the view permission. The ID card names no permission and is
 * the one entry that admits parents. The import and the list also carry a drawer entry; the other
 * two have none.
 */
#include "features/student_management/student_management_screens.h"

#include "features/student_management/presentation/student_bulk_import_page.h"
#include "features/student_management/presentation/student_form_page.h"
#include "features/student_management/presentation/student_id_card_page.h"
#include "features/student_management/presentation/student_management_page.h"

std::vector<AppScreen> studentManagementScreens() {
  using R = UserRole;
  // Designated initialisers must follow the order in which the struct declares its fields, and a
  // field left out keeps its default, so a new entry has to spell out each access condition it
  // needs. The two drawer entries share the people group, with order 10 for the list and 50 for
  // the import.
  return {
      {.path = "/student_bulk_import",
       .name = "studentBulkImport",
       .title = {"Bulk Import Students", "बल्क छात्र"},
       .icon = AppIcons::uploadFile,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}),
                  .permission = "student.create",
                  .needsSchool = true,
                  .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::people, .order = 50}},
       .build = pageFromRoute<StudentBulkImportPage>()},
      {.path = "/student_form",
       .name = "studentForm",
       .title = {"Add Student", "छात्र जोड़ें"},
       .icon = AppIcons::personAdd,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}),
                  .permission = "student.create",
                  .needsSchool = true,
                  .schoolOperation = true},
       .build = pageFromRoute<StudentFormPage>()},
      {.path = "/student_id_card",
       .name = "studentIdCard",
       .title = {"ID Card", "आईडी कार्ड"},
       .icon = AppIcons::badge,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher, R::parent}),
                  .needsSchool = true,
                  .schoolOperation = true},
       .build = pageFromRoute<StudentIdCardPage>()},
      {.path = "/students",
       .name = "studentManagement",
       .title = {"Students", "छात्र"},
       .icon = AppIcons::groups,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}),
                  .permission = "student.view",
                  .needsSchool = true,
                  .schoolOperation = true,
                  .schoolOperationBelow = true},
       .drawer = {{.group = DrawerGroupId::people, .order = 10}},
       .build = pageFromRoute<StudentManagementPage>()},
  };
}
