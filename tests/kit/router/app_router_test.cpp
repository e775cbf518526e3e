/*
 * Drives AppRouter through go, push, replace, pop and refresh, and compares the page stack, the
 * live widgets and the build counts with what each step should leave. The fixture supplies one
 * route table, and start() puts a new router on it with animations off. Route builders count their
 * calls and make pages named after their route, so a test can tell a kept page from a rebuilt one.
 * A guard set before start() also judges the initial location. Pages that leave are deleted later,
 * so tests flush deferred deletes before they expect a pointer to be null.
 */
#include "kit/router.h"

#include "kit/notifier.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

namespace kit {
namespace {

// A page that remembers the state it was built with.
class TestPage : public QWidget {
 public:
  // The object name lets tests find a page in the widget tree with findChild.
  explicit TestPage(RouterState state) : m_state(std::move(state)) { setObjectName(m_state.name); }
  const RouterState& state() const { return m_state; }

 private:
  RouterState m_state;
};

// A type of the test's own, to show that a navigation object need not be a built-in QVariant type.
struct Payload {
  int number = 0;
  QString text;
};

// GoogleTest makes a new fixture for each test, so counters begin at zero. Within one test, a
// second start() replaces the router but keeps builds, shellBuilds, asked and guard.
class AppRouterTest : public ::testing::Test {
 protected:
  // The builder captures the fixture and counts under the route's name before it makes the page.
  PageBuilder page() {
    return [this](const RouterState& state) -> QWidget* {
      ++builds[state.name];
      return new TestPage(state);
    };
  }

  // Child paths are relative to their parent, as in "edit" below ":id" below "/schools". The last
  // entry has no path of its own; it wraps the admin pages in a shell.
  std::vector<Route> table() {
    // "/hop/:n" redirects to the next hop until n reaches the query parameter "to".
    const RedirectHook hop = [](const RouterState& s) -> std::optional<QString> {
      const int n = s.pathParameters.value("n").toInt();
      const int to = s.queryParameters.value("to").toInt();
      // For "/hop/0?to=2" the hook gives "/hop/1?to=2", then "/hop/2?to=2", and then lets it
      // through: two redirects. A missing or non-numeric value reads as 0.
      if (n >= to) return std::nullopt;
      return QStringLiteral("/hop/%1?to=%2").arg(n + 1).arg(to);
    };
    return {
        Route{.path = "/", .name = "splash", .builder = page(), .transition = Transition::fade()},
        Route{.path = "/login", .name = "login", .builder = page(), .transition = Transition::fade()},
        Route{.path = "/settings", .name = "settings", .builder = page()},
        Route{.path = "/schools",
              .name = "schools",
              .builder = page(),
              .routes = {Route{.path = "add", .name = "schoolAdd", .builder = page()},
                         Route{.path = ":id",
                               .name = "schoolDetail",
                               .builder = page(),
                               .routes = {Route{.path = "edit", .name = "schoolEdit", .builder = page()}}}}},
        Route{.path = "/hop/:n", .name = "hop", .builder = page(), .redirect = hop},
        Route::alias("/loop-a", "/loop-b"),
        Route::alias("/loop-b", "/loop-a"),
        Route{.path = "/throws",
              .name = "throws",
              .builder = [](const RouterState&) -> QWidget* { throw std::runtime_error("no database"); }},
        Route{.path = "/null",
              .name = "null",
              .builder = [](const RouterState&) -> QWidget* { return nullptr; }},
        Route{.path = "/bounce",
              .name = "bounce",
              .builder = [this](const RouterState& s) -> QWidget* {
                ++builds[s.name];
                // Navigates while the router is still building this page. The page is returned all
                // the same, and the router has to finish with it before it goes on.
                router->go("/login");
                return new TestPage(s);
              }},
        Route{.routes = {Route{
                  .path = "/admin",
                  .name = "adminHome",
                  .builder = page(),
                  .routes = {Route{.path = "ngo",
                                   .name = "ngo",
                                   .builder = page(),
                                   .routes = {Route{
                                       .path = "list/admins", .name = "ngoAdmins", .builder = page()}}},
                             Route{.path = "finance", .name = "finance", .builder = page()},
                             Route::alias("ngo-admins", "/admin/ngo")}}},
              .shell = [this](const RouterState&, QWidget* navigator) -> QWidget* {
                ++shellBuilds;
                // The layout makes the navigator a child of this frame, which is how the shell
                // test finds it with findChild.
                auto* shellFrame = new QWidget;
                shellFrame->setObjectName("shell");
                (new QVBoxLayout(shellFrame))->addWidget(navigator);
                return shellFrame;
              }},
    };
  }

