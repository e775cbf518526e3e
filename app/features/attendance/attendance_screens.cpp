/*
 * Describes the two attendance screens, the marking page and the register, as AppScreen values.
 * Each entry ties a path to its titles, icon, access conditions, drawer place and the page type
 * that pageOf builds.
 */
#include "features/attendance/attendance_screens.h"

#include "features/attendance/presentation/attendance_page.h"
#include "features/attendance/presentation/physical_attendance_register_page.h"

std::vector<AppScreen> attendanceScreens() {
  using R = UserRole;
  // Both entries spell out the same roles, permission and school conditions; a change to who may
  // open attendance has to be made in each.
  return {
      {.path = "/attendance",
       .name = "attendance",
       .title = {"Attendance", "उपस्थिति"},
       .icon = AppIcons::personCheck,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}),
                  .permission = "attendance.view",
                  .needsSchool = true,
                  .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::academics, .order = 10}},
       .build = pageOf<AttendancePage>()},
      {.path = "/attendance_register",
       .name = "attendance_register",
       .title = {"Attendance Register", "हाज़िरी रजिस्टर"},
       .icon = AppIcons::calendarMonth,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}),
                  .permission = "attendance.view",
                  .needsSchool = true,
                  .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::academics, .order = 20}},
       .build = pageOf<PhysicalAttendanceRegisterPage>()},
  };
}
