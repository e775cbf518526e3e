#include "features/attendance/attendance_screens.h"

#include "features/attendance/presentation/attendance_page.h"

std::vector<AppScreen> attendanceScreens() {
  using R = UserRole;
  return {
      {.path = "/attendance",
       .name = "attendance",
       .title = {"Attendance", "उपस्थिति"},
       .icon = AppIcons::personCheck,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}),
                  .needsSchool = true,
                  .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::academics, .order = 10}},
       .build = pageOf<AttendancePage>()},
  };
}
