#pragma once

#include <QString>

#include <optional>

// The one form of a location's path that access decisions are made on: the path the router's
// matcher reads (kit::RouteLocation), so that a location cannot slip past the path tables by
// being spelt differently.
class RoutePath {
 public:
  // The path of `location` as kit::RouteLocation reads it (no query or fragment, one spelling of
  // every escaped unreserved character, no trailing "/"). Spellings the router refuses but that
  // plainly stand for a path ("//" and "." segments) are judged as that path, so they never earn
  // other rights. None when the location does not start with "/", has a ".." segment, a
  // backslash, an escaped "/" or "\", or anything else the router refuses: such a location is
  // opened by nobody.
  static std::optional<QString> normalise(const QString& location);
};
