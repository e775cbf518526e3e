// The route table: every location a screen can be reached at, in match order. A page's row is added
// here when the page itself lands; until then its location shows "Page not found". It lives in the
// composition root because it names every feature's pages; the router below knows none of them.
#include "core/routing/presentation/app_router.h"

#include "root/super_admin_routes.h"
#include "core/classroom_snapshot/presentation/classroom_resume_page.h"
#include "core/storage/presentation/storage_monitoring_dashboard_page.h"
#include "core/sync/presentation/offline_control_page.h"
#include "features/admin/presentation/add_teacher_page.h"
#include "features/admin/presentation/user_management_page.h"
#include "features/ai_teaching/presentation/ai_teaching_analytics_page.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/set_password_page.h"
#include "features/chapter_register/presentation/chapter_register_page.h"
#include "features/chapter_register/presentation/register_video_play_page.h"
#include "features/content_library/presentation/content_library_page.h"
#include "features/profile/presentation/profile_page.h"
#include "features/school_mode/presentation/school_mode_page.h"
#include "features/school_selection/presentation/public_school_finder_page.h"
#include "features/school_selection/presentation/school_preview_page.h"
#include "features/school_selection/presentation/school_selection_wizard_page.h"
#include "features/schools/presentation/add_school_page.h"
#include "features/schools/presentation/edit_school_page.h"
#include "features/schools/presentation/school_detail_page.h"
#include "features/schools/presentation/school_management_page.h"
#include "features/settings/presentation/settings_page.h"
#include "features/smart_board/presentation/pages/manual_video/manual_video_page.h"
#include "features/smart_board/presentation/pages/online_class_manager/online_class_manager_page.h"
#include "features/smart_board/presentation/pages/smart_board/smart_board_page.h"
#include "features/smart_board/runtime/player/chapter_player_page.h"
#include "features/smart_ebook/presentation/book_index_manager_page.h"
#include "features/splash/presentation/splash_page.h"
#include "features/whiteboard/presentation/whiteboard_page.h"
#include "features/youtube/presentation/youtube_page.h"

