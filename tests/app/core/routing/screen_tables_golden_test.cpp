// The frame's tables (route table, guard answers, drawer menus, home routes) are derived from the
// screens the features declare. This test writes them out as text, one fact a line, and holds them to
// the record in screen_tables.golden beside it. A deliberate change of a rule changes the record in the
// same commit: run the test with LUMORA_RECORD_SCREEN_TABLES=1 and it rewrites the file; the diff then
// shows every answer that moved.
#include "core/auth/domain/rbac/super_admin_route_policy.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_navigation_drawer.h"
#include "core/navigation/common_back_button.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/app_screens.h"
#include "core/routing/route_guard.h"
#include "core/routing/screen_access.h"
#include "core/school_context/domain/school_context_guard.h"
#include "kit/provider.h"
#include "kit/router_location.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

namespace {

// BiText::text() follows the global language flag, so the flag is switched to read each language
// in turn, giving english|hindi. The value found on entry is put back, so callers keep their
// language.
QString both(const BiText& text) {
  const bool hindi = AppLocale::isHindi();
  AppLocale::setHindi(false);
  const QString english = text.text();
  AppLocale::setHindi(true);
  const QString out = english + QLatin1Char('|') + text.text();
  AppLocale::setHindi(hindi);
  return out;
}

// The colour is padded to eight hex digits, so 0xff0000 prints as 00ff0000; the icon's codepoint
// is hex without padding.
QString leafRow(const DrawerLeaf& leaf) {
  return QStringLiteral("%1 %2 icon=%3 colour=%4 %5")
      .arg(leaf.path, both(leaf.label))
      .arg(static_cast<uint>(leaf.icon.codepoint), 0, 16)
      .arg(leaf.color, 8, 16, QLatin1Char('0'))
      .arg(leaf.go ? QStringLiteral("go") : QStringLiteral("push"));
}

// Rows keep the order the menu holds them in and are not sorted, so moving a group or a leaf
// within the drawer counts as a change to the record.
QStringList menuRows(const DrawerMenu& menu) {
  QStringList rows{QStringLiteral("dashboard ") + leafRow(menu.dashboard)};
  for (const DrawerGroup& group : menu.groups) {
    rows << QStringLiteral("group %1 icon=%2").arg(both(group.title)).arg(static_cast<uint>(group.icon.codepoint), 0, 16);
    for (const DrawerLeaf& leaf : group.leaves) rows << QStringLiteral("  leaf ") + leafRow(leaf);
  }
  for (const DrawerLeaf& leaf : menu.common) rows << QStringLiteral("common ") + leafRow(leaf);
  return rows;
}

// Every kind other than Fade is written as "slide", so a further kind needs a word of its own here
// before the record can tell it apart.
QString transitionName(const kit::Transition& t) {
  return t.kind == kit::TransitionKind::Fade ? QStringLiteral("fade") : QStringLiteral("slide");
}

// Walks the route tree depth first and appends one row a route, parent before children. A shell
// adds no segment to the path: its children get the shell's own parent.
void routeRows(const std::vector<kit::Route>& routes, const QString& parent, QStringList& rows) {
  for (const kit::Route& r : routes) {
    if (r.isShell()) {
      rows << QStringLiteral("shell");
      routeRows(r.routes, parent, rows);
      continue;
    }
    // A top-level path is taken as it stands, and a nested one is joined to its parent: "edit"
    // below "/schools/:id" becomes "/schools/:id/edit".
    const QString full = parent.isEmpty() ? r.path : parent + QLatin1Char('/') + r.path;
    // The redirect is called with an empty RouterState and its result is dereferenced, so a route
    // that declares one has to return a target even without a location.
    rows << (r.redirect ? QStringLiteral("%1 %2 ->%3").arg(full, r.name, *r.redirect(kit::RouterState{}))
                        : QStringLiteral("%1 %2 %3").arg(full, r.name, transitionName(r.transition)));
    routeRows(r.routes, full, rows);
  }
}

// Every declared location (a ":id" segment as "s1"), every drawer leaf, and a few below and beside
// them that the rules must answer too.
QStringList locations() {
  // A set, because a drawer leaf may repeat the path of a declared screen and each location is to
  // be asked about once.
  QSet<QString> paths;
  // replace() edits in place, so it works on a copy and the declared screen stays untouched.
  // "/schools/:id/edit" turns into "/schools/s1/edit".
  for (const AppScreen& screen : AppScreens::all()) paths.insert(QString(screen.path).replace(":id", "s1"));
  for (UserRole role : UserRoleX::values()) {
    const DrawerMenu menu = AppNavigationDrawer::menuFor(role);
    paths.insert(menu.dashboard.path);
    for (const DrawerGroup& g : menu.groups) {
      for (const DrawerLeaf& l : g.leaves) paths.insert(l.path);
    }
    for (const DrawerLeaf& l : menu.common) paths.insert(l.path);
  }
  // Many of these are near misses: "/feesx" shares its first letters with "/fees" but not a whole
  // segment, and "/Admin" differs in case. The raw forms, such as "/fees?x=1", "//fees" and the
  // empty string, are passed on without being normalised first.
  for (const char* p : {"/", "/login", "/schools/add/edit", "/students/st1", "/students/a/b", "/hostel/block-a",
                        "/attendance/x", "/attendance_x", "/certificatesx", "/feesx", "/fees/", "/admin/unknown",
                        "/unknown", "", "admin", "/Admin", "/fees?x=1", "//fees", "/exam", "/student"}) {
    paths.insert(QString::fromUtf8(p));
  }
  // The iteration order of a QSet can differ from run to run, so the paths are sorted to keep the
  // record stable.
  QStringList sorted(paths.begin(), paths.end());
  sorted.sort();
  return sorted;
}

// A dash stands for no redirect, which keeps that answer apart from a redirect to any path.
QString answer(const std::optional<QString>& redirect) {
  return redirect ? *redirect : QStringLiteral("-");
}

QString yes(bool b) {
  return b ? QStringLiteral("1") : QStringLiteral("0");
}

// Builds the whole record as rows in a fixed order: routes, home routes, drawers, then locations.
// The comparison goes by row number, so changing this order means recording the file again.
QStringList derivedTables() {
  QStringList rows;
  kit::ProviderContainer container;
  QStringList routes;
  routeRows(buildAppRoutes(container), QString(), routes);
  // Distinct top-level paths match the same whatever their order.
  routes.sort();
  for (const QString& r : routes) rows << QStringLiteral("route ") + r;
  for (UserRole role : UserRoleX::values()) {
    rows << QStringLiteral("home %1 %2").arg(UserRoleX::name(role), RouteGuard::homeFor(role));
  }
  for (UserRole role : UserRoleX::values()) {
    rows << QStringLiteral("drawer ") + UserRoleX::name(role);
    for (const QString& r : menuRows(AppNavigationDrawer::menuFor(role))) rows << QStringLiteral("  ") + r;
  }
  for (const QString& p : locations()) {
    // The values go in through one arg() call, which fills the markers in a single pass. A value
    // that itself holds "%2F" is therefore not mistaken for a marker. These answers don't depend
    // on a role; the rows below them do.
    rows << QStringLiteral("location '%1' routed=%2 public=%3 school=%4 operation=%5 home=%6 loading=%7 signedOut=%8")
                .arg(p, yes(hasAppRoute(p)), yes(RouteGuard::isPublicPath(p)),
                     yes(SchoolContextGuard::requiresSchoolContext(p)), yes(SuperAdminRoutePolicy::isSchoolOperation(p)),
                     yes(CommonBackButton::isHomeRoute(p)),
                     answer(RouteGuard::redirect(AuthPhase::loading, std::nullopt, SelectedSchoolState::none(), p)),
                     answer(RouteGuard::redirect(AuthPhase::unauthenticated, std::nullopt, SelectedSchoolState::none(), p)));
    for (UserRole role : UserRoleX::values()) {
      // canOpen looks at the role and the path alone. The three answers after it put the same
      // question to redirect with no school, with one still loading and with one selected, so the
      // effect of the school state can be read across the row.
      rows << QStringLiteral("  %1 open=%2 none=%3 loading=%4 chosen=%5")
                  .arg(UserRoleX::name(role), yes(RouteGuard::canOpen(role, p)),
                       answer(RouteGuard::redirect(AuthPhase::authenticated, role, SelectedSchoolState::none(), p)),
                       answer(RouteGuard::redirect(AuthPhase::authenticated, role, SelectedSchoolState::loading(), p)),
                       answer(RouteGuard::redirect(AuthPhase::authenticated, role,
                                                   SelectedSchoolState::selected(QStringLiteral("school_001")), p)));
    }
  }
  return rows;
}

TEST(ScreenTablesGoldenTest, DerivedTablesMatchTheRecord) {
  const QString source = qEnvironmentVariable("LUMORA_TEST_SOURCE_DIR");
  ASSERT_FALSE(source.isEmpty()) << "LUMORA_TEST_SOURCE_DIR names the source tree (ctest sets it)";
  QFile file(QDir(source).filePath(QStringLiteral("tests/app/core/routing/screen_tables.golden")));
  // Derived before the file is opened, so a crash while building the tables cannot leave a
  // truncated record behind.
  const QStringList got = derivedTables();
  // Being set is enough, whatever the value: even "0" rewrites the record.
  if (qEnvironmentVariableIsSet("LUMORA_RECORD_SCREEN_TABLES")) {
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write((got.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    // Leaves the test here, so a recording run is reported as skipped and not as a comparison that
    // passed.
    GTEST_SKIP() << "recorded " << file.fileName().toStdString();
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
  QStringList want = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
  // The record ends with a newline, so splitting "a\nb\n" gives "a", "b" and an empty string. That
  // last piece is no row and is dropped.
  if (!want.isEmpty() && want.last().isEmpty()) want.removeLast();
  // Line by line, so that a failure names the facts that moved rather than a whole table.
  qsizetype shown = 0;
  // Runs to the end of the longer list, with "(none)" for the side that has run out. One inserted
  // row shifts all rows after it, so the report stops after 40 differences.
  for (qsizetype i = 0; i < std::max(want.size(), got.size()) && shown < 40; ++i) {
    const QString w = i < want.size() ? want[i] : QStringLiteral("(none)");
    const QString g = i < got.size() ? got[i] : QStringLiteral("(none)");
    if (w == g) continue;
    ++shown;
    ADD_FAILURE() << "line " << i + 1 << "\n  recorded: " << w.toStdString() << "\n  derived:  " << g.toStdString();
  }
  // Gives the two totals, which the limit of 40 may have kept from showing above.
  EXPECT_EQ(got.size(), want.size());
}

}  // namespace
