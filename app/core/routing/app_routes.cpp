// The route table: every location a screen can be reached at, in match order. A page's row is added
// here when the page itself lands; until then its location shows "Page not found".
#include "core/routing/app_router.h"

#include "features/splash/presentation/splash_page.h"
#include "kit/router_location.h"
#include "kit/router_matcher.h"

std::vector<kit::Route> buildAppRoutes() {
  std::vector<kit::Route> routes{
      // Shell, identity and school choice.
      fadePage("/", "splash", [](const kit::RouterState&) { return new SplashPage; }),
  };
  return routes;
}

bool hasAppRoute(const QString& location) {
  static const std::vector<kit::Route> table = buildAppRoutes();
  static const kit::RouteMatcher matcher(table);
  const auto parsed = kit::RouteLocation::parse(location);
  return parsed && matcher.match(*parsed).has_value();
}
