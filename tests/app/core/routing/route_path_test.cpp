/*
 * Runs RoutePath::normalise over a table of raw locations, each paired with the path it must
 * yield. Accepted input loses its query, fragment, repeated slashes, single-dot segments and,
 * except for the root, its trailing slash. Input is refused when it lacks a leading slash, has a
 * dot-dot segment in plain or encoded form, or holds a backslash or an encoded slash.
 */
#include "core/routing/route_path.h"

#include <gtest/gtest.h>

namespace {

TEST(RoutePathTest, NormalisesOrRejects) {
  struct Case {
    const char* location;
    const char* path;  // nullptr: rejected
  };
  // An escaped plain letter is decoded, so "/%61dmin" must come out as "/admin". "%20", the
  // malformed "%zz" and the UTF-8 escapes stay as written.
  const Case cases[] = {
      {"/", "/"},
      {"/fees", "/fees"},
      {"/fees?x=1", "/fees"},
      {"/fees#top", "/fees"},
      {"/fees?x=/admin#y", "/fees"},
      {"/fees/", "/fees"},
      {"//fees", "/fees"},
      {"/schools//abc///edit", "/schools/abc/edit"},
      {"//", "/"},
      {"/./fees", "/fees"},
      {"/schools/abc/.", "/schools/abc"},
      {"/fe%65s", "/fees"},
      {"/%61dmin", "/admin"},
      {"/schools/a%20b", "/schools/a%20b"},
      {"/schools/a%zz", "/schools/a%zz"},
      {"/schools/a%4", "/schools/a%4"},
      {"/schools/%E0%A4%95", "/schools/%E0%A4%95"},
      {"", nullptr},
      {"admin", nullptr},
      {"fees/", nullptr},
      {"?x=/fees", nullptr},
      {"#/admin", nullptr},
      {"/admin/../x", nullptr},
      {"/..", nullptr},
      {"/schools/%2E%2E/edit", nullptr},
      {"/schools/.%2e", nullptr},
      {"/schools%2Fabc%2Fedit", nullptr},
      {"/schools%2fabc", nullptr},
      {"/schools%5Cabc", nullptr},
      {"/admin\\..\\fees", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    const std::optional<QString> path = RoutePath::normalise(QString::fromLatin1(c.location));
    if (c.path) {
      EXPECT_EQ(path, QString::fromLatin1(c.path));
    } else {
      EXPECT_EQ(path, std::nullopt);
    }
  }
}

TEST(RoutePathTest, DotsInsideANameAreKept) {
  EXPECT_EQ(RoutePath::normalise(QStringLiteral("/schools/a..b")), QStringLiteral("/schools/a..b"));
  EXPECT_EQ(RoutePath::normalise(QStringLiteral("/schools/...")), QStringLiteral("/schools/..."));
}

}  // namespace
