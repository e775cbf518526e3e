#pragma once

#include <QString>

// The locations of the super-administrator console.
class AdminRoutes {
 public:
  // True for "/admin" and every path below "/admin/"; query and fragment are ignored.
  static bool isAdminRoute(const QString& location);
};
