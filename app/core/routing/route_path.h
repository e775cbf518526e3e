#pragma once

#include <QString>

#include <optional>

// The one form of a location's path that access decisions are made on, so that a location
// cannot slip past the path tables by being spelt differently.
class RoutePath {
 public:
  // The path of `location` without query and fragment, with "//" collapsed, "." segments and
  // a trailing "/" dropped and escapes of unreserved characters decoded. None when the
  // location does not start with "/", has a ".." segment, a backslash or an escaped "/" or
  // "\": such a location is opened by nobody.
  static std::optional<QString> normalise(const QString& location);
};
