// The frame's tables (route table, guard sets, drawer menus, home routes) are computed from the
// screens the features declare. This test keeps the hand-written tables they replaced, as they were,
// and holds the computed ones to them row by row: every role against every location they named.
// A deliberate change of a rule changes the record here too, in the same commit.
#include "core/auth/domain/rbac/super_admin_route_policy.h"
#include "core/auth/domain/rbac/permission_guard_service.h"
#include "core/auth/domain/rbac/role_inheritance.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_navigation_drawer.h"
#include "core/navigation/common_back_button.h"
#include "core/routing/admin_routes.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/route_guard.h"
#include "core/routing/route_path.h"
#include "core/routing/screen_access.h"
#include "core/school_context/domain/school_context_guard.h"
#include "kit/provider.h"
#include "kit/router_location.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

namespace recorded {

using RoleMask = unsigned;

constexpr RoleMask bit(UserRole role) {
  return 1u << static_cast<unsigned>(role);
}

constexpr RoleMask mask(std::initializer_list<UserRole> roles) {
  RoleMask m = 0;
  for (UserRole role : roles) m |= bit(role);
  return m;
}

const QSet<QString>& publicPaths() {
  static const QSet<QString> paths{
      "/",
      "/login",
      "/school_select",
      "/school_preview",
      "/school_finder",
      "/public",
      "/donate",
      "/donor_wall",
      "/transparency",
      "/certificate_download",
      "/certificate_verify",
      "/ngo_hub",
      "/project_gallery",
      "/donor_leaderboard",
      "/impact_stories",
      "/project_adoption",
      "/scholarship",
      "/documents",
      "/volunteers",
      "/ngo_events",
      "/ngo_map",
      "/feedback",
      "/annual_report",
  };
  return paths;
}

struct RoleRow {
  RoleMask roles;
  QStringList paths;
};

// Which of the six checked roles may open each named location; a location not named here
// is open to all six.
const QHash<QString, RoleMask>& roleTable() {
  static const QHash<QString, RoleMask> table = [] {
    using R = UserRole;
    const RoleRow rows[] = {
        {mask({R::principal, R::teacherAdmin, R::teacher, R::student, R::publicUser}),
         {"/smart_board", "/smart_ebook", "/homework", "/empty_period", "/live_class", "/manual_video",
          "/youtube", "/content_library", "/whiteboard", "/assessment", "/english_lab", "/english_level_test",
          "/english_course"}},
        {mask({R::principal, R::teacherAdmin, R::teacher, R::parent}), {"/student_id_card"}},
        {mask({R::principal, R::teacher, R::parent, R::student}), {"/lost_found"}},
        {mask({R::principal, R::teacherAdmin, R::teacher}),
         {"/document_preview", "/attendance", "/attendance_register", "/online_class_links",
          "/chapter_register", "/register_video_play", "/oral_exam", "/academic_year",
          "/english_level_settings", "/chapter_player", "/students", "/student_form", "/student_bulk_import",
          "/bell_announcements", "/exams", "/exam_marks", "/face_attendance", "/face_enrollment",
          "/certificates"}},
        {mask({R::principal, R::parent, R::student}), {"/canteen"}},
        {mask({R::principal, R::teacher, R::student}), {"/assembly"}},
        {mask({R::principal, R::teacherAdmin}),
         {"/user_management", "/hierarchical_admin", "/permission_management", "/certificates_templates",
          "/template_management", "/template_designer", "/bulk_documents", "/branding", "/principal",
          "/personnel_bulk_import", "/add_teacher", "/staff"}},
        {mask({R::principal, R::teacher}), {"/inventory", "/inventory_scan", "/device_health"}},
        {mask({R::principal, R::parent}), {"/parent_payments"}},
        {mask({R::parent, R::publicUser}), {"/donor_dashboard", "/donor_payments"}},
        {mask({R::student, R::publicUser}), {"/student"}},
        {mask({R::parent}), {"/parent"}},
        {mask({R::principal}),
         {"/ai_teaching_analytics",
          "/ai_auto_generator",
          "/school_mode",
          "/schools",
          "/analytics",
          "/fees",
          "/accounts",
          "/payroll",
          "/erp",
          "/erp_reports",
          "/hostel",
          "/reconciliation_reports",
          "/storage_monitor",
          "/document_vault",
          "/smart_alerts",
          "/audit_trail",
          "/ai_security",
          "/energy",
          "/iot",
          "/school_payment",
          "/payment_verification"}},
        {0,
         {"/ngo", "/campaigns", "/csr_donations", "/donation_qr", "/ngo_admin", "/disaster_recovery",
          "/csr_campus", "/ngo_payment"}},
    };
    QHash<QString, RoleMask> byPath;
    for (const RoleRow& row : rows) {
      for (const QString& path : row.paths) byPath.insert(path, row.roles);
    }
    return byPath;
  }();
  return table;
}


bool isPublicPath(const QString& path) { return publicPaths().contains(path); }

bool roleCanAccess(UserRole role, const QString& path) {
  static const QRegularExpression schoolEdit(QStringLiteral("^/schools/[^/]+/edit$"));
  static const QRegularExpression schoolDetail(QStringLiteral("^/schools/[^/]+$"));
  if (AdminRoutes::isAdminRoute(path)) return false;
  if (path == QLatin1String("/schools/add")) return false;
  if (schoolEdit.match(path).hasMatch()) return false;
  if (schoolDetail.match(path).hasMatch()) return role == UserRole::principal;
  if (path == QLatin1String("/communication") || path == QLatin1String("/messaging_setup")) {
    return UserRoleX::canSendCommunications(role);
  }
  const auto row = roleTable().constFind(path);
  if (row != roleTable().constEnd()) return (*row & bit(role)) != 0;
  return true;
}

const QSet<QString>& schoolScopedPaths() {
  static const QSet<QString> paths{
      "/principal",
      "/attendance",
      "/attendance_register",
      "/homework",
      "/timetable",
      "/assessment",
      "/calendar",
      "/students",
      "/student_form",
      "/student_bulk_import",
      "/personnel_bulk_import",
      "/student_id_card",
      "/exams",
      "/exam_marks",
      "/communication",
      "/face_attendance",
      "/face_enrollment",
      "/analytics",
      "/certificates",
      "/fees",
      "/accounts",
      "/staff",
      "/payroll",
      "/erp",
      "/erp_reports",
      "/inventory",
      "/inventory_scan",
      "/hostel",
      "/canteen",
      "/lost_found",
      "/document_vault",
      "/disaster_recovery",
      "/csr_campus",
      "/smart_alerts",
      "/audit_trail",
      "/ai_security",
      "/energy",
      "/device_health",
      "/iot",
      "/school_payment",
      "/template_designer",
      "/document_preview",
      "/bulk_documents",
  };
  return paths;
}


bool requiresSchoolContext(const QString& route) {
  const std::optional<QString> path = RoutePath::normalise(route);
  if (!path || AdminRoutes::isAdminRoute(*path)) return false;
  if (*path == QLatin1String("/school_select") || *path == QLatin1String("/school_preview") ||
      *path == QLatin1String("/school_finder")) {
    return false;
  }
  if (*path == QLatin1String("/schools") || path->startsWith(QLatin1String("/schools/"))) return false;
  return schoolScopedPaths().contains(*path);
}

const QSet<QString>& schoolOperations() {
  static const QSet<QString> paths{
      "/principal",
      "/attendance",
      "/attendance_register",
      "/homework",
      "/assessment",
      "/exams",
      "/exam_marks",
      "/face_attendance",
      "/face_enrollment",
      "/certificates",
      "/students",
      "/student_form",
      "/student_bulk_import",
      "/student_id_card",
      "/personnel_bulk_import",
      "/fees",
      "/staff",
      "/payroll",
      "/transport",
      "/inventory",
      "/inventory_scan",
      "/hostel",
      "/timetable",
      "/parent",
      "/student",
      "/ngo",
  };
  return paths;
}


bool isSchoolOperation(const QString& location) {
  const std::optional<QString> path = RoutePath::normalise(location);
  if (!path) return false;
  return schoolOperations().contains(*path) || path->startsWith(QLatin1String("/students/")) ||
         path->startsWith(QLatin1String("/hostel/"));
}

QString homeFor(UserRole role) {
  switch (role) {
    case UserRole::superAdmin: return QStringLiteral("/admin");
    case UserRole::ngoAdmin: return QStringLiteral("/ngo");
    case UserRole::principal:
    case UserRole::teacherAdmin: return QStringLiteral("/principal");
    case UserRole::teacher: return QStringLiteral("/smart_board");
    case UserRole::parent: return QStringLiteral("/parent");
    case UserRole::student:
    case UserRole::publicUser: return QStringLiteral("/student");
  }
  return QStringLiteral("/student");
}

bool isHomeRoute(const QString& location) {
  static const QStringList homes = {"/principal", "/admin", "/parent", "/student",
                                    "/ngo",       "/smart_board", "/erp", "/public"};
  return homes.contains(location);
}

bool canAccess(UserRole role, const QString& path) {
  if (role == UserRole::superAdmin || role == UserRole::ngoAdmin) return true;
  if (!roleCanAccess(role, path)) return false;
  const std::optional<QString> key = PermissionGuardService::requiredPermissionForRoute(path);
  return !key || RoleInheritance::permissionsForRole(role).contains(*key);
}

bool canOpen(UserRole role, const QString& location) {
  const std::optional<QString> path = RoutePath::normalise(location);
  if (!path || !canAccess(role, *path)) return false;
  return !(role == UserRole::superAdmin && isSchoolOperation(*path));
}

std::optional<QString> redirect(AuthPhase phase, std::optional<UserRole> role, const SelectedSchoolState& school,
                                const QString& location) {
  const std::optional<QString> path = RoutePath::normalise(location);
  const bool isPublic = path && isPublicPath(*path);
  if (phase == AuthPhase::loading) {
    if (isPublic) return std::nullopt;
    return QStringLiteral("/");
  }
  if (phase == AuthPhase::unauthenticated || !role) {
    if (!isPublic || *path == QLatin1String("/")) return QStringLiteral("/login");
    return std::nullopt;
  }
  if (!path) return homeFor(*role);
  if (*path == QLatin1String("/") || *path == QLatin1String("/login")) return homeFor(*role);
  if (!canAccess(*role, *path)) return homeFor(*role);
  const bool administersSchools = *role == UserRole::superAdmin || *role == UserRole::ngoAdmin;
  if (administersSchools && !school.isLoading && !school.schoolId && requiresSchoolContext(*path)) {
    return SchoolContextGuard::schoolSelectRedirect(*path);
  }
  if (*role == UserRole::superAdmin && isSchoolOperation(*path)) return QStringLiteral("/admin");
  return std::nullopt;
}

DrawerLeaf leaf(const char* english, const char* hindi, const char* path, AppIcon icon, bool go = false,
                QRgb color = DrawerLeaf::kDefaultColor) {
  return DrawerLeaf{BiText(QString::fromUtf8(english), QString::fromUtf8(hindi)), QString::fromUtf8(path),
                    icon, color, go};
}

bool isOneOf(UserRole role, std::initializer_list<UserRole> roles) {
  return std::find(roles.begin(), roles.end(), role) != roles.end();
}

using R = UserRole;

DrawerMenu menuFor(UserRole role) {
  DrawerMenu menu;
  const bool admin = isOneOf(role, {R::superAdmin, R::ngoAdmin});
  menu.dashboard = leaf("Dashboard", "डैशबोर्ड", "", AppIcons::dashboard, true);
  menu.dashboard.path = admin ? QStringLiteral("/admin") : homeFor(role);

  const bool staff = isOneOf(role, {R::superAdmin, R::ngoAdmin, R::principal, R::teacherAdmin, R::teacher});
  const bool management = isOneOf(role, {R::superAdmin, R::ngoAdmin, R::principal});

  if (role != R::parent) {
    menu.groups.push_back(
        {BiText(QStringLiteral("Teaching / Classroom"), QStringLiteral("पढ़ाई / कक्षा")),
         AppIcons::classIcon,
         {leaf("Smart Board", "स्मार्ट बोर्ड", "/smart_board", AppIcons::smartDisplay),
          leaf("Content Library", "सामग्री पुस्तकालय", "/content_library", AppIcons::videoLibrary),
          leaf("Online Class Links", "ऑनलाइन क्लास लिंक", "/online_class_links", AppIcons::playlistAdd),
          leaf("Chapter Register", "अध्याय रजिस्टर", "/chapter_register", AppIcons::menuBook),
          leaf("Whiteboard", "व्हाइटबोर्ड", "/whiteboard", AppIcons::drawingPen),
          leaf("English Lab", "इंग्लिश लैब", "/english_lab", AppIcons::speakingHead),
          leaf("Oral Exam", "मौखिक परीक्षा", "/oral_exam", AppIcons::hearing),
          leaf("Morning Assembly", "प्रार्थना सभा", "/assembly", AppIcons::campaign)}});
  }
  if (staff) {
    DrawerGroup people{BiText(QStringLiteral("People"), QStringLiteral("लोग")), AppIcons::groups, {}};
    people.leaves.push_back(leaf("Students", "छात्र", "/students", AppIcons::groups));
    people.leaves.push_back(leaf("Staff", "कर्मचारी", "/staff", AppIcons::badge));
    if (role != R::teacher) {
      people.leaves.push_back(leaf("Users", "उपयोगकर्ता", "/user_management", AppIcons::manageAccounts));
    }
    people.leaves.push_back(leaf("Face Attendance", "फेस उपस्थिति", "/face_attendance", AppIcons::face));
    people.leaves.push_back(
        leaf("Bulk Import Students", "बल्क छात्र", "/student_bulk_import", AppIcons::uploadFile));
    menu.groups.push_back(std::move(people));

    menu.groups.push_back(
        {BiText(QStringLiteral("Academics"), QStringLiteral("शैक्षणिक")),
         AppIcons::menuBook,
         {leaf("Attendance", "उपस्थिति", "/attendance", AppIcons::personCheck),
          leaf("Attendance Register", "हाज़िरी रजिस्टर", "/attendance_register", AppIcons::calendarMonth),
          leaf("Exams", "परीक्षा", "/exams", AppIcons::quiz),
          leaf("Exam Marks", "परीक्षा अंक", "/exam_marks", AppIcons::grading),
          leaf("Homework", "गृहकार्य", "/homework", AppIcons::assignment),
          leaf("Assessment", "मूल्यांकन", "/assessment", AppIcons::factCheck),
          leaf("Timetable", "समय-सारणी", "/timetable", AppIcons::schedule),
          leaf("Today Timeline", "आज की समय-रेखा", "/today_timeline", AppIcons::today),
          leaf("Calendar", "कैलेंडर", "/calendar", AppIcons::event)}});
    menu.groups.push_back(
        {BiText(QStringLiteral("Documents & Branding"), QStringLiteral("दस्तावेज़ व ब्रांडिंग")),
         AppIcons::document,
         {leaf("Certificates & Templates", "प्रमाणपत्र व टेम्पलेट", "/certificates_templates",
               AppIcons::premiumBadge),
          leaf("Branding & Print", "ब्रांडिंग व प्रिंट", "/branding", AppIcons::brandingWatermark),
          leaf("Bulk ID / Documents", "बल्क आईडी/दस्तावेज़", "/bulk_documents", AppIcons::badgeOutline),
          leaf("Template Designer", "टेम्पलेट डिज़ाइनर", "/template_designer", AppIcons::designServices)}});
  }
  if (management) {
    menu.groups.push_back(
        {BiText(QStringLiteral("Finance"), QStringLiteral("वित्त")),
         AppIcons::wallet,
         {leaf("Fees", "शुल्क", "/fees", AppIcons::payments),
          leaf("Accounts", "लेखा", "/accounts", AppIcons::accountBalance),
          leaf("Payroll", "वेतन", "/payroll", AppIcons::badge),
          leaf("Payment Verification", "भुगतान सत्यापन", "/payment_verification", AppIcons::verified)}});
    menu.groups.push_back({BiText(QStringLiteral("Campus"), QStringLiteral("परिसर")),
                           AppIcons::apartment,
                           {leaf("Campus Hub", "परिसर हब", "/campus", AppIcons::hub),
                            leaf("Smart Campus", "स्मार्ट परिसर", "/smart_campus", AppIcons::sensors),
                            leaf("CCTV", "सीसीटीवी", "/cctv", AppIcons::videoCamera),
                            leaf("Canteen", "कैंटीन", "/canteen", AppIcons::restaurant),
                            leaf("Transport", "परिवहन", "/transport", AppIcons::bus),
                            leaf("Hostel", "छात्रावास", "/hostel", AppIcons::bed),
                            leaf("Inventory", "इन्वेंटरी", "/inventory", AppIcons::inventory),
                            leaf("Lost & Found", "खोया-पाया", "/lost_found", AppIcons::search),
                            leaf("School Bell", "स्कूल घंटी", "/bell_announcements", AppIcons::ringingBell)}});
    menu.groups.push_back({BiText(QStringLiteral("Reports & Analytics"), QStringLiteral("रिपोर्ट व विश्लेषण")),
                           AppIcons::insights,
                           {leaf("ERP Dashboard", "ERP डैशबोर्ड", "/erp", AppIcons::customDashboard),
                            leaf("ERP Reports", "ERP रिपोर्ट", "/erp_reports", AppIcons::summary),
                            leaf("Analytics", "विश्लेषण", "/analytics", AppIcons::analytics),
                            leaf("Storage Monitor", "स्टोरेज मॉनिटर", "/storage_monitor", AppIcons::storage)}});
  }
  if (admin) {
    menu.groups.push_back(
        {BiText(QStringLiteral("Administration"), QStringLiteral("प्रशासन")),
         AppIcons::adminPanelSettings,
         {leaf("Super Admin Panel", "सुपर एडमिन", "/admin", AppIcons::dashboard, true),
          leaf("School Management", "स्कूल प्रबंधन", "/schools", AppIcons::school),
          leaf("Add School", "स्कूल जोड़ें", "/schools/add", AppIcons::addBusiness),
          leaf("User Management", "उपयोगकर्ता", "/user_management", AppIcons::manageAccounts),
          leaf("Hierarchical Admin", "पदानुक्रम", "/hierarchical_admin", AppIcons::accountTree),
          leaf("Permissions", "अनुमतियाँ", "/permission_management", AppIcons::personLock),
          leaf("Offline & Sync", "ऑफ़लाइन व सिंक", "/offline_control", AppIcons::sync)}});
  }

  if (!isOneOf(role, {R::student, R::publicUser})) {
    menu.common.push_back(leaf("School Gallery", "स्कूल गैलरी", "/school_gallery", AppIcons::photoLibrary));
  }
  menu.common.push_back(
      leaf("Settings", "सेटिंग्स", "/settings", AppIcons::settings, false, DrawerLeaf::kMutedColor));
  menu.common.push_back(
      leaf("Help", "सहायता", "/public", AppIcons::helpOutline, false, DrawerLeaf::kMutedColor));
  if (role == R::parent)
    menu.common.push_back(leaf("Parent Home", "अभिभावक होम", "/parent", AppIcons::family));
  return menu;
}


// The route table: full path, name and transition of every page, and the aliases.
const QStringList& routes() {
  static const QStringList rows = {
      "/ splash fade", "/login login fade", "/profile profile fade", "/school_select schoolSelect fade",
      "/school_preview schoolPreview fade", "/school_finder schoolFinder fade", "/settings settings slide",
      "/smart_board smartBoard fade", "/online_class_links onlineClassManager slide", "/manual_video manualVideo fade",
      "/youtube youtube fade", "/whiteboard whiteboard slide", "/user_management userManagement slide",
      "/add_teacher addTeacher slide", "/storage_monitor storageMonitor slide",
      "/offline_control offlineControl slide", "/schools schoolManagement slide", "/schools/add schoolAdd slide",
      "/schools/:id schoolDetail slide", "/schools/:id/edit schoolEdit slide", "/smart_ebook smartEbook slide",
      "/chapter_register chapterRegister fade", "/register_video_play registerVideoPlay fade",
      "/content_library contentLibrary slide", "/school_mode schoolMode slide",
      "/ai_teaching_analytics aiTeachingAnalytics fade", "/chapter_player chapter_player slide",
      "/classroom_resume classroomResume fade", "shell", "/admin  slide", "/admin/ngo  slide",
      "/admin/ngo/list/admins  slide", "/admin/schools  slide", "/admin/principal-admins  slide",
      "/admin/principal-admins/list  slide", "/admin/hostels  slide", "/admin/libraries  slide",
      "/admin/libraries/manage  slide", "/admin/finance  slide", "/admin/reports  slide", "/admin/settings  slide",
      "/admin/security  slide", "/admin/school-admins  ->/admin/principal-admins", "/admin/ngo-admins  ->/admin/ngo",
      // Built since the tables were recorded.
      "/principal principal slide", "/ngo ngoDashboard slide", "/set_password setPassword fade",
      "/admin/schools/list  slide", "/english_course englishCourse slide",
      "/english_level_test englishLevelTest slide", "/live_class liveClass fade",
      "/today_timeline todayTimeline slide", "/timetable timetable slide",
      "/bell_announcements bellAnnouncements slide", "/english_level_settings englishLevelSettings slide",
      "/calendar calendar slide", "/assembly morningAssembly fade", "/ai_auto_generator aiAutoGenerator slide",
      "/academic_year academicYear slide", "/subject_completion subjectCompletion slide",
      "/academic_alerts academicAlerts slide", "/english_lab englishLab slide",
      "/hierarchical_admin hierarchicalAdmin slide", "/admin/security/rbac  slide",
      "/attendance attendance slide",
      "/staff staff slide",
      "/students studentManagement slide", "/student_form studentForm slide",
      "/student_id_card studentIdCard slide",
      "/permission_management permissionManagement slide", "/admin/security/permissions  slide",
      "/payroll payroll slide", "/attendance_register attendance_register slide",
      "/assessment assessment slide", "/analytics analytics slide", "/exams examManagement slide",
      "/exam_marks examMarks slide", "/face_attendance faceAttendance slide",
      "/face_enrollment faceEnrollment slide", "/homework homework slide", "/empty_period emptyPeriod fade",
      "/oral_exam oralExam fade"};
  return rows;
}

}  // namespace recorded

