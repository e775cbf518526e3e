// Every screen of the application: each feature's own list, one line per feature. A new screen is
// declared in its feature's <feature>_screens.cpp; a new feature adds its line here.
#include "core/routing/presentation/app_screens.h"

#include "features/academic_planning/academic_planning_screens.h"
#include "features/accounts_finance/accounts_finance_screens.h"
#include "features/admin/admin_screens.h"
#include "features/ai_teaching/ai_teaching_screens.h"
#include "features/analytics_ai/analytics_ai_screens.h"
#include "features/assessment/assessment_screens.h"
#include "features/attendance/attendance_screens.h"
#include "features/auth/auth_screens.h"
#include "features/branding/branding_screens.h"
#include "features/calendar/calendar_screens.h"
#include "features/campus_management/campus_management_screens.h"
#include "features/certificates/certificates_screens.h"
#include "features/chapter_player/chapter_player_screens.h"
#include "features/chapter_register/chapter_register_screens.h"
#include "features/classroom_resume/classroom_resume_screens.h"
#include "features/communication/communication_screens.h"
#include "features/content_library/content_library_screens.h"
#include "features/donation_management/donation_management_screens.h"
#include "features/empty_period/empty_period_screens.h"
#include "features/english_lab/english_lab_screens.h"
#include "features/erp_dashboard/erp_dashboard_screens.h"
#include "features/exam_management/exam_management_screens.h"
#include "features/fees_management/fees_management_screens.h"
#include "features/face_recognition/face_recognition_screens.h"
#include "features/gallery/gallery_screens.h"
#include "features/homework/homework_screens.h"
#include "features/hostel_management/hostel_management_screens.h"
#include "features/inventory_management/inventory_management_screens.h"
#include "features/morning_assembly/morning_assembly_screens.h"
#include "features/ngo/ngo_screens.h"
#include "features/ngo_ecosystem/ngo_ecosystem_screens.h"
#include "features/offline_control/offline_control_screens.h"
#include "features/online_class/online_class_screens.h"
#include "features/oral_exam/oral_exam_screens.h"
#include "features/parent/parent_screens.h"
#include "features/payment_config/payment_config_screens.h"
#include "features/payment_reconciliation/payment_reconciliation_screens.h"
#include "features/principal/principal_screens.h"
#include "features/profile/profile_screens.h"
#include "features/public_portal/public_portal_screens.h"
#include "features/school_bell/school_bell_screens.h"
#include "features/school_mode/school_mode_screens.h"
#include "features/school_selection/school_selection_screens.h"
#include "features/schools/schools_screens.h"
#include "features/settings/settings_screens.h"
#include "features/smart_board/smart_board_screens.h"
#include "features/smart_campus/smart_campus_screens.h"
#include "features/smart_ebook/smart_ebook_screens.h"
#include "features/splash/splash_screens.h"
#include "features/staff_management/staff_management_screens.h"
#include "features/staff_payroll/staff_payroll_screens.h"
#include "features/storage_monitor/storage_monitor_screens.h"
#include "features/student/student_screens.h"
#include "features/student_management/student_management_screens.h"
#include "features/template_management/template_management_screens.h"
#include "features/timetable/timetable_screens.h"
#include "features/whiteboard/whiteboard_screens.h"
#include "features/youtube/youtube_screens.h"
#include "root/future_screens.h"

namespace {

// Joins the lists of the features into one and returns it by value; it caches nothing, so each
// call runs each list function again. Only the address of this function leaves the file, through
// the initializer of registered, so that line is what makes the screens known. No check is made
// for two screens with the same location or name: both would end up in the result, and whoever
// reads the list has to cope with them.
std::vector<AppScreen> appScreens() {
  // Starts empty and grows with each list, with no reserve, since the number of screens is known
  // only after the list functions have run.
  std::vector<AppScreen> all;
  // The braces make an initializer_list of function pointers, whose type is deduced from the
  // entries. All of them therefore need the same signature, no parameters and a vector of
  // AppScreen returned by value; a function that returns a reference or takes an argument stops
  // the build here. A list function left out of the braces, by contrast, gives no error in this
  // file: its screens are just absent from the result.
  for (std::vector<AppScreen> (*list)() : {
           // The entries are names without parentheses, so nothing runs until the loop body calls
           // list(). Their order is the order of the result: if splashScreens gave one screen and
           // authScreens two, they would sit at 0 and at 1 and 2, and profileScreens would start
           // at 3. A name entered twice adds its screens twice.
           splashScreens,
           authScreens,
           profileScreens,
           schoolSelectionScreens,
           settingsScreens,
           smartBoardScreens,
           onlineClassScreens,
           youtubeScreens,
           whiteboardScreens,
           adminScreens,
           principalScreens,
           ngoScreens,
           ngoEcosystemScreens,
           donationManagementScreens,
           paymentReconciliationScreens,
           schoolsScreens,
           smartEbookScreens,
           chapterRegisterScreens,
           contentLibraryScreens,
           schoolModeScreens,
           aiTeachingScreens,
           chapterPlayerScreens,
           storageMonitorScreens,
           offlineControlScreens,
           classroomResumeScreens,
           englishLabScreens,
           timetableScreens,
           academicPlanningScreens,
           schoolBellScreens,
           calendarScreens,
           morningAssemblyScreens,
           attendanceScreens,
           faceRecognitionScreens,
           staffManagementScreens,
           studentManagementScreens,
           templateManagementScreens,
           staffPayrollScreens,
           studentScreens,
           feesManagementScreens,
           paymentConfigScreens,
           assessmentScreens,
           analyticsAiScreens,
           examManagementScreens,
           homeworkScreens,
           emptyPeriodScreens,
           oralExamScreens,
           publicPortalScreens,
           accountsFinanceScreens,
           campusManagementScreens,
           communicationScreens,
           hostelManagementScreens,
           inventoryManagementScreens,
           smartCampusScreens,
           erpDashboardScreens,
           certificatesScreens,
           parentScreens,
           galleryScreens,
           brandingScreens,
           futureScreens,
       }) {
    // The call to list() returns a temporary vector that lives until this inner loop ends, so its
    // screens can be moved out rather than copied. The reference has to stay non-const, as
    // std::move on a const screen would quietly copy it. A feature with an empty list adds
    // nothing.
    for (AppScreen& screen : list()) all.push_back(std::move(screen));
  }
  return all;
}

// Handed in when the library loads, before anything can navigate or ask the guard.
const bool registered = (AppScreens::setList(&appScreens), true);

}  // namespace
