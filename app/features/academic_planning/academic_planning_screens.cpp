/*
 * Describes the planning feature's screens as plain data: each entry ties a route path and name to
 * a title in two languages, an icon and the page built for it.
 */
#include "features/academic_planning/academic_planning_screens.h"

#include "features/academic_planning/presentation/academic_alerts_page.h"
#include "features/academic_planning/presentation/academic_year_page.h"
#include "features/academic_planning/presentation/subject_completion_page.h"

std::vector<AppScreen> academicPlanningScreens() {
  using R = UserRole;
  // Only the year planner narrows its roles; an entry that leaves out .access takes the default of
  // AppScreen, so a screen meant for some roles must name them.
  return {
      {.path = "/academic_year",
       .name = "academicYear",
       .title = {"Academic Year Planner", "शैक्षणिक सत्र योजना"},
       .icon = AppIcons::calendarMonth,
       .access = {.roles = RoleSet::of({R::principal, R::teacherAdmin, R::teacher})},
       .build = pageOf<AcademicYearPage>()},
      // Both only read: open to everyone the guard lets in.
      {.path = "/subject_completion",
       .name = "subjectCompletion",
       .title = {"Subject Completion", "विषय पूर्णता"},
       .icon = AppIcons::factCheck,
       .build = pageOf<SubjectCompletionPage>()},
      {.path = "/academic_alerts",
       .name = "academicAlerts",
       .title = {"Academic Alerts", "शैक्षणिक चेतावनियाँ"},
       .icon = AppIcons::warning,
       .build = pageOf<AcademicAlertsPage>()},
  };
}