QString both(const BiText& text) {
  const bool hindi = AppLocale::isHindi();
  AppLocale::setHindi(false);
  const QString english = text.text();
  AppLocale::setHindi(true);
  const QString out = english + QLatin1Char('|') + text.text();
  AppLocale::setHindi(hindi);
  return out;
}

QString leafRow(const DrawerLeaf& leaf) {
  return QStringLiteral("%1 %2 icon=%3 colour=%4 %5")
      .arg(leaf.path, both(leaf.label))
      .arg(static_cast<uint>(leaf.icon.codepoint), 0, 16)
      .arg(leaf.color, 8, 16, QLatin1Char('0'))
      .arg(leaf.go ? QStringLiteral("go") : QStringLiteral("push"));
}

QStringList menuRows(const DrawerMenu& menu) {
  QStringList rows{QStringLiteral("dashboard ") + leafRow(menu.dashboard)};
  for (const DrawerGroup& group : menu.groups) {
    rows << QStringLiteral("group %1 icon=%2").arg(both(group.title)).arg(static_cast<uint>(group.icon.codepoint), 0, 16);
    for (const DrawerLeaf& leaf : group.leaves) rows << QStringLiteral("  leaf ") + leafRow(leaf);
  }
  for (const DrawerLeaf& leaf : menu.common) rows << QStringLiteral("common ") + leafRow(leaf);
  return rows;
}

