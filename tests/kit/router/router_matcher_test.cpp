/*
 * Exercises the route matcher from both ends. The constructor refuses ill-formed tables with
 * std::invalid_argument, and match() turns a parsed location into the chain of routes from
 * outermost to innermost, or into nothing. Each chain entry carries the location matched so far
 * and its full pattern, while path parameters are gathered for the whole chain. The builders
 * return null, as the tests look at matching results alone.
 */
#include "kit/router_matcher.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace kit {
namespace {

QWidget* nothing(const RouterState&) {
  return nullptr;
}

QWidget* frame(const RouterState&, QWidget*) {
  return nullptr;
}

// The message is a fragment the exception text must contain, so a row passes when its own rule
// refused the table and not when some other rule did.
struct FaultCase {
  const char* what;
  std::vector<Route> routes;
  const char* message;
};

TEST(RouteMatcherTest, RefusesIllFormedTables) {
  // A shell adds no path of its own, so a page directly inside a top-level shell still counts as
  // top level and needs its leading slash.
  const std::vector<FaultCase> cases = {
      {"relative top level", {Route{.path = "schools", .builder = nothing}}, "must start with"},
      {"absolute child",
       {Route{.path = "/schools", .builder = nothing, .routes = {Route{.path = "/add", .builder = nothing}}}},
       "relative"},
      {"empty child",
       {Route{.path = "/a", .builder = nothing, .routes = {Route{.builder = nothing}}}},
       "relative"},
      {"empty segment", {Route{.path = "/a//b", .builder = nothing}}, "empty segment"},
      {"trailing slash", {Route{.path = "/a/", .builder = nothing}}, "trailing"},
      {"nameless parameter", {Route{.path = "/a/:", .builder = nothing}}, "without a name"},
      {"parameter bound twice",
       {Route{.path = "/a/:id", .builder = nothing, .routes = {Route{.path = ":id", .builder = nothing}}}},
       "bound twice"},
      {"no page, no redirect", {Route{.path = "/a"}}, "page or a redirect"},
      {"shell with a path",
       {Route{.path = "/a", .routes = {Route{.path = "/b", .builder = nothing}}, .shell = frame}},
       "shell"},
      {"shell without children", {Route{.shell = frame}}, "child routes"},
      {"relative page inside a top-level shell",
       {Route{.routes = {Route{.path = "b", .builder = nothing}}, .shell = frame}},
       "must start with"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      RouteMatcher matcher(c.routes);
      // Reached when the constructor did not throw.
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST(RouteMatcherTest, BacktracksToALaterSiblingWhenChildrenCannotFinish) {
  // For /a/5/b the first route takes /a and its child takes 5, but b is left over. The matcher has
  // to give up that whole branch and go on to /a/:id/b, further down the table.
  const std::vector<Route> routes = {
      Route{.path = "/a",
            .name = "a",
            .builder = nothing,
            .routes = {Route{.path = ":id", .name = "id", .builder = nothing}}},
      Route{.path = "/a/:id/b", .name = "b", .builder = nothing},
      Route{.path = "/",
            .name = "root",
            .builder = nothing,
            .routes = {Route{.path = "login", .name = "login", .builder = nothing}}},
  };
  RouteMatcher matcher(routes);
  const auto b = matcher.match(*RouteLocation::parse("/a/5/b"));
  ASSERT_TRUE(b);
  // A single entry shows that nothing of the abandoned branch stayed in the chain.
  ASSERT_EQ(b->routes.size(), 1u);
  EXPECT_EQ(b->routes[0].route->name, "b");
  EXPECT_EQ(b->routes[0].fullPath, "/a/:id/b");
  EXPECT_EQ(b->pathParameters, (QMap<QString, QString>{{"id", "5"}}));

  const auto login = matcher.match(*RouteLocation::parse("/login"));
  ASSERT_TRUE(login);
  ASSERT_EQ(login->routes.size(), 2u);
  // The root pattern ends in a slash already, so joining it with login must give /login and not
  // //login.
  EXPECT_EQ(login->routes[0].matchedLocation, "/");
  EXPECT_EQ(login->routes[1].matchedLocation, "/login");
  EXPECT_EQ(login->routes[1].fullPath, "/login");

  EXPECT_FALSE(matcher.match(*RouteLocation::parse("/a/5/c")));
}

TEST(RouteMatcherTest, ShellsAreTransparentToPaths) {
  const std::vector<Route> routes = {
      Route{
          .routes = {Route{.path = "/admin",
                           .builder = nothing,
                           .routes = {Route{.path = "ngo",
                                            .builder = nothing,
                                            .routes = {Route{.path = "list/admins", .builder = nothing}}}}}},
          .shell = frame},
  };
  RouteMatcher matcher(routes);
  const auto m = matcher.match(*RouteLocation::parse("/admin/ngo/list/admins"));
  ASSERT_TRUE(m);
  // The four entries are the shell, /admin, ngo and list/admins; the last is one route although it
  // covers two segments.
  ASSERT_EQ(m->routes.size(), 4u);
  EXPECT_TRUE(m->routes[0].route->isShell());
  EXPECT_EQ(m->routes[3].matchedLocation, "/admin/ngo/list/admins");
  EXPECT_EQ(m->routes[3].fullPath, "/admin/ngo/list/admins");
  // The location stops halfway through the pattern list/admins. The chain up to ngo must not be
  // returned as a partial match.
  EXPECT_FALSE(matcher.match(*RouteLocation::parse("/admin/ngo/list")));
}

}  // namespace
}  // namespace kit