  // The limit is the number of redirects that one navigation may follow.
  void start(const QString& initial = "/", int limit = 5) {
    RouterConfig config;
    config.routes = table();
    config.initialLocation = initial;
    config.redirectLimit = limit;
    // The guard is looked up at each call, so a test can change it after start(). An empty guard
    // redirects nothing, but the question is still recorded in asked.
    config.redirect = [this](const RouterState& s) -> std::optional<QString> {
      asked.append(s);
      return guard ? guard(s) : std::nullopt;
    };
    config.errorBuilder = [this](const RouterState& s) -> QWidget* {
      ++builds["error"];
      auto* p = new TestPage(s);
      // Replaces the name taken from the state, which is empty for an unmatched location.
      p->setObjectName("error");
      return p;
    };
    router = std::make_unique<AppRouter>(std::move(config));
    // Without animations a navigation is complete when the call returns, so tests can check
    // widgets directly.
    router->setAnimationsEnabled(false);
  }

  // Route names from the bottom of the stack to the top, with "error" for an error page whatever
  // route it stands for.
  QStringList names() const {
    QStringList out;
    for (const RouterState& s : router->stack()) out.append(s.isError() ? QStringLiteral("error") : s.name);
    return out;
  }

  // Null when the current page is not a TestPage, such as one from pushPage.
  TestPage* top() const { return dynamic_cast<TestPage*>(router->currentPage()); }