QString transitionName(const kit::Transition& t) {
  return t.kind == kit::TransitionKind::Fade ? QStringLiteral("fade") : QStringLiteral("slide");
}

void routeRows(const std::vector<kit::Route>& routes, const QString& parent, QStringList& rows) {
  for (const kit::Route& r : routes) {
    if (r.isShell()) {
      rows << QStringLiteral("shell");
      routeRows(r.routes, parent, rows);
      continue;
    }
    const QString full = parent.isEmpty() ? r.path : parent + QLatin1Char('/') + r.path;
    rows << (r.redirect ? QStringLiteral("%1 %2 ->%3").arg(full, r.name, *r.redirect(kit::RouterState{}))
                        : QStringLiteral("%1 %2 %3").arg(full, r.name, transitionName(r.transition)));
    routeRows(r.routes, full, rows);
  }
}

// Every location the hand-written tables named, and a few below and beside them.
QStringList locations() {
  QSet<QString> paths;
  for (const QString& p : recorded::publicPaths()) paths.insert(p);
  for (auto it = recorded::roleTable().cbegin(); it != recorded::roleTable().cend(); ++it) paths.insert(it.key());
  for (const QString& p : recorded::schoolScopedPaths()) paths.insert(p);
  for (const QString& p : recorded::schoolOperations()) paths.insert(p);
  for (UserRole role : UserRoleX::values()) {
    const DrawerMenu menu = recorded::menuFor(role);
    paths.insert(menu.dashboard.path);
    for (const DrawerGroup& g : menu.groups) {
      for (const DrawerLeaf& l : g.leaves) paths.insert(l.path);
    }
    for (const DrawerLeaf& l : menu.common) paths.insert(l.path);
  }
  for (const QString& row : recorded::routes()) {
    if (row.startsWith(QLatin1Char('/'))) paths.insert(row.section(QLatin1Char(' '), 0, 0).replace(":id", "s1"));
  }
  for (const char* p : {"/communication", "/messaging_setup", "/erp", "/public", "/schools/add/edit", "/students/st1",
                        "/students/a/b", "/hostel/block-a", "/attendance/x", "/fees/", "/admin/unknown", "/unknown",
                        "/subject_completion", "/campus", "", "admin", "/Admin", "/fees?x=1", "//fees"}) {
    paths.insert(QString::fromUtf8(p));
  }
  QStringList sorted(paths.begin(), paths.end());
  sorted.sort();
  return sorted;
}

