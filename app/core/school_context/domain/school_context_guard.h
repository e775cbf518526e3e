#pragma once

#include <QString>

namespace kit {
struct RouterState;
}

// Which routes cannot be shown without a chosen school, and the way to choose one.
class SchoolContextGuard {
 public:
  // Whether the route's path (query and fragment ignored) is one of the school-scoped paths.
  static bool requiresSchoolContext(const QString& route);
  // "/school_select?return=<route>", the route encoded as a query component, so that the
  // user comes back to it after choosing a school.
  static QString schoolSelectRedirect(const QString& route);
  // Where the school selection continues once a school is chosen: the query "return" (as
  // schoolSelectRedirect writes it), else a text navigation object, else "/login".
  static QString returnLocation(const kit::RouterState& state);
};