  // deleteLater() waits for the event loop, which these tests mostly do not run. This carries out
  // the pending deletes of all objects and leaves other events queued.
  static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  std::map<QString, int> builds;
  int shellBuilds = 0;
  QList<RouterState> asked;
  RedirectHook guard;
  // Declared last and so destroyed first: its callbacks use the members above through the fixture.
  std::unique_ptr<AppRouter> router;
};

// One location and what it should give. For "/schools/42" the matched location is that path and
// the full path is the pattern "/schools/:id"; both are empty on the error page.
struct StackCase {
  QString location;
  QStringList stack;
  QString matched;  // the top page's matched location
  QString fullPath;
  QMap<QString, QString> params;
};

// One router serves all cases, since go replaces the whole stack. An empty location means "/", a
// trailing slash is dropped and case matters. In "/schools/a%20b" the matched location keeps the
// escape while the parameter is decoded to "a b".
TEST_F(AppRouterTest, MatchesLocationsIntoStacks) {
  start();
  const std::vector<StackCase> cases = {
      {"/", {"splash"}, "/", "/", {}},
      {"", {"splash"}, "/", "/", {}},
      {"/schools", {"schools"}, "/schools", "/schools", {}},
      {"/schools/", {"schools"}, "/schools", "/schools", {}},
      {"/schools/add", {"schools", "schoolAdd"}, "/schools/add", "/schools/add", {}},
      {"/schools/42", {"schools", "schoolDetail"}, "/schools/42", "/schools/:id", {{"id", "42"}}},
      {"/schools/addx", {"schools", "schoolDetail"}, "/schools/addx", "/schools/:id", {{"id", "addx"}}},
      {"/schools/a%20b?tab=2",
       {"schools", "schoolDetail"},
       "/schools/a%20b",
       "/schools/:id",
       {{"id", "a b"}}},
      {"/schools/42/edit",
       {"schools", "schoolDetail", "schoolEdit"},
       "/schools/42/edit",
       "/schools/:id/edit",
       {{"id", "42"}}},
      {"/admin/ngo/list/admins",
       {"adminHome", "ngo", "ngoAdmins"},
       "/admin/ngo/list/admins",
       "/admin/ngo/list/admins",
       {}},
      {"/nope", {"error"}, "", "", {}},
      {"/Schools", {"error"}, "", "", {}},
      {"/schools/42/edit/more", {"error"}, "", "", {}},
      {"/admin/ngo/list", {"error"}, "", "", {}},
  };
  for (const StackCase& c : cases) {
    SCOPED_TRACE(c.location.toStdString());
    router->go(c.location);
    EXPECT_EQ(names(), c.stack);
    const RouterState state = router->currentState();
    EXPECT_EQ(state.matchedLocation, c.matched);
    EXPECT_EQ(state.fullPath, c.fullPath);
    EXPECT_EQ(state.pathParameters, c.params);
    ASSERT_TRUE(top());
    // The page must have been built for the same location that the router reports.
    EXPECT_EQ(top()->state().uri, state.uri);
  }
}

TEST_F(AppRouterTest, PagesSeeTheWholeLocationAndItsQuery) {
  start("/schools/7/edit?return=%2Fattendance&a=1&a=2");
  // The parents get the target's full location too, not just their own part. Of the repeated "a"
  // the single-value map keeps the last, 2, and the list form keeps both in order.
  for (const RouterState& s : router->stack()) {
    EXPECT_EQ(s.uri, "/schools/7/edit?return=%2Fattendance&a=1&a=2");
    EXPECT_EQ(s.path, "/schools/7/edit");
    EXPECT_EQ(s.queryParameter("return"), "/attendance");
    EXPECT_EQ(s.queryParameters.value("a"), "2");
    EXPECT_EQ(s.queryParametersAll.value("a"), QStringList({"1", "2"}));
    EXPECT_EQ(s.pathParameter("id"), "7");
    EXPECT_FALSE(s.queryParameter("missing"));
  }
  EXPECT_EQ(router->currentLocation(), "/schools/7/edit?return=%2Fattendance&a=1&a=2");
}

TEST_F(AppRouterTest, MalformedLocationsShowTheErrorPage) {
  start();
  // Covers a missing leading slash, dot segments, also in escaped form, empty segments, a tab and
  // a path of 100001 characters.
  const QStringList bad = {
      "admin", "/admin/../x", "//", "/a//b", "/schools/%2e%2e", "/x\t", "/" + QString(100000, 'x')};
  for (const QString& location : bad) {
    // Shortened, so that a failure does not print the longest path in full.
    SCOPED_TRACE(location.left(40).toStdString());
    router->go(location);
    EXPECT_EQ(names(), QStringList{"error"});
    // The location is reported as it was given, not cleaned up.
    EXPECT_EQ(router->currentState().uri, location);
    EXPECT_FALSE(router->currentState().error.isEmpty());
    EXPECT_FALSE(router->canPop());
  }
}

TEST_F(AppRouterTest, PopWalksBackUpTheStackedParents) {
  start("/schools/42/edit");
  ASSERT_TRUE(router->canPop());
  router->pop();
  EXPECT_EQ(router->currentLocation(), "/schools/42");
  EXPECT_EQ(names(), QStringList({"schools", "schoolDetail"}));
  router->pop();
  EXPECT_EQ(router->currentLocation(), "/schools");
  EXPECT_FALSE(router->canPop());
  // With one page left, pop does nothing: the stack does not become empty.
  router->pop();
  EXPECT_EQ(router->currentLocation(), "/schools");
  EXPECT_EQ(names(), QStringList{"schools"});
}

TEST_F(AppRouterTest, PushPutsOnlyTheTargetPageOnTopAndPopReturns) {
  start("/settings");
  EXPECT_FALSE(router->canPop());
  // Unlike go, push does not add the parents "schools" and "schoolDetail".
  router->push("/schools/42/edit?x=1");
  EXPECT_EQ(names(), QStringList({"settings", "schoolEdit"}));
  EXPECT_EQ(router->currentLocation(), "/schools/42/edit?x=1");
  EXPECT_TRUE(router->canPop());
  router->push("/schools/42/edit?x=1");  // the same location twice is two pages
  EXPECT_EQ(names(), QStringList({"settings", "schoolEdit", "schoolEdit"}));
  // The two pages agree in location and name; the key is what tells them apart.
  EXPECT_NE(router->stack()[1].pageKey, router->stack()[2].pageKey);
  router->pop();
  router->pop();
  EXPECT_EQ(router->currentLocation(), "/settings");
  EXPECT_FALSE(router->canPop());

  // A pushed location that cannot be shown is an error page one can go back from.
  router->push("/nope");
  EXPECT_EQ(names(), QStringList({"settings", "error"}));
  router->pop();
  EXPECT_EQ(router->currentLocation(), "/settings");

  router->push("/schools");
  // Clears the pushed page and the one beneath it, so there is nothing to go back to.
  router->go("/login");
  EXPECT_EQ(names(), QStringList{"login"});
  EXPECT_FALSE(router->canPop());
}

TEST_F(AppRouterTest, SignalsFollowTheStack) {
  start("/settings");
  QStringList locations;
  int stackChanges = 0;
  QObject::connect(router.get(), &AppRouter::locationChanged, [&](const QString& l) { locations.append(l); });
  QObject::connect(router.get(), &AppRouter::stackChanged, [&] { ++stackChanges; });
  router->push("/login");
  router->push("/login");  // same location, one more page: the back button must learn of it
  router->go("/login");    // one page, same location
  router->go("/login");    // nothing changes
  router->pop();           // nothing to pop
  EXPECT_EQ(locations, QStringList{"/login"});
  // The first three calls change the stack: one page to two, two to three, three to one. The
  // location changes just once, from "/settings" to "/login".
  EXPECT_EQ(stackChanges, 3);
}

TEST_F(AppRouterTest, ReplaceSwapsTheTopPage) {
  start("/settings");
  router->push("/schools/1");
  router->replace("/login");
  EXPECT_EQ(names(), QStringList({"settings", "login"}));
  // The replaced page is gone from the stack, so one pop leads past it to the page beneath.
  router->pop();
  EXPECT_EQ(router->currentLocation(), "/settings");
}

TEST_F(AppRouterTest, LeavingPagesAreDeletedAndCoveredPagesKept) {
  start("/settings");
  // A QPointer turns null when its widget is deleted, so it shows the end of a page without
  // touching freed memory.
  QPointer<QWidget> settings = router->currentPage();
  router->push("/login");
  QPointer<QWidget> login = router->currentPage();
  router->pop();
  flushDeletes();
  EXPECT_TRUE(login.isNull());
  EXPECT_EQ(router->currentPage(), settings.data());  // the same widget, its state intact
  // Uncovering the page did not build it again.
  EXPECT_EQ(builds["settings"], 1);

  router->go("/schools/5/edit");
  QPointer<QWidget> edit = router->currentPage();
  flushDeletes();
  EXPECT_TRUE(settings.isNull());
  router->pop();
  flushDeletes();
  EXPECT_TRUE(edit.isNull());
}

TEST_F(AppRouterTest, GoKeepsParentPagesThatStayOnTheStack) {
  start("/schools/42");
  // The widgets themselves are remembered, because equal names would not show whether a page was
  // kept or rebuilt.
  const QList<QWidget*> before = {router->view()->findChild<QWidget*>("schools"),
                                  router->view()->findChild<QWidget*>("schoolDetail")};
  router->go("/schools/42/edit");
  EXPECT_EQ(router->view()->findChild<QWidget*>("schools"), before[0]);
  EXPECT_EQ(router->view()->findChild<QWidget*>("schoolDetail"), before[1]);
  EXPECT_EQ(builds["schools"], 1);
  EXPECT_EQ(builds["schoolDetail"], 1);

  router->go("/schools/43");  // another detail page: the list stays, the detail page is new
  EXPECT_EQ(builds["schools"], 1);
  // The path parameter changed from 42 to 43, so the old detail page does not fit any more.
  EXPECT_EQ(builds["schoolDetail"], 2);
  router->go("/schools/43");  // nothing changed: nothing is rebuilt
  EXPECT_EQ(builds["schoolDetail"], 2);
  router->go("/schools/43?tab=2");
  // A new query on the same path also rebuilds the top page, which then sees the new value of
  // "tab".
  EXPECT_EQ(builds["schoolDetail"], 3);
  EXPECT_EQ(top()->state().queryParameter("tab"), "2");
}

TEST_F(AppRouterTest, NavigationObjectsReachTheBuilder) {
  start();
  router->go("/settings", QVariantMap{{"startIndex", 3}});
  // Read from the state that the page was built with, which is where a builder finds the object.
  EXPECT_EQ(top()->state().extra.toMap().value("startIndex").toInt(), 3);

  router->push("/schools/9", QVariant::fromValue(Payload{7, "seven"}));
  const QVariant extra = top()->state().extra;
  ASSERT_TRUE(extra.canConvert<Payload>());
  EXPECT_EQ(extra.value<Payload>().text, "seven");
  // Parent pages built by go share the target's navigation object.
  router->go("/schools/9/edit", QStringLiteral("school_001"));
  for (const RouterState& s : router->stack()) EXPECT_EQ(s.extra.toString(), "school_001");

  // It travels along redirects, and an absent one stays absent.
  router->go("/admin/ngo-admins", 42);
  // The object was given for the alias "/admin/ngo-admins" and arrives at the page of its target.
  EXPECT_EQ(top()->state().extra.toInt(), 42);
  router->go("/login");
  // The 42 of the navigation before must not linger in a later one.
  EXPECT_FALSE(top()->state().extra.isValid());
}

TEST_F(AppRouterTest, RedirectIsAskedBeforeEveryNavigation) {
  guard = [](const RouterState& s) -> std::optional<QString> {
    if (s.matchedLocation == "/settings") return QStringLiteral("/login");
    return std::nullopt;
  };
  start("/settings");
  EXPECT_EQ(router->currentLocation(), "/login");
  // The initial location is asked about before its page is built, so the guarded page does not
  // exist even for a moment.
  EXPECT_EQ(builds.count("settings"), 0u);

  asked.clear();
  router->push("/schools/3/edit?tab=1", 5);
  // One question for the whole navigation, about the target and not about its parent routes.
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].matchedLocation, "/schools/3/edit");  // the path, without query
  EXPECT_EQ(asked[0].uri, "/schools/3/edit?tab=1");
  EXPECT_EQ(asked[0].name, "schoolEdit");
  EXPECT_EQ(asked[0].extra.toInt(), 5);