TEST(ScreenTablesGoldenTest, GuardAnswersEveryRoleAsTheHandWrittenTablesDid) {
  const std::pair<const char*, SelectedSchoolState> schools[] = {
      {"no school", SelectedSchoolState::none()},
      {"loading", SelectedSchoolState::loading()},
      {"chosen", SelectedSchoolState::selected(QStringLiteral("school_001"))}};
  const QStringList paths = locations();
  ASSERT_GT(paths.size(), 140);
  for (const QString& p : paths) {
    // The first sign-in's page came after the record, with a guard step of its own (tested apart).
    if (p == QLatin1String(RouteGuard::kSetPasswordPath)) continue;
    SCOPED_TRACE(p.toStdString());
    EXPECT_EQ(RouteGuard::isPublicPath(p), recorded::isPublicPath(p)) << "public";
    EXPECT_EQ(SchoolContextGuard::requiresSchoolContext(p), recorded::requiresSchoolContext(p)) << "school";
    EXPECT_EQ(SuperAdminRoutePolicy::isSchoolOperation(p), recorded::isSchoolOperation(p)) << "operation";
    EXPECT_EQ(CommonBackButton::isHomeRoute(p), recorded::isHomeRoute(p)) << "home route";
    for (AuthPhase phase : {AuthPhase::loading, AuthPhase::unauthenticated}) {
      EXPECT_EQ(RouteGuard::redirect(phase, std::nullopt, SelectedSchoolState::none(), p),
                recorded::redirect(phase, std::nullopt, SelectedSchoolState::none(), p));
    }
    for (UserRole role : UserRoleX::values()) {
      SCOPED_TRACE(UserRoleX::name(role).toStdString());
      EXPECT_EQ(RouteGuard::canOpen(role, p), recorded::canOpen(role, p)) << "canOpen";
      for (const auto& [name, school] : schools) {
        EXPECT_EQ(RouteGuard::redirect(AuthPhase::authenticated, role, school, p),
                  recorded::redirect(AuthPhase::authenticated, role, school, p))
            << name;
      }
    }
  }
  for (UserRole role : UserRoleX::values()) EXPECT_EQ(RouteGuard::homeFor(role), recorded::homeFor(role));
}

