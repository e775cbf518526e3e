/*
 * Checks the frame around the admin console: who gets in, which title and sidebar tile go with a
 * location, when the sidebar turns into a drawer, and where tiles and cards lead. Most tests sign
 * in, build the router from the fixture's plain pages and the console's shell route, move with
 * go() or click(), then read the location, the page stack and the widgets under the router's view.
 * Sign-in comes before startRouter(), and stored data before the page that counts it. Texts are
 * expected in Hindi until a test switches the language. The column rules are checked on bare
 * grids, without a router or a signed-in device.
 */
#include "core/routing/presentation/app_screens.h"
#include "shared/widgets/admin_card_grid.h"
#include "features/admin/presentation/admin_action_card.h"
#include "features/admin/presentation/admin_module_hub_page.h"
#include "features/admin/presentation/admin_module_hubs.h"
#include "features/admin/presentation/super_admin_analytics_provider.h"
#include "features/admin/presentation/super_admin_dashboard_page.h"
#include "features/admin/presentation/super_admin_sidebar.h"
#include "shared/widgets/brand_text.h"

#include "console_fixture.h"

#include <gtest/gtest.h>

using namespace admin_test;

namespace {

class ConsoleFrameTest : public ConsoleFixture {};

// Ids of the lit tiles in sidebar order. Comparing the whole list with a one-element list also
// catches a second tile that stays lit after a move.
QStringList highlighted(SuperAdminSidebar* sidebar) {
  QStringList out;
  for (SuperAdminSidebarTile* tile : sidebar->tiles())
    if (tile->isSelected()) out << tile->item().id;
  return out;
}

}  // namespace

TEST_F(ConsoleFrameTest, OtherRolesSeeOnlyAccessDenied) {
  for (const char* role : {"teacher", "principal", "parent"}) {
    SCOPED_TRACE(role);
    signInAs(QString::fromLatin1(role), QStringLiteral("%1@school.in").arg(QString::fromLatin1(role)));
    // Stands in for the console's pages. It is read again after the frame is shown, so a shell
    // that denies access has to keep it alive and merely hidden.
    auto* navigator = new QWidget;
    auto frame = showInWindow(new SuperAdminShell(*container, navigator), 1280, 800);
    auto* shell = frame->findChild<SuperAdminShell*>();
    EXPECT_TRUE(shell->isAccessDenied());
    EXPECT_EQ(shell->sidebar(), nullptr);
    EXPECT_FALSE(navigator->isVisible());
    auto* text = frame->findChild<BrandText*>("accessDeniedText");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isVisible());
    EXPECT_EQ(text->text(), "पहुँच अस्वीकृत");
    AppLocale::setHindi(false);
    EXPECT_EQ(text->text(), "Access Denied");
    // Back to Hindi and signed out, so that the next role starts where the first one did: its
    // first text check expects Hindi.
    AppLocale::setHindi(true);
    await(container->read(authSessionProvider).signOut());
  }
}

TEST_F(ConsoleFrameTest, AnNgoAdministratorSeesTheWholeConsole) {
  signInAs("ngoAdmin");
  AppLocale::setHindi(false);
  startRouter();
  go("/admin");
  ASSERT_TRUE(shell());
  EXPECT_FALSE(shell()->isAccessDenied());
  ASSERT_TRUE(shell()->sidebar());
  EXPECT_EQ(shell()->sidebar()->headerEmoji(), "🏢");
  EXPECT_EQ(shell()->sidebar()->headerLabel(), "NGO Admin");
  EXPECT_EQ(shell()->sidebar()->headerName(), "Ravi Kumar");
  auto* dashboard = router->view()->findChild<SuperAdminDashboardPage*>();
  ASSERT_TRUE(dashboard);
  EXPECT_EQ(dashboard->greeting(), "Welcome, Ravi Kumar");
  EXPECT_EQ(dashboard->roleLine(), "NGO Admin — System Owner (no school-level ops)");
  // The header's role label stays English in Hindi too.
  AppLocale::setHindi(true);
  drainEvents();
  EXPECT_EQ(shell()->sidebar()->headerLabel(), "NGO Admin");
  EXPECT_EQ(shell()->title(), "डैशबोर्ड");
}