  router->push("/settings");
  // A redirected push is still a push: the login page goes on top and the pages beneath stay.
  EXPECT_EQ(names(), QStringList({"login", "schoolEdit", "login"}));

  // Unmatched locations are asked too, and may be sent somewhere real.
  asked.clear();
  router->go("/nowhere?x=1");
  ASSERT_EQ(asked.size(), 1);
  EXPECT_EQ(asked[0].matchedLocation, "/nowhere");
  // No route matched, so there is no name; the guard has to judge by the location.
  EXPECT_TRUE(asked[0].name.isEmpty());
  guard = [](const RouterState& s) -> std::optional<QString> {
    return s.path == "/nowhere" ? std::optional<QString>("/login") : std::nullopt;
  };
  router->go("/nowhere");
  EXPECT_EQ(names(), QStringList{"login"});

  // Pop is not a navigation to a new location.
  router->push("/schools");
  asked.clear();
  router->pop();
  EXPECT_TRUE(asked.isEmpty());
}

TEST_F(AppRouterTest, RefreshReRunsTheRedirectOnTheCurrentLocation) {
  bool signedIn = true;
  guard = [&signedIn](const RouterState& s) -> std::optional<QString> {
    if (!signedIn && s.path != "/login") return QStringLiteral("/login");
    return std::nullopt;
  };
  // Two pages come from this location and a third from the push, so the refresh has covered,
  // parent and pushed pages to deal with.
  start("/schools/42");
  router->push("/settings");
  QPointer<QWidget> settings = router->currentPage();
  QList<QString> changes;
  QObject::connect(router.get(), &AppRouter::locationChanged, [&](const QString& l) { changes.append(l); });

  Notifier<int> session;
  // From here on the notifier's signal triggers the refresh; the test does not call it directly.
  router->refreshOn(&session, &NotifierBase::changed);
  session.setState(1);  // nothing to redirect: every page stays
  EXPECT_EQ(router->currentPage(), settings.data());
  EXPECT_EQ(names(), QStringList({"schools", "schoolDetail", "settings"}));
  EXPECT_TRUE(changes.isEmpty());

  signedIn = false;
  session.setState(2);
  // The redirect takes down the whole stack, not just the top page, and is reported as one change
  // of location.
  EXPECT_EQ(names(), QStringList{"login"});
  EXPECT_EQ(changes, QList<QString>{"/login"});
  flushDeletes();
  EXPECT_TRUE(settings.isNull());
}

