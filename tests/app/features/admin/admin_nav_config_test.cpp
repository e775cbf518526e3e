/*
 * Checks the administrators' sidebar: which entries it lists, which one a location belongs to and
 * which ones are shown. Locations are plain paths compared with the entries' routes, so the tests
 * pair near misses with real matches. Whether an entry shows depends on a check shared through
 * ScreenEntries, which the last test replaces and then puts back.
 */
#include "features/admin/presentation/admin_nav_config.h"

#include "core/routing/presentation/app_screens.h"
#include "features/admin/presentation/admin_module_hubs.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Keeps the order of the items, so comparing id lists checks the order as well as the content.
QStringList ids(const QList<AdminNavItem>& items) {
  QStringList out;
  for (const AdminNavItem& i : items) out << i.id;
  return out;
}

}  // namespace

TEST(AdminNavConfig, SidebarIsTheDashboardThenTheElevenModulesInOrder) {
  const QStringList modules{"ngo",     "schools", "principal_admins", "users",    "hostels", "libraries",
                            "finance", "reports", "notifications",    "settings", "security"};
  EXPECT_EQ(ids(AdminNavConfig::masterModules()), modules);
  EXPECT_EQ(ids(AdminNavConfig::sidebarItems()), QStringList{"dashboard"} + modules);
  const AdminNavItem& users = AdminNavConfig::masterModules().at(3);
  EXPECT_EQ(users.route, "/user_management");
  EXPECT_EQ(users.titleHi, "उपयोगकर्ता (सभी स्कूल)");
}

TEST(AdminNavConfig, FindsTheSectionOfALocationAndTheTileItHighlights) {
  struct Case {
    const char* location;
    const char* item;         // empty: none
    const char* highlighted;  // the one highlighted tile, empty: none
  };
  // Finding an item and lighting a tile are separate questions. "/admin/ngox" falls back to the
  // dashboard as its item yet lights nothing, since a route matches only up to a slash, a query or
  // the end. "/administrator" fails for the same reason and has no item at all.
  const Case cases[] = {
      {"/admin", "dashboard", "dashboard"},
      {"/admin?tab=2#x", "dashboard", "dashboard"},
      {"/admin/schools/list", "schools", "schools"},
      {"/admin/reports/analytics", "reports", "reports"},
      {"/admin/security/audit", "security", "security"},
      {"/admin/ngo/list/admins", "ngo", "ngo"},
      {"/user_management", "users", "users"},
      {"/user_management/x", "users", "users"},
      {"/admin/ngox", "dashboard", ""},
      {"/admin/ngo-admins", "dashboard", ""},
      {"/ngo_admin", "", ""},
      {"/administrator", "", ""},
      {"not a location", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    const auto item = AdminNavConfig::itemForLocation(QString::fromLatin1(c.location));
    EXPECT_EQ(item ? item->id : QString(), QString::fromLatin1(c.item));
    // Collects every tile that claims the location, so two lit at once would fail too:
    // "/admin/schools/list" must light schools and not the dashboard, although it starts with
    // "/admin".
    QStringList lit;
    for (const AdminNavItem& tile : AdminNavConfig::sidebarItems())
      if (AdminNavConfig::isSelected(QString::fromLatin1(c.location), tile.route)) lit << tile.id;
    // Tests the first character: an empty text must become an empty list, not a list holding one
    // empty id.
    EXPECT_EQ(lit, *c.highlighted ? QStringList{QString::fromLatin1(c.highlighted)} : QStringList{});
  }
}

TEST(AdminNavConfig, AnEntryShowsWhenItsScreenIsBuiltAndAHubOnlyWithACardThatShows) {
  // Every screen built except the finance hub's cards and one of the security hub's four.
  const QStringList hidden{"/csr_donations", "/ngo_payment", "/reconciliation_reports", "/donation_qr",
                           "/admin/security/audit", "/admin/notifications"};
  // The check keeps a reference to the local list, so it has to be cleared before the test ends.
  // The checks in between are all EXPECTs, which carry on after a failure and so still reach that
  // line.
  ScreenEntries::setCheck([&hidden](const QString& location) { return !hidden.contains(location); });
  struct Case {
    ScreenTarget route;
    bool shows;
  };
  const Case cases[] = {
      {"/admin"_screen, true},
      {"/admin/finance"_screen, false},        // a hub none of whose cards shows
      {"/admin/security"_screen, true},        // three of its four cards show
      {"/admin/notifications"_screen, false},  // not built
      {"/user_management"_screen, true},       // not a hub
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdminNavConfig::shows(c.route), c.shows) << c.route.location().toStdString();
  }
  // The finance hub's own route is not in the hidden list, so its entry is withheld because of its
  // cards alone.
  EXPECT_FALSE(adminModuleHubAt("/admin/finance")->showsAnyAction());
  EXPECT_FALSE(adminModuleHubAt("/admin/reports").has_value());
  ScreenEntries::setCheck({});
}
