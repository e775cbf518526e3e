/*
 * Finds the permission key for a location by a linear search through a table of path prefixes.
 */
#include "core/auth/domain/rbac/permission_guard_service.h"

#include <array>

namespace {

struct RoutePermission {
  const char* prefix;
  const char* key;
};

// Searched in this order; the first prefix that matches decides.
constexpr std::array<RoutePermission, 15> kRoutePermissions{{
    {"/attendance", "attendance.view"},
    {"/face_attendance", "attendance.create"},
    {"/exams", "exam.view"},
    {"/exam_marks", "exam.edit"},
    {"/fees", "fees.view"},
    {"/students", "student.view"},
    {"/student_form", "student.create"},
    {"/student_bulk_import", "student.create"},
    {"/staff", "teacher.view"},
    {"/personnel_bulk_import", "teacher.create"},
    {"/erp_reports", "reports.view"},
    {"/inventory", "inventory.view"},
    {"/hostel", "hostel.view"},
    {"/transport", "transport.view"},
    {"/certificates", "certificates.view"},
}};

}  // namespace

// The comparison is case-sensitive and starts at the first character, so "/fees?tab=2" still needs
// "fees.view". No present prefix begins another; an added "/fees_due" would have to stand before
// "/fees" to take effect. A location that matches no row needs no key from this table.
std::optional<QString> PermissionGuardService::requiredPermissionForRoute(const QString& location) {
  for (const RoutePermission& entry : kRoutePermissions) {
    if (location.startsWith(QLatin1String(entry.prefix))) return QString::fromLatin1(entry.key);
  }
  return std::nullopt;
}
