/*
 * Describes the resume screen to the app; it sets neither roles nor a drawer entry, and pageOf
 * builds it without route data.
 */
#include "features/classroom_resume/classroom_resume_screens.h"

#include "features/classroom_resume/presentation/classroom_resume_page.h"

std::vector<AppScreen> classroomResumeScreens() {
  return {
      {.path = "/classroom_resume",
       .name = "classroomResume",
       .title = {"Welcome Back", "वापस स्वागत है"},
       .icon = AppIcons::history,
       .transition = kit::Transition::fade(),
       .build = pageOf<ClassroomResumePage>()},
  };
}
