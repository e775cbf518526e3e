#pragma once

#include "kit/router_location.h"
#include "kit/router_route.h"

#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace kit {

// One route along a matched location, outermost first.
struct MatchedRoute {
  const Route* route = nullptr;
  QString matchedLocation;  // the path consumed up to and including this route
  QString fullPath;         // the patterns up to and including this route
};

struct RouteMatchList {
  std::vector<MatchedRoute> routes;  // shells included, in nesting order
  QMap<QString, QString> pathParameters;
};

// Finds the chain of routes that matches a location: depth first, siblings in declaration order, the
// first route chain that consumes the whole path wins.
class RouteMatcher {
 public:
  // Checks the table and throws std::invalid_argument naming the first fault: a top-level path that is
  // not absolute, a child path that is, an empty or ill-formed segment, a parameter bound twice along
  // one chain, a route with neither page nor redirect, a shell with a path, a page or no children.
  // `routes` must outlive the matcher.
  explicit RouteMatcher(const std::vector<Route>& routes);

  std::optional<RouteMatchList> match(const RouteLocation& location) const;

 private:
  bool _match(const std::vector<Route>& routes, const QStringList& segments, int position,
              const QString& pattern, RouteMatchList& out) const;

  const std::vector<Route>& m_routes;
};

}  // namespace kit