TEST_F(ConsoleFrameTest, TitleAndHighlightFollowTheLocation) {
  signInAs("superAdmin");
  AppLocale::setHindi(false);
  startRouter();
  struct Case {
    const char* location;
    // Differs from location where an older path redirects: "/admin/school-admins" ends at
    // "/admin/principal-admins", and "/admin/ngo-admins" at "/admin/ngo".
    const char* landsOn;
    const char* title;
    QStringList lit;
  };
  // The last two rows are pages below the security hub. They have no tile of their own, so they
  // keep the hub's title and light its tile.
  const Case cases[] = {
      {"/admin", "/admin", "Dashboard", {"dashboard"}},
      {"/admin/schools", "/admin/schools", "School Management", {"schools"}},
      {"/admin/school-admins", "/admin/principal-admins", "Principal Admin Management", {"principal_admins"}},
      {"/admin/ngo-admins", "/admin/ngo", "NGO Management", {"ngo"}},
      {"/admin/reports", "/admin/reports", "Reports & Analytics", {"reports"}},
      {"/admin/settings", "/admin/settings", "System Settings", {"settings"}},
      {"/admin/security", "/admin/security", "Backup & Security", {"security"}},
      {"/admin/security/rbac", "/admin/security/rbac", "Backup & Security", {"security"}},
      {"/admin/security/permissions", "/admin/security/permissions", "Backup & Security", {"security"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    go(QString::fromLatin1(c.location));
    EXPECT_EQ(router->currentLocation(), QString::fromLatin1(c.landsOn));
    ASSERT_TRUE(shell());
    EXPECT_EQ(shell()->title(), QString::fromLatin1(c.title));
    EXPECT_EQ(highlighted(shell()->sidebar()), c.lit);
  }
  // Pages of later issues are not built: their locations show "Page not found".
  for (const char* missing : {"/admin/notifications"}) {
    SCOPED_TRACE(missing);
    go(QString::fromLatin1(missing));
    EXPECT_TRUE(router->currentState().isError());
  }
}

TEST_F(ConsoleFrameTest, SidebarStandsFrom960AndMovesIntoADrawerBelow) {
  signInAs("superAdmin");
  // 960 is the smallest width that still counts as wide; one pixel less, below, gives the narrow
  // frame.
  startRouter(960, 800);
  go("/admin");
  ASSERT_TRUE(shell());
  EXPECT_TRUE(shell()->isWide());
  EXPECT_TRUE(shell()->sidebar()->isVisible());
  EXPECT_EQ(shell()->sidebar()->width(), SuperAdminShell::kSidebarWidth);
  EXPECT_FALSE(shell()->menuButton()->isVisible());

  window->resize(959, 800);
  drainEvents();
  EXPECT_FALSE(shell()->isWide());
  // In the narrow frame there is no sidebar object until the drawer opens; after that sidebar()
  // returns the one inside the drawer. Code that calls it must therefore expect null.
  EXPECT_EQ(shell()->sidebar(), nullptr);
  EXPECT_TRUE(shell()->menuButton()->isVisible());
  click(shell()->menuButton());
  ASSERT_TRUE(shell()->isDrawerOpen());
  SuperAdminSidebar* inDrawer = shell()->sidebar();
  ASSERT_TRUE(inDrawer && inDrawer->isVisible());

  // Empty until the location changes. An empty optional does not equal false, so the check below
  // also fails if the signal is not emitted at all.
  std::optional<bool> openWhenNavigating;
  // Records the drawer at the moment of the move. Looking after the click could not tell a drawer
  // closed before navigating from one closed afterwards.
  QObject::connect(router.get(), &kit::AppRouter::locationChanged, window.get(),
                   [&] { openWhenNavigating = shell()->isDrawerOpen(); });
  SuperAdminSidebarTile* schools = nullptr;
  for (SuperAdminSidebarTile* tile : inDrawer->tiles())
    if (tile->item().id == "schools") schools = tile;
  // click() fails on a null tile, so a missing "schools" entry is reported here rather than
  // crashing.
  click(schools);
  EXPECT_EQ(router->currentLocation(), "/admin/schools");
  EXPECT_EQ(openWhenNavigating, false);
  EXPECT_FALSE(shell()->isDrawerOpen());

  // Widening closes an open drawer; the permanent sidebar takes its place.
  click(shell()->menuButton());
  ASSERT_TRUE(shell()->isDrawerOpen());
  window->resize(1200, 800);
  drainEvents();
  EXPECT_FALSE(shell()->isDrawerOpen());
  EXPECT_TRUE(shell()->sidebar()->isVisible());
  // Resizing does not move the router, so the new sidebar has to light the tile of the location
  // reached through the drawer.
  EXPECT_EQ(highlighted(shell()->sidebar()), QStringList{"schools"});
}

TEST_F(ConsoleFrameTest, TheUsersTileLeavesTheConsoleFrame) {
  signInAs("superAdmin");
  startRouter();
  go("/admin");
  for (SuperAdminSidebarTile* tile : shell()->sidebar()->tiles())
    if (tile->item().id == "users") click(tile);
  EXPECT_EQ(router->currentLocation(), "/user_management");
  // One entry means that the tile replaced the console; a pushed page would have left the console
  // below it.
  EXPECT_EQ(router->stack().size(), 1);
  // Widgets released with deleteLater() go when their DeferredDelete events are delivered. Without
  // this flush findChild() could still find the old shell and the next check would fail for the
  // wrong reason.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(shell());
}

// Widths come in pairs one pixel apart, on both sides of each step, so a step moved by a pixel or
// a wrong comparison shows up.
TEST(ConsoleGrids, ColumnsFollowTheGridWidth) {
  struct Case {
    const char* grid;
    int width;
    int columns;
  };
  const Case cases[] = {
      {"counts", 899, 3},  {"counts", 900, 4},   {"counts", 599, 2},  {"counts", 600, 3},
      {"modules", 999, 3}, {"modules", 1000, 4}, {"modules", 699, 2}, {"modules", 700, 3},
      {"hubs", 899, 2},    {"hubs", 900, 3},     {"hubs", 599, 1},    {"hubs", 600, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.grid) + " " + std::to_string(c.width));
    const QString grid = QString::fromLatin1(c.grid);
    AdminCardGrid::ColumnRule rule = grid == "counts"    ? &SuperAdminDashboardPage::countColumnsForWidth
                                     : grid == "modules" ? &SuperAdminDashboardPage::moduleColumnsForWidth
                                                         : &AdminModuleHubPage::columnsForWidth;
    // 1.6 is the cards' width divided by their height and 10 the gap between them; the height
    // formula below uses the same two numbers.
    AdminCardGrid widget(rule, 1.6, 10);
    for (int i = 0; i < 5; ++i) widget.addCard(new QWidget);
    widget.resize(c.width, widget.heightForWidth(c.width));
    widget.show();
    drainEvents();
    EXPECT_EQ(widget.columns(), c.columns);
    // The cards really stand in that many columns: the card after the first row starts a new row.
    EXPECT_EQ(widget.cards().at(c.columns < 5 ? c.columns : 0)->x(), 0);
    // With one column the second card stands below the first, also at x 0, so there is nothing to
    // compare.
    if (c.columns > 1) {
      EXPECT_GT(widget.cards().at(1)->x(), 0);
    }
    // Rounds up: 5 cards in 4 columns give (5 + 3) / 4 = 2 rows, in 2 columns 6 / 2 = 3 rows.
    const int rows = (5 + c.columns - 1) / c.columns;
    // The card height is cut to whole pixels before it is multiplied by the rows. At width 900
    // with 4 columns a card is (900 - 30) / 4 = 217.5 wide and 217.5 / 1.6 = 135.9, so 135, high;
    // two rows and one gap make 2 * 135 + 10 = 280.
    EXPECT_EQ(widget.heightForWidth(c.width), rows * static_cast<int>((c.width - (c.columns - 1) * 10) /
                                                                      static_cast<qreal>(c.columns) / 1.6) +
                                                  (rows - 1) * 10);
  }
}

TEST_F(ConsoleFrameTest, CountTilesOpenTheirSections) {
  await(cloudApp->serverFirestore().doc("schools/s1").set({{"name", "One"}}));
  // s1 has no status and s2 is inactive. The total is 2 and the active count 1, so a school
  // without a status counts as active.
  await(cloudApp->serverFirestore().doc("schools/s2").set({{"name", "Two"}, {"status", "inactive"}}));
  signInAs("superAdmin");
  startRouter();
  go("/admin");
  auto* dashboard = router->view()->findChild<SuperAdminDashboardPage*>();
  // The grid is null until the counts have been loaded, so it has to be waited for before its
  // cards are read.
  ASSERT_TRUE(spinUntil([&] { return dashboard->countGrid() != nullptr; }));
  QStringList values, labels;
  for (QWidget* w : dashboard->countGrid()->cards()) {
    values << static_cast<AdminCountTile*>(w)->valueText();
    labels << static_cast<AdminCountTile*>(w)->labelText();
  }
  EXPECT_EQ(labels, QStringList({"कुल स्कूल", "हॉस्टल", "पुस्तकालय", "प्रिंसिपल एडमिन", "सक्रिय स्कूल"}));
  EXPECT_EQ(values, QStringList({"2", "0", "1", "0", "1"}));
  // Notifications is not built; the finance hub shows through its built cards ("Subscription & Billing", the
  // donation QR codes).
  QStringList modules;
  // Cutting the prefix off the object name leaves the module's id, the same id that the sidebar
  // tiles carry.
  for (QWidget* w : dashboard->moduleGrid()->cards())
    modules << w->objectName().mid(QStringLiteral("moduleCard_").size());
  EXPECT_EQ(modules, QStringList({"ngo", "schools", "principal_admins", "users", "hostels", "libraries",
                                  "finance", "reports", "settings", "security"}));
  QStringList tiles;
  for (SuperAdminSidebarTile* tile : shell()->sidebar()->tiles()) tiles << tile->item().id;
  // The sidebar is the dashboard tile followed by the modules in the same order; adding a module
  // to one of them alone breaks this.
  EXPECT_EQ(tiles, QStringList{"dashboard"} + modules);
  // In the order of the count tiles. The first and the last, total and active schools, open the
  // same list.
  const QStringList targets{"/admin/schools/list", "/admin/hostels", "/admin/libraries",
                            "/admin/principal-admins/list", "/admin/schools/list"};
  for (int i = 0; i < targets.size(); ++i) {
    SCOPED_TRACE(targets[i].toStdString());
    go("/admin");
    // Looked up again in each pass, because the click of the pass before left the dashboard and
    // the old pointer may no longer be valid.
    dashboard = router->view()->findChild<SuperAdminDashboardPage*>();
    ASSERT_TRUE(spinUntil([&] { return dashboard->countGrid() != nullptr; }));
    click(dashboard->countGrid()->cards().at(i));
    EXPECT_EQ(router->currentLocation(), targets[i]);
  }
}

TEST_F(ConsoleFrameTest, HubCardsShowTheirDescriptionsAndReplaceTheLocation) {
  signInAs("superAdmin");
  startRouter();
  go("/admin/schools");
  auto* hub = router->view()->findChild<SchoolManagementHubPage*>();
  ASSERT_TRUE(hub);
  const QList<QWidget*> cards = hub->grid()->cards();
  ASSERT_EQ(cards.size(), 6);
  auto* search = static_cast<AdminActionCard*>(cards.at(2));
  EXPECT_EQ(search->footerText(), "राज्य → जिला → तहसील");
  EXPECT_EQ(static_cast<AdminActionCard*>(cards.at(0))->footerText(), "");
  // The card fetched before the switch is read again, so it must change its texts in place and not
  // keep those it was built with.
  AppLocale::setHindi(false);
  EXPECT_EQ(search->footerText(), "State → District → Tehsil");
  EXPECT_EQ(search->titleText(), "School Search");
  // The return path is one query value, so its slash is percent-encoded: "%2Flogin" stands for
  // "/login".
  EXPECT_EQ(SchoolManagementHubPage::content().actions.at(2).route, "/school_select?return=%2Flogin");

  // "Create Hostel Admin" and "Create Library Admin" both lead to the principal-admin list.
  EXPECT_EQ(HostelManagementHubPage::content().actions.at(2).route, "/admin/principal-admins/list");
  EXPECT_EQ(LibraryManagementHubPage::content().actions.at(2).route, "/admin/principal-admins/list");

  // The audit trail's card replaces the location: the stack is the console's pages down to the trail, as
  // a fresh visit of that location builds it.
  go("/admin/security");
  auto* security = router->view()->findChild<SecurityHubPage*>();
  ASSERT_TRUE(security);
  click(security->grid()->cards().at(0));
  EXPECT_EQ(router->currentLocation(), "/admin/security/audit");
  const qsizetype stacked = router->stack().size();
  // Leaving for the dashboard first makes the second visit build its stack afresh, which gives the
  // size to compare the card's result with.
  go("/admin");
  go("/admin/security/audit");
  EXPECT_EQ(router->stack().size(), stacked);
}

// Every sidebar title is whole at the laptop and board sizes in both languages: a long one takes two
// lines rather than an ellipsis.
TEST_F(ConsoleFrameTest, SidebarTitlesAreWholeInBothLanguages) {
  signInAs("superAdmin");
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    for (const bool hindi : {true, false}) {
      SCOPED_TRACE(QStringLiteral("%1 %2").arg(size.width()).arg(hindi ? "hi" : "en").toStdString());
      AppLocale::setHindi(hindi);
      startRouter(size.width(), size.height());
      go("/admin");
      ASSERT_TRUE(shell());
      drainEvents();
      // A title that does not fit reports 0 lines, and the message names the tile concerned.
      for (SuperAdminSidebarTile* tile : shell()->sidebar()->tiles())
        EXPECT_NE(tile->titleLines(), 0) << tile->item().displayTitle().toStdString();
      if (!hindi) {
        // This English title is the long one that must wrap. Without this check the test could
        // pass with no title ever taking a second line.
        for (SuperAdminSidebarTile* tile : shell()->sidebar()->tiles())
          if (tile->item().id == "principal_admins") EXPECT_EQ(tile->titleLines(), 2);
      }
      EXPECT_FALSE(savePicture(*shell()->sidebar(), QStringLiteral("console_sidebar_%1_%2")
                                                       .arg(hindi ? "hi" : "en")
                                                       .arg(size.width()))
                       .isEmpty());
    }
  }
  AppLocale::setHindi(false);
}