TEST_F(AppRouterTest, RefreshReachesThePageOnTheErrorScreen) {
  bool signedIn = true;
  guard = [&signedIn](const RouterState& s) -> std::optional<QString> {
    return !signedIn && s.path != "/login" ? std::optional<QString>("/login") : std::nullopt;
  };
  start("/unknown");
  EXPECT_EQ(names(), QStringList{"error"});
  router->refresh();
  EXPECT_EQ(names(), QStringList{"error"});
  // A refresh that redirects nothing leaves the error page as it is and does not build it again.
  EXPECT_EQ(builds["error"], 1);
  signedIn = false;
  router->refresh();
  EXPECT_EQ(names(), QStringList{"login"});
}

TEST_F(AppRouterTest, AliasesRedirectToTheirTarget) {
  start("/admin/ngo-admins");
  // The location shown is the target's, so the alias does not remain visible after the redirect.
  EXPECT_EQ(router->currentLocation(), "/admin/ngo");
  EXPECT_EQ(names(), QStringList({"adminHome", "ngo"}));
}

// A start location, the redirect limit to use and either the final location or a part of the error
// text.
struct ChainCase {
  QString location;
  int limit;
  QString expectedLocation;  // empty: the error page
  QString errorPart;
};

// The limit counts redirects followed: "/hop/0?to=5" needs five and passes with limit 5, while
// "to=6" needs a sixth and fails. Limit 0 still admits a location that does not redirect. The two
// aliases point at each other and are reported as a loop, not as too many redirects.
TEST_F(AppRouterTest, RedirectChainsStopAtTheLimit) {
  const std::vector<ChainCase> cases = {
      {"/hop/0?to=5", 5, "/hop/5?to=5", ""}, {"/hop/0?to=6", 5, "", "more than 5 redirects"},
      {"/hop/0?to=1", 1, "/hop/1?to=1", ""}, {"/hop/0?to=2", 1, "", "more than 1 redirects"},
      {"/hop/3?to=3", 0, "/hop/3?to=3", ""}, {"/loop-a", 5, "", "redirect loop"},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.location.toStdString());
    // Counts outlive a restart of the router, so they are cleared for the check of a single build
    // below.
    builds.clear();
    start(c.location, c.limit);
    if (c.expectedLocation.isEmpty()) {
      EXPECT_EQ(names(), QStringList{"error"});
      // The error page keeps the location first asked for, not the hop where the chain stopped.
      EXPECT_EQ(router->currentState().uri, c.location);
      EXPECT_TRUE(router->currentState().error.contains(c.errorPart))
          << router->currentState().error.toStdString();
    } else {
      EXPECT_EQ(router->currentLocation(), c.expectedLocation);
      // Hops on the way are followed without building their pages.
      EXPECT_EQ(builds["hop"], 1);
    }
  }
}

