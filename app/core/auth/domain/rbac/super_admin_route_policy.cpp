#include "core/auth/domain/rbac/super_admin_route_policy.h"

#include "core/routing/route_path.h"

#include <QSet>

namespace {

const QSet<QString>& schoolOperations() {
  static const QSet<QString> paths{
      "/principal",
      "/attendance",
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

}  // namespace

bool SuperAdminRoutePolicy::isSchoolOperation(const QString& location) {
  const std::optional<QString> path = RoutePath::normalise(location);
  if (!path) return false;
  return schoolOperations().contains(*path) || path->startsWith(QLatin1String("/students/")) ||
         path->startsWith(QLatin1String("/hostel/"));
}
