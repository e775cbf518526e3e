/*
 * Defines the fixed permission bundles, collects them in all() and finds one by its id.
 * TemporaryRoleTypeX::defaultPermissions takes its keys from the same functions, so a change to a
 * list here also changes what a temporary role starts with.
 */
#include "core/admin/domain/permission_templates.h"

// The values fill the struct in declaration order: id, English name, Hindi name, keys. Since the
// first three are all QString, reordering those members would swap them without a compile error.
PermissionTemplate PermissionTemplates::examAdmin() {
  return {"exam_admin",
          "Exam Admin",
          "परीक्षा एडमिन",
          {"exam.view", "exam.create", "exam.edit", "exam.approve", "exam.export", "reports.view",
           "reports.export"}};
}

PermissionTemplate PermissionTemplates::attendanceAdmin() {
  return {"attendance_admin",
          "Attendance Admin",
          "उपस्थिति एडमिन",
          {"attendance.view", "attendance.create", "attendance.edit", "attendance.export"}};
}

// The only bundle with a delete key.
PermissionTemplate PermissionTemplates::libraryAdmin() {
  return {"library_admin",
          "Library Admin",
          "पुस्तकालय एडमिन",
          {"library.view", "library.create", "library.edit", "library.delete", "student.view"}};
}

PermissionTemplate PermissionTemplates::financeAdmin() {
  return {"finance_admin",
          "Finance Admin",
          "वित्त एडमिन",
          {"fees.view", "fees.create", "fees.edit", "fees.approve", "fees.export", "reports.view",
           "reports.export", "reports.print"}};
}

PermissionTemplate PermissionTemplates::hostelAdmin() {
  return {"hostel_admin",
          "Hostel Admin",
          "छात्रावास एडमिन",
          {"hostel.view", "hostel.create", "hostel.edit", "student.view"}};
}

PermissionTemplate PermissionTemplates::transportAdmin() {
  return {"transport_admin",
          "Transport Admin",
          "परिवहन एडमिन",
          {"transport.view", "transport.create", "transport.edit", "student.view"}};
}

// byId searches this list, so a new bundle can be found by id only once it is added here.
QList<PermissionTemplate> PermissionTemplates::all() {
  return {examAdmin(), attendanceAdmin(), libraryAdmin(), financeAdmin(), hostelAdmin(), transportAdmin()};
}

std::optional<PermissionTemplate> PermissionTemplates::byId(const QString& id) {
  // The list is a temporary that lives until the loop ends, so moving the match out of it harms no
  // shared data.
  for (PermissionTemplate& t : all()) {
    if (t.id == id) return std::move(t);
  }
  return std::nullopt;
}