TEST_F(AppRouterTest, AHookThatNeverSettlesEndsOnTheErrorPage) {
  int calls = 0;
  guard = [&calls](const RouterState&) -> std::optional<QString> {
    // Each answer is a new location, so no location repeats and the limit has to end the chain.
    return QStringLiteral("/schools/%1").arg(++calls);
  };
  start("/settings");
  EXPECT_EQ(names(), QStringList{"error"});
  // The guard is asked about "/settings" and then about "/schools/1" to "/schools/5", the five
  // redirects allowed. Its sixth answer would exceed the limit.
  EXPECT_EQ(calls, 6);
  EXPECT_EQ(router->currentState().uri, "/settings");

  // A hook that answers with the location itself lets it through.
  guard = [](const RouterState& s) -> std::optional<QString> { return s.uri; };
  router->go("/login");
  EXPECT_EQ(names(), QStringList{"login"});
}

TEST_F(AppRouterTest, FailingBuildersAndHooksShowTheErrorPage) {
  start();
  router->go("/throws");
  EXPECT_EQ(names(), QStringList{"error"});
  // The exception does not reach the caller of go; its message ends up in the error state.
  EXPECT_TRUE(router->currentState().error.contains("no database"));
  EXPECT_EQ(router->currentLocation(), "/throws");

  router->go("/null");
  // A builder that returns no widget is treated as a failure, like one that throws.
  EXPECT_EQ(names(), QStringList{"error"});

  guard = [](const RouterState&) -> std::optional<QString> { throw std::runtime_error("guard broke"); };
  router->go("/login");
  // "/login" is a valid route, yet it is not shown when the guard fails.
  EXPECT_EQ(names(), QStringList{"error"});
  EXPECT_TRUE(router->currentState().error.contains("guard broke"));
}

TEST_F(AppRouterTest, TheErrorPageDescribesTheFailedLocation) {
  start("/nope?x=1", 5);
  // This state belongs to the page widget, so the reference holds only while that page lives.
  const RouterState& s = top()->state();
  EXPECT_EQ(s.uri, "/nope?x=1");
  EXPECT_EQ(s.path, "/nope");
  EXPECT_EQ(s.queryParameter("x"), "1");
  EXPECT_FALSE(s.error.isEmpty());
  EXPECT_EQ(router->currentLocation(), "/nope?x=1");
}