namespace {

// Builds the whole table afresh and returns it by value; the function keeps nothing between calls.
// It has internal linkage, so the initializer of registered at the end is its one tie to the
// router: that line hands over the function's address, and a linker that drops this object from a
// static library as unreferenced would take the table away with no link error. Each row pairs a
// location and a name with a lambda, and the page's new sits inside the lambda, so it runs only
// when the lambda is called.
std::vector<kit::Route> appRoutes() {
  // Lambdas with an unnamed RouterState make a page that takes nothing from the location; those
  // that name it s pass it to the page's fromRoute(), which is how route data gets to a page. The
  // plain new calls give the widget no parent, so whoever calls the lambda has to take it over.
  // Child rows carry paths without a leading slash, joined to the parent's: /schools/add makes
  // AddSchoolPage, while /schools/42 goes on to :id with 42 as the id. With :id listed first,
  // /schools/add would open SchoolDetailPage for an id of "add".
  std::vector<kit::Route> routes{
      // Shell, identity and school choice.
      fadePage("/", "splash", [](const kit::RouterState&) { return new SplashPage; }),
      fadePage("/login", "login", [](const kit::RouterState&) { return new LoginPage; }),
      fadePage("/set_password", "setPassword", [](const kit::RouterState&) { return new SetPasswordPage; }),
      fadePage("/profile", "profile", [](const kit::RouterState&) { return new ProfilePage; }),
      fadePage("/school_select", "schoolSelect",
               [](const kit::RouterState& s) -> QWidget* { return SchoolSelectionWizardPage::fromRoute(s); }),
      fadePage("/school_preview", "schoolPreview",
               [](const kit::RouterState& s) -> QWidget* { return SchoolPreviewPage::fromRoute(s); }),
      fadePage("/school_finder", "schoolFinder", [](const kit::RouterState&) { return new PublicSchoolFinderPage; }),
      slidePage("/settings", "settings", [](const kit::RouterState&) { return new SettingsPage; }),
      // The classroom.
      fadePage("/smart_board", "smartBoard", [](const kit::RouterState&) { return new SmartBoardPage; }),
      slidePage("/online_class_links", "onlineClassManager",
                [](const kit::RouterState&) { return new OnlineClassManagerPage; }),
      fadePage("/manual_video", "manualVideo", [](const kit::RouterState&) { return new ManualVideoPage; }),
      fadePage("/youtube", "youtube", [](const kit::RouterState&) { return new YouTubePage; }),
      slidePage("/whiteboard", "whiteboard",
                [](const kit::RouterState& s) -> QWidget* { return WhiteboardPage::fromRoute(s); }),
      // Administration, outside the console.
      slidePage("/user_management", "userManagement",
                [](const kit::RouterState&) { return new UserManagementPage; }),
      slidePage("/add_teacher", "addTeacher", [](const kit::RouterState&) { return new AddTeacherPage; }),
      // Local data store and offline sync.
      slidePage("/storage_monitor", "storageMonitor",
                [](const kit::RouterState&) { return new StorageMonitoringDashboardPage; }),
      slidePage("/offline_control", "offlineControl", [](const kit::RouterState&) { return new OfflineControlPage; }),
      // The school registry; "add" is matched before ":id".
      slidePage(
          "/schools", "schoolManagement", [](const kit::RouterState&) { return new SchoolManagementPage; },
          {slidePage("add", "schoolAdd", [](const kit::RouterState&) { return new AddSchoolPage; }),
           slidePage(":id", "schoolDetail",
                     [](const kit::RouterState& s) -> QWidget* { return SchoolDetailPage::fromRoute(s); },
                     {slidePage("edit", "schoolEdit",
                                [](const kit::RouterState& s) -> QWidget* {
                                  // The edit row hangs under :id, not under /schools, so its full
                                  // location is /schools/:id/edit and an id comes ahead of it:
                                  // /schools/42/edit opens the edit page for school 42. As a
                                  // sibling row after :id it would be /schools/edit, which :id
                                  // would match first, with "edit" taken as the id.
                                  return EditSchoolPage::fromRoute(s);
                                })})}),
      // Lesson content library and distribution.
      slidePage("/smart_ebook", "smartEbook", [](const kit::RouterState&) { return new BookIndexManagerPage; }),
      fadePage("/chapter_register", "chapterRegister", [](const kit::RouterState&) { return new ChapterRegisterPage; }),
      fadePage("/register_video_play", "registerVideoPlay",
               [](const kit::RouterState& s) -> QWidget* { return RegisterVideoPlayPage::fromRoute(s); }),
      slidePage("/content_library", "contentLibrary",
                [](const kit::RouterState&) { return new ContentLibraryPage; }),
      slidePage("/school_mode", "schoolMode", [](const kit::RouterState&) { return new SchoolModePage; }),
      // Lesson playback.
      fadePage("/ai_teaching_analytics", "aiTeachingAnalytics",
               [](const kit::RouterState&) { return new AiTeachingAnalyticsPage; }),
      slidePage("/chapter_player", "chapter_player",
                [](const kit::RouterState& s) -> QWidget* { return ChapterPlayerPage::fromRoute(s); }),
      fadePage("/classroom_resume", "classroomResume",
               [](const kit::RouterState&) { return new ClassroomResumePage; }),
  };
  // The super admin rows go in after the fixed ones, and since the table is in match order, a
  // location listed in both would be answered by the fixed row. The loop runs over a temporary
  // vector that lives until the loop ends, so a non-const reference can bind to its elements and
  // each route is moved out instead of copied.
  for (kit::Route& r : buildSuperAdminShellRoutes()) routes.push_back(std::move(r));
  // A local returned by name is moved or built in place, so the rows are not copied again.
  return routes;
}

// Handed to the router when the library loads, before anything can navigate.
const bool registered = (setAppRouteTable(&appRoutes), true);

}  // namespace
