/*
 * Checks how in-app locations are parsed, decoded and built. Parsing either gives a location whose
 * uri() has one canonical form, or refuses and fills in an error text. Path, segments and query
 * are then read from the parsed object, while component decoding is a separate step in which paths
 * and queries treat plus signs differently. The build test closes the loop by parsing what
 * buildLocation() returned.
 */
#include "kit/router_location.h"

#include <gtest/gtest.h>

namespace kit {
namespace {

struct ParseCase {
  QString location;
  std::optional<QString> uri;  // nullopt: refused
};

TEST(RouteLocationTest, NormalisesOrRefuses) {
  // A path escape is decoded when it spells an unreserved character: %61 becomes a, while %20 and
  // the malformed %zz stay as written. The query keeps its escapes, so x=%61 is unchanged. Dot
  // segments are refused in escaped form too. The length limit counts the leading slash, so a
  // slash plus kMaxLength - 1 letters just fits.
  const std::vector<ParseCase> cases = {
      {"", "/"},
      {"/", "/"},
      {"?a=1", "/?a=1"},
      {"/schools", "/schools"},
      {"/schools/", "/schools"},
      {"/schools/42/edit?x=1#top", "/schools/42/edit?x=1"},
      {"/schools#frag?no=query", "/schools"},
      {"/school%20list", "/school%20list"},
      {"/%61dmin/fe%65s%2D%7e%5F%2e?x=%61", "/admin/fees-~_.?x=%61"},
      {"/schools/%E0%A4%95%zz%4", "/schools/%E0%A4%95%zz%4"},
      {"admin", std::nullopt},
      {"schools/42", std::nullopt},
      {"//", std::nullopt},
      {"/a//b", std::nullopt},
      {"/a//", std::nullopt},
      {"/admin/../x", std::nullopt},
      {"/admin/./x", std::nullopt},
      {"/admin/%2e%2E/x", std::nullopt},
      {"/schools/a%2Fb", std::nullopt},
      {"/schools/a%00b", std::nullopt},
      {"/schools\n", std::nullopt},
      {"/" + QString(RouteLocation::kMaxLength, 'a'), std::nullopt},
      {"/" + QString(RouteLocation::kMaxLength - 1, 'a'), "/" + QString(RouteLocation::kMaxLength - 1, 'a')},
  };
  for (const ParseCase& c : cases) {
    QString error;
    const auto parsed = RouteLocation::parse(c.location, &error);
    // Cut to 60 characters, as the length cases would otherwise flood the failure output.
    SCOPED_TRACE(c.location.left(60).toStdString());
    ASSERT_EQ(parsed.has_value(), c.uri.has_value()) << error.toStdString();
    if (parsed) {
      EXPECT_EQ(parsed->uri(), *c.uri);
    } else {
      EXPECT_FALSE(error.isEmpty());
    }
  }
}

TEST(RouteLocationTest, SegmentsAreRawPathParts) {
  const auto parsed = RouteLocation::parse("/admin/ngo/list/admins?x=1");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->segments(), QStringList({"admin", "ngo", "list", "admins"}));
  EXPECT_EQ(parsed->path(), "/admin/ngo/list/admins");
  EXPECT_EQ(parsed->query(), "x=1");
  EXPECT_TRUE(RouteLocation::parse("/")->segments().isEmpty());
}

struct QueryCase {
  QString query;
  QMap<QString, QString> last;
};

TEST(RouteLocationTest, DecodesQueryParameters) {
  // Pairs are split before decoding, so %26 ends up as a plain & inside a value, and they split at
  // the first equals sign, so x=1=2 gives 1=2. A pair without a name is dropped, and the last of
  // several equal names wins.
  const std::vector<QueryCase> cases = {
      {"", {}},
      {"return=%2Fattendance", {{"return", "/attendance"}}},
      {"return=/attendance", {{"return", "/attendance"}}},
      {"q=a+b%20c", {{"q", "a b c"}}},
      {"name=%E0%A4%B9%E0%A4%BF%E0%A4%82", {{"name", QString::fromUtf8("हिं")}}},
      {"a=1&a=2&b=", {{"a", "2"}, {"b", ""}}},
      {"flag&=orphan&&x=1=2", {{"flag", ""}, {"x", "1=2"}}},
      {"bad=%zz%4", {{"bad", "%zz%4"}}},
      {"k%2Bey=v%26w", {{"k+ey", "v&w"}}},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.query.toStdString());
    const auto parsed = RouteLocation::parse("/p?" + c.query);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->queryParameters(), c.last);
  }
  const auto repeated = RouteLocation::parse("/p?a=1&b=x&a=2");
  EXPECT_EQ(repeated->queryParametersAll().value("a"), QStringList({"1", "2"}));
}

TEST(RouteLocationTest, BuiltLocationsReadBackTheirValues) {
  // Holds the characters that would end or split a query value if left bare; the slash may stay as
  // it is.
  const QString value = "/x?a=1&b=two words+plus#frag";
  const QString location =
      buildLocation("/school_select", {{"return", value}, {"lang", QString::fromUtf8("हिन्दी")}});
  EXPECT_TRUE(location.startsWith("/school_select?return=/x%3Fa%3D1%26b%3Dtwo%20words%2Bplus%23frag&lang="));
  const auto parsed = RouteLocation::parse(location);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->queryParameters().value("return"), value);
  EXPECT_EQ(parsed->queryParameters().value("lang"), QString::fromUtf8("हिन्दी"));
  EXPECT_EQ(buildLocation("/login", {}), "/login");
}

TEST(RouteLocationTest, PathSegmentsKeepPlusSigns) {
  EXPECT_EQ(decodePathSegment("a+b%20c"), "a+b c");
  EXPECT_EQ(decodeQueryComponent("a+b%20c"), "a b c");
}

}  // namespace
}  // namespace kit