TEST(ScreenTablesGoldenTest, EachRoleIsOfferedTheDrawerItWasOffered) {
  for (UserRole role : UserRoleX::values()) {
    SCOPED_TRACE(UserRoleX::name(role).toStdString());
    const QStringList want = menuRows(recorded::menuFor(role));
    const QStringList got = menuRows(AppNavigationDrawer::menuFor(role));
    for (qsizetype i = 0; i < std::max(want.size(), got.size()); ++i) {
      EXPECT_EQ(i < got.size() ? got[i].toStdString() : "(none)", i < want.size() ? want[i].toStdString() : "(none)");
    }
  }
}

TEST(ScreenTablesGoldenTest, RouteTableHoldsTheSamePagesAndOnlyBuiltOnes) {
  kit::ProviderContainer container;
  QStringList got;
  routeRows(buildAppRoutes(container), QString(), got);
  QStringList want = recorded::routes();
  // Distinct top-level paths match the same whatever their order; children keep theirs.
  got.sort();
  want.sort();
  EXPECT_EQ(got, want);
  for (const QString& p : locations()) {
    const bool routed = std::any_of(want.begin(), want.end(), [&](const QString& row) {
      const QString pattern = row.section(QLatin1Char(' '), 0, 0);
      const auto parsed = kit::RouteLocation::parse(p);
      return parsed && pattern.startsWith(QLatin1Char('/')) && ScreenAccessTable::matches(pattern, parsed->path());
    });
    EXPECT_EQ(hasAppRoute(p), routed) << p.toStdString();
  }
}

}  // namespace
