#pragma once

#include <QString>

// The school's own day-to-day work, which a super administrator oversees but does not do.
class SuperAdminRoutePolicy {
 public:
  // Whether the location's path (query and fragment ignored) is a school operation.
  static bool isSchoolOperation(const QString& location);
};
