/*
 * Declares the two face screens, attendance and enrolment, as routing entries that carry their
 * path, titles, access rules and page builder.
 */
#include "features/face_recognition/face_recognition_screens.h"

#include "features/face_recognition/presentation/face_attendance_page.h"
#include "features/face_recognition/presentation/face_enrollment_page.h"

std::vector<AppScreen> faceRecognitionScreens() {
  using R = UserRole;
  // Both entries admit the same three roles and need a school. Attendance also names a permission
  // and a place in the drawer; enrolment has neither, so a change to one entry's access does not
  // reach the other.
  return {
      {.path = "/face_attendance",
       .name = "faceAttendance",
       .title = {"Face Attendance", "फेस उपस्थिति"},
       .icon = AppIcons::face,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}),
                  .permission = "attendance.create",
                  .needsSchool = true,
                  .schoolOperation = true},
       .drawer = {{.group = DrawerGroupId::people, .order = 40}},
       .build = pageOf<FaceAttendancePage>()},
      {.path = "/face_enrollment",
       .name = "faceEnrollment",
       .title = {"Face Enrollment", "चेहरा पंजीकरण"},
       .icon = AppIcons::face,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}),
                  .needsSchool = true,
                  .schoolOperation = true},
       .build = pageFromRoute<FaceEnrollmentPage>()},
  };
}
