#include "core/routing/route_guard.h"

#include "core/auth/domain/rbac/permission_guard_service.h"
#include "core/auth/domain/rbac/role_inheritance.h"
#include "core/auth/domain/rbac/super_admin_route_policy.h"
#include "core/routing/admin_routes.h"
#include "core/routing/route_path.h"
#include "core/school_context/domain/school_context_guard.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <initializer_list>

namespace {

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

// The guard asks on every navigation and for every drawer entry; the role sets never change.
const PermissionSet& permissionsOf(UserRole role) {
  static const QList<PermissionSet> byRole = [] {
    QList<PermissionSet> sets;
    for (UserRole r : UserRoleX::values()) sets.append(RoleInheritance::permissionsForRole(r));
    return sets;
  }();
  return byRole.at(static_cast<qsizetype>(role));
}

bool isMessagingPath(const QString& path) {
  return path == QLatin1String("/communication") || path == QLatin1String("/messaging_setup");
}

}  // namespace

std::optional<QString> RouteGuard::redirect(AuthPhase phase, std::optional<UserRole> role,
                                            const SelectedSchoolState& school, const QString& location,
                                            bool mustChangePassword) {
  const std::optional<QString> path = RoutePath::normalise(location);
  const bool isPublic = path && isPublicPath(*path);

  if (phase == AuthPhase::loading) {
    if (isPublic) return std::nullopt;
    return QStringLiteral("/");  // the splash page, which waits for the session
  }
  // A session without a user has nobody to grant anything to: it is routed as signed out.
  if (phase == AuthPhase::unauthenticated || !role) {
    if (!isPublic || *path == QLatin1String("/")) return QStringLiteral("/login");
    return std::nullopt;
  }

  if (auto held = _passwordStep(*role, path, mustChangePassword)) return held;
  if (!path) return homeFor(*role);
  if (*path == QLatin1String("/") || *path == QLatin1String("/login")) return homeFor(*role);
  if (!_canAccess(*role, *path)) return homeFor(*role);
  const bool administersSchools = *role == UserRole::superAdmin || *role == UserRole::ngoAdmin;
  // While a restored selection is still loading, it must not be overridden.
  if (administersSchools && !school.isLoading && !school.schoolId &&
      SchoolContextGuard::requiresSchoolContext(*path)) {
    return SchoolContextGuard::schoolSelectRedirect(*path);
  }
  if (*role == UserRole::superAdmin && SuperAdminRoutePolicy::isSchoolOperation(*path)) {
    return QStringLiteral("/admin");
  }
  return std::nullopt;
}

// A login the server made carries a password an administrator has seen: until its user has set their
// own, the password page is the only place to be (signing out leaves it, as the session then has no
// user). Once set, the page has nothing more to offer.
std::optional<QString> RouteGuard::_passwordStep(UserRole role, const std::optional<QString>& path,
                                                 bool mustChangePassword) {
  const bool onPage = path && *path == QLatin1String(kSetPasswordPath);
  if (mustChangePassword) return onPage ? std::nullopt : std::optional<QString>(kSetPasswordPath);
  if (onPage) return homeFor(role);
  return std::nullopt;
}

bool RouteGuard::canOpen(UserRole role, const QString& location) {
  const std::optional<QString> path = RoutePath::normalise(location);
  if (!path || !_canAccess(role, *path)) return false;
  return !(role == UserRole::superAdmin && SuperAdminRoutePolicy::isSchoolOperation(*path));
}

QString RouteGuard::homeFor(UserRole role) {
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

bool RouteGuard::isPublicPath(const QString& path) {
  return publicPaths().contains(path);
}

bool RouteGuard::_canAccess(UserRole role, const QString& path) {
  // The two administrator roles are limited by the school-selection and super-administrator
  // steps instead of the role table.
  if (role == UserRole::superAdmin || role == UserRole::ngoAdmin) return true;
  if (!_roleCanAccess(role, path)) return false;
  const std::optional<QString> key = PermissionGuardService::requiredPermissionForRoute(path);
  return !key || permissionsOf(role).contains(*key);
}

bool RouteGuard::_roleCanAccess(UserRole role, const QString& path) {
  static const QRegularExpression schoolEdit(QStringLiteral("^/schools/[^/]+/edit$"));
  static const QRegularExpression schoolDetail(QStringLiteral("^/schools/[^/]+$"));
  if (AdminRoutes::isAdminRoute(path)) return false;
  if (path == QLatin1String("/schools/add")) return false;
  if (schoolEdit.match(path).hasMatch()) return false;
  if (schoolDetail.match(path).hasMatch()) return role == UserRole::principal;
  if (isMessagingPath(path)) return UserRoleX::canSendCommunications(role);
  const auto row = roleTable().constFind(path);
  if (row != roleTable().constEnd()) return (*row & bit(role)) != 0;
  return true;
}