TEST_F(AppRouterTest, ShellKeepsItsFrameWhilePagesStackInside) {
  start("/admin/ngo/list/admins");
  // The outer view holds whole frames or pages without a shell; the navigator inside a frame holds
  // the pages of that shell.
  auto* view = qobject_cast<QStackedWidget*>(router->view());
  ASSERT_TRUE(view);
  QPointer<QWidget> shellFrame = view->currentWidget();
  ASSERT_TRUE(shellFrame);
  EXPECT_EQ(shellFrame->objectName(), "shell");
  auto* navigator = shellFrame->findChild<QStackedWidget*>();
  ASSERT_TRUE(navigator);
  EXPECT_EQ(navigator->count(), 3);
  EXPECT_EQ(navigator->currentWidget(), router->currentPage());
  // The three stacked pages share one frame, so the outer view has a single entry.
  EXPECT_EQ(view->count(), 1);

  router->push("/admin/finance");
  EXPECT_EQ(shellBuilds, 1);
  EXPECT_EQ(view->currentWidget(), shellFrame.data());
  // The pushed page joins the three in the existing navigator and makes no second frame.
  EXPECT_EQ(navigator->count(), 4);
  EXPECT_EQ(navigator->currentWidget()->objectName(), "finance");
  router->pop();
  EXPECT_EQ(navigator->currentWidget()->objectName(), "ngoAdmins");

  router->go("/admin");  // same shell, fewer pages
  EXPECT_EQ(shellBuilds, 1);
  EXPECT_EQ(names(), QStringList{"adminHome"});
  EXPECT_FALSE(router->canPop());
  flushDeletes();
  // Counted after the flush, when the pages that left have been deleted.
  EXPECT_EQ(navigator->count(), 1);

  // From outside the console, a pushed console page brings a frame of its own.
  router->go("/settings");
  flushDeletes();
  EXPECT_TRUE(shellFrame.isNull());
  router->push("/admin/finance");
  // The first frame went with its pages, so this is a second build and not a reuse.
  EXPECT_EQ(shellBuilds, 2);
  EXPECT_EQ(names(), QStringList({"settings", "finance"}));
  QPointer<QWidget> secondFrame = view->currentWidget();
  router->pop();
  flushDeletes();
  EXPECT_TRUE(secondFrame.isNull());
  EXPECT_EQ(router->currentLocation(), "/settings");
  EXPECT_EQ(view->count(), 1);
}

TEST_F(AppRouterTest, ReplaceKeepsTheShellItStaysIn) {
  start("/admin");
  QPointer<QWidget> shellFrame = qobject_cast<QStackedWidget*>(router->view())->currentWidget();
  router->push("/admin/finance");
  router->replace("/admin/ngo");
  EXPECT_EQ(names(), QStringList({"adminHome", "ngo"}));
  // The new top page belongs to the same shell, so the swap happens inside the existing frame.
  EXPECT_EQ(shellBuilds, 1);

  router->go("/settings");
  router->push("/admin/finance");
  QPointer<QWidget> pushedFrame = qobject_cast<QStackedWidget*>(router->view())->currentWidget();
  router->replace("/login");  // the console's last page goes, and its frame with it
  EXPECT_EQ(names(), QStringList({"settings", "login"}));
  flushDeletes();
  EXPECT_TRUE(shellFrame.isNull());
  EXPECT_TRUE(pushedFrame.isNull());
  // The settings page and the login page, both directly in the outer view.
  EXPECT_EQ(qobject_cast<QStackedWidget*>(router->view())->count(), 2);
}

