/*
 * Checks how a site address is marked with "app=1", which addresses may be loaded, and how a web
 * view is brought from the address opened last to a new one. The choice is between doing nothing,
 * running a script and loading again. The script is not compared as text: it runs in a QJSEngine
 * against a made-up window.location, and the tests look at where that location ends up. The host
 * given to the script decides whether it changes just the fragment or the whole address, so the
 * form of that host is tested as well.
 */
#include "features/web/domain/in_app_web_address.h"

#include <QJSEngine>

#include <gtest/gtest.h>

namespace {

using in_app_web::Steering;

// Each address is paired with its exact result. "myapp=10" stays as it is because it contains the
// letters "app=1", while "#/g?x=1" still gets "?app=1", since its "?" comes after the "#".
TEST(InAppWebAddress, MarksEveryAddressWithAppOneBeforeItsFragment) {
  const struct {
    const char* address;
    const char* expected;
  } cases[] = {
      {"https://s/?x=1#/guruji", "https://s/?x=1&app=1#/guruji"},
      {"https://s/#/g", "https://s/?app=1#/g"},
      {"https://s/?app=1", "https://s/?app=1"},
      {"https://s/", "https://s/?app=1"},
      {"https://s/books?lang=hi", "https://s/books?lang=hi&app=1"},
      // "app=1" anywhere counts, even where it is no query parameter.
      {"https://s/#/x?app=1", "https://s/#/x?app=1"},
      {"https://s/?myapp=10", "https://s/?myapp=10"},
      // Only the part before the first "#" decides between "?" and "&".
      {"https://s/#/g?x=1", "https://s/?app=1#/g?x=1"},
      {"https://s/?a=1#/g#two", "https://s/?a=1&app=1#/g#two"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in_app_web::appUrl(QString::fromUtf8(c.address)), QString::fromUtf8(c.expected)) << c.address;
  }
}

TEST(InAppWebAddress, LoadsOnlyWebAddresses) {
  EXPECT_TRUE(in_app_web::isLoadable("https://lumora.example/?app=1#/guruji"));
  EXPECT_TRUE(in_app_web::isLoadable("http://127.0.0.1:8080/?app=1"));
  EXPECT_FALSE(in_app_web::isLoadable("file:///etc/passwd?app=1"));
  EXPECT_FALSE(in_app_web::isLoadable("javascript:alert(1)//?app=1"));
  EXPECT_FALSE(in_app_web::isLoadable("/relative?app=1"));
}

// The script compares this value with window.location.host, which carries a port just when it is
// not the scheme's default. So 8080 is kept, 443 on https is dropped, and an empty address gives
// an empty host.
TEST(InAppWebAddress, SiteHostIsWhatAPageReportsAsItsHost) {
  EXPECT_EQ(in_app_web::siteHostOf("https://lumora.example/"), "lumora.example");
  EXPECT_EQ(in_app_web::siteHostOf("http://127.0.0.1:8080"), "127.0.0.1:8080");
  EXPECT_EQ(in_app_web::siteHostOf("https://lumora.example:443/"), "lumora.example");
  EXPECT_EQ(in_app_web::siteHostOf(""), "");
}

// With nothing remembered, or the same address again, the first load is enough. A different
// address with a fragment is reached by script, one without a fragment by a second load. An
// address that starts with "#" also gets the load.
TEST(InAppWebAddress, SteersOnlyWhenTheAddressDiffersFromTheOneOpenedLast) {
  const QString books = "https://s/?app=1#/ebooks";
  const QString guruji = "https://s/?app=1#/guruji";
  const QString plain = "https://s/videos?app=1";
  const struct {
    std::optional<QString> remembered;
    QString appUrl;
    Steering::Kind kind;
  } cases[] = {
      {std::nullopt, guruji, Steering::Kind::none},      {guruji, guruji, Steering::Kind::none},
      {books, guruji, Steering::Kind::script},           {guruji, plain, Steering::Kind::load},
      {plain, "#only-a-fragment", Steering::Kind::load},
  };
  for (const auto& c : cases) {
    const Steering s = in_app_web::steeringFor(c.remembered, c.appUrl, "s");
    EXPECT_EQ(s.kind, c.kind) << c.appUrl.toStdString();
    // The script is filled in exactly when the kind is script, so the other kinds must leave it
    // empty.
    EXPECT_EQ(s.script.isEmpty(), c.kind != Steering::Kind::script);
  }
}

// Runs the steering script against a page location and answers what the location became.
struct LocationAfter {
  QString hash;
  QString href;
  bool injected = false;  // the script did more than set the location
};

// QJSEngine has no browser objects, so a plain object stands for window.location, and assigning
// hash or href just stores the text. The script has to go through window, as no global named
// location exists here.
LocationAfter runSteering(const QString& script, const QString& pageHost) {
  QJSEngine js;
  js.globalObject().setProperty("window", js.newObject());
  QJSValue location = js.newObject();
  location.setProperty("host", pageHost);
  location.setProperty("hash", "");
  location.setProperty("href", "");
  js.globalObject().property("window").setProperty("location", location);
  // evaluate() hands back an error object when the script throws or does not parse, so broken
  // quoting shows up here first.
  const QJSValue result = js.evaluate(script);
  EXPECT_FALSE(result.isError()) << result.toString().toStdString();
  // The location handle refers to the same object the script changed, so it reads the new values.
  // window.hacked exists just when text from the address or host ran as code.
  return {location.property("hash").toString(), location.property("href").toString(),
          !js.globalObject().property("window").property("hacked").isUndefined()};
}

TEST(InAppWebAddress, SteeringScriptMovesTheSiteToTheFragmentAndAnyOtherPageToTheWholeAddress) {
  const QString appUrl = "https://lumora.example/?app=1#/guruji";
  const QString script = in_app_web::steeringScript(appUrl, "lumora.example");

  // On the site's own host the fragment alone moves, so href keeps the empty string it started
  // with.
  const LocationAfter onSite = runSteering(script, "lumora.example");
  EXPECT_EQ(onSite.hash, "#/guruji");
  EXPECT_EQ(onSite.href, "");

  const LocationAfter elsewhere = runSteering(script, "other.example");
  EXPECT_EQ(elsewhere.hash, "");
  EXPECT_EQ(elsewhere.href, appUrl);
}

TEST(InAppWebAddress, SteeringScriptCarriesQuotesAndLineBreaksAsPlainText) {
  // Quotes, a backslash, a line break and a script end in the address must reach the page as text.
  const QString appUrl = QString::fromUtf8("https://s/?app=1#/a'b\"c\\d\n</script>\u2028';window.hacked=1;'");
  // The host is written into the script as well, so it gets its own attempt to close the string
  // and set window.hacked.
  const QString host = QStringLiteral("s\"; window.hacked = 1; \"");
  const QString script = in_app_web::steeringScript(appUrl, host);

  const LocationAfter onSite = runSteering(script, host);
  // All the text from the first "#" onwards must arrive unchanged. That this branch is taken also
  // shows that the quoted host still equals the page's host.
  EXPECT_EQ(onSite.hash, appUrl.mid(appUrl.indexOf('#')));
  EXPECT_FALSE(onSite.injected);

  const LocationAfter elsewhere = runSteering(script, "other");
  EXPECT_EQ(elsewhere.href, appUrl);
  EXPECT_FALSE(elsewhere.injected);
}

}  // namespace
