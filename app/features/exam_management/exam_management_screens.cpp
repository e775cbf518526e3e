/*
 * Declares the exam list and the marks screen for the app's navigation, each with its path,
 * titles, drawer place and page builder. Both share one access rule and differ in the permission
 * asked for. The list page pushes "/exam_marks" with an exam as its argument, so that path must
 * match the constant there.
 */
#include "features/exam_management/exam_management_screens.h"

#include "features/exam_management/presentation/exam_management_page.h"
#include "features/exam_management/presentation/exam_marks_page.h"

std::vector<AppScreen> examManagementScreens() {
  using R = UserRole;
  // Keeps roles and school requirements identical for both screens; only the permission varies.
  const auto access = [](const char* permission) {
    return ScreenAccess{.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher}),
                        .permission = permission,
                        .needsSchool = true,
                        .schoolOperation = true};
  };
  return {
      {.path = "/exams",
       .name = "examManagement",
       .title = {"Exams", "परीक्षा"},
       .icon = AppIcons::quiz,
       .access = access("exam.view"),
       .drawer = {{.group = DrawerGroupId::academics, .order = 30}},
       .transition = kit::Transition::slide(),
       .build = pageOf<ExamManagementPage>()},
      {.path = "/exam_marks",
       .name = "examMarks",
       .title = {"Exam Marks", "परीक्षा अंक"},
       .icon = AppIcons::grading,
       .access = access("exam.edit"),
       .drawer = {{.group = DrawerGroupId::academics, .order = 40}},
       .transition = kit::Transition::slide(),
       .build = pageFromRoute<ExamMarksPage>()},
  };
}