TEST_F(AppRouterTest, PlainPagesStackOverTheTopPageAndShareItsLocation) {
  // Runs once for a page without a shell and once for a page inside one.
  for (const QString& from : {QStringLiteral("/settings"), QStringLiteral("/admin/finance")}) {
    SCOPED_TRACE(from.toStdString());
    start(from);
    const QList<RouterState> before = router->stack();
    QPointer<QWidget> beneath = router->currentPage();
    QPointer<QWidget> plain;
    router->pushPage([&] {
      plain = new QWidget;
      return plain.data();
    });
    // The builder runs during pushPage, so the widget exists as soon as the call returns.
    ASSERT_TRUE(plain);
    EXPECT_EQ(router->currentPage(), plain.data());
    EXPECT_EQ(router->currentLocation(), from);
    ASSERT_EQ(router->stack().size(), before.size() + 1);
    // The plain page has no route of its own and borrows the name and location of the page
    // beneath; its key is still its own.
    EXPECT_EQ(router->stack().back().name, before.back().name);
    EXPECT_NE(router->stack().back().pageKey, before.back().pageKey);
    auto* inside = new QWidget(plain);
    EXPECT_TRUE(router->holds(plain));
    // A widget deep inside a page counts as held, and so does the covered page checked next.
    EXPECT_TRUE(router->holds(inside));
    EXPECT_TRUE(router->holds(beneath));

    router->pop();
    // Popped: no longer held, even before the deferred delete ends it.
    EXPECT_FALSE(plain.isNull());
    EXPECT_FALSE(router->holds(plain));
    EXPECT_EQ(router->currentPage(), beneath.data());
    flushDeletes();
    EXPECT_TRUE(plain.isNull());
  }

  // A builder that fails leaves an error page one can go back from.
  start("/settings");
  router->pushPage([]() -> QWidget* { throw std::runtime_error("no lesson"); });
  EXPECT_EQ(names(), QStringList({"settings", "error"}));
  router->pop();
  EXPECT_EQ(router->currentLocation(), "/settings");
  EXPECT_FALSE(router->holds(nullptr));
}

TEST_F(AppRouterTest, NavigationFromInsideABuildOrAClickRunsAfterIt) {
  start();
  router->go("/bounce");
  // The go made during the build was carried out after it, and the bounce page was built just
  // once.
  EXPECT_EQ(names(), QStringList{"login"});
  EXPECT_EQ(builds["bounce"], 1);

  router->go("/settings");
  // The button is a child of the page, so it is deleted together with the page that its click
  // sends away.
  QPointer<QPushButton> button = new QPushButton(router->currentPage());
  QObject::connect(button.data(), &QPushButton::clicked, router.get(), [this] { router->go("/login"); });
  button->click();  // the page of the button leaves while its click is being handled
  EXPECT_EQ(names(), QStringList{"login"});
  flushDeletes();
  EXPECT_TRUE(button.isNull());
}

TEST_F(AppRouterTest, FindsTheRouterOfAPage) {
  start("/admin/finance");
  // This page sits inside a shell's navigator, so the search has to get past the frame to reach
  // the router.
  EXPECT_EQ(AppRouter::of(router->currentPage()), router.get());
  QWidget stranger;
  EXPECT_EQ(AppRouter::of(&stranger), nullptr);
  EXPECT_EQ(AppRouter::of(nullptr), nullptr);
}

TEST_F(AppRouterTest, TransitionsAnimateWithoutChangingTheStack) {
  start("/settings");
  router->setAnimationsEnabled(true);
  router->view()->resize(400, 300);
  // A child widget counts as visible only when its parents are shown, so the visibility checks
  // below need a shown view.
  router->view()->show();
  QPointer<QWidget> settings = router->currentPage();

  router->push("/schools");  // slide
  QPointer<QWidget> schools = router->currentPage();
  EXPECT_TRUE(router->isAnimating());
  EXPECT_EQ(router->currentLocation(), "/schools");
  EXPECT_TRUE(settings->isVisible());  // the page beneath shows until the new one covers it
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !router->isAnimating(); }, 3000));
  // Once fully covered, the page beneath is hidden but not deleted.
  EXPECT_FALSE(settings->isVisible());
  EXPECT_EQ(schools->pos(), QPoint(0, 0));

  router->pop();  // reverse slide: the leaving page lives until it is off screen
  EXPECT_EQ(router->currentPage(), settings.data());
  EXPECT_TRUE(router->isAnimating());
  EXPECT_FALSE(schools.isNull());
  // Waits for both the end of the animation and the deletion of the page that left.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !router->isAnimating() && schools.isNull(); }, 3000));

  router->push("/login");  // fade; a navigation meanwhile ends it at once
  QPointer<QWidget> login = router->currentPage();
  // The fade works through a graphics effect on the page; its removal below shows that the fade
  // was cut short.
  EXPECT_TRUE(login->graphicsEffect());
  router->go("/schools/1");
  EXPECT_EQ(names(), QStringList({"schools", "schoolDetail"}));
  EXPECT_FALSE(login->graphicsEffect());
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !router->isAnimating() && login.isNull(); }, 3000));
  // The new page must rest at the origin and not at some position along its slide.
  EXPECT_EQ(router->currentPage()->pos(), QPoint(0, 0));
}

}  // namespace
}  // namespace kit
