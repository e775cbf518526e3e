/*
 * Runs the page frame through its rules: when a page gets an app bar and drawer, which buttons the
 * bar offers, and where back, home and menu entries lead. A typical test puts options for a path
 * into optionsFor if it needs them, signs in, shows the window, goes to the path and reads the
 * frame and its bar. Location, page options, session and window width all shape the chrome.
 * Provider states are set directly to imitate sign-outs, lost connections or failed reads, and
 * drainEvents then lets the widgets react before they are checked.
 */
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_navigation_drawer.h"
#include "core/navigation/back_request.h"
#include "core/navigation/common_app_bar.h"
#include "core/navigation/common_back_button.h"
#include "core/navigation/connectivity_dot.h"
#include "core/navigation/profile_menu_button.h"
#include "core/l10n/locale_notifier.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/ui/ui_scale.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/brand_text.h"

#include "frame_fixture.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::drainEvents;
using lumora::test::FrameFixture;

namespace {

class PageScaffoldTest : public FrameFixture {};

// Matching is exact and case-sensitive: /login has no chrome but /login/ has, and /public is a
// home route while /Public is not.
TEST(PageScaffoldRules, ChromeAndHomeRoutesAreExactMatches) {
  for (const char* location : {"/", "/login"})
    EXPECT_FALSE(AppPageScaffold::shouldUseChrome(location)) << location;
  for (const char* location : {"/login/", "/students", "/public", "/loginx"}) {
    EXPECT_TRUE(AppPageScaffold::shouldUseChrome(location)) << location;
  }
  for (const char* location :
       {"/principal", "/admin", "/parent", "/student", "/ngo", "/smart_board", "/erp", "/public"}) {
    EXPECT_TRUE(CommonBackButton::isHomeRoute(location)) << location;
  }
  for (const char* location : {"/", "/students", "/principal/", "/erp_reports", "/Public", "/admin/x"}) {
    EXPECT_FALSE(CommonBackButton::isHomeRoute(location)) << location;
  }
}

// The page stands outside the fixture's window, so no router is found for it. The location then
// reads as /, a route for which chrome is off, and a signed-in teacher still gets no bar or
// drawer.
TEST_F(PageScaffoldTest, WithoutARouterThereIsNoChrome) {
  signIn(UserRole::teacher);
  QWidget page;
  auto* frame = AppPageScaffold::fill(&page, *container, BiText("Alone"), new QLabel("x"));
  page.resize(1000, 600);
  page.show();
  drainEvents();
  EXPECT_EQ(resolveAppRouteLocation(frame), std::nullopt);
  EXPECT_EQ(frame->location(), "/");
  EXPECT_FALSE(frame->hasChrome());
  EXPECT_EQ(frame->appBar(), nullptr);
  EXPECT_FALSE(frame->hasDrawer());
}

TEST_F(PageScaffoldTest, ChromeFollowsLocationEmbeddingAndSession) {
  optionsFor["/test"] = [] { return AppPageScaffoldOptions{.embedded = true}; };
  showWindow();
  go("/login");
  EXPECT_FALSE(frame()->hasChrome());
  // Signed in before going to /, so the missing bar and drawer there come from the route and not
  // from the session.
  signIn(UserRole::principal);
  go("/");
  EXPECT_EQ(frame()->appBar(), nullptr);
  EXPECT_FALSE(frame()->hasDrawer());

  go("/test");  // embedded: no bar, no drawer although signed in
  EXPECT_EQ(frame()->location(), "/test");
  EXPECT_EQ(frame()->appBar(), nullptr);
  EXPECT_FALSE(frame()->hasDrawer());

  go("/students");
  ASSERT_NE(frame()->appBar(), nullptr);
  EXPECT_TRUE(frame()->hasDrawer());
  EXPECT_TRUE(shown("drawerButton"));
  EXPECT_TRUE(shown("homeButton"));
  EXPECT_TRUE(shown("logoutButton"));
  EXPECT_EQ(frame()->appBar()->title(), "Page /students");

  // Signing out takes away drawer, drawer button, home button and logout; the bar stays.
  container->read(authSessionProvider).setState(AuthSessionState::signedOut());
  drainEvents();
  ASSERT_NE(frame()->appBar(), nullptr);
  EXPECT_FALSE(frame()->hasDrawer());
  EXPECT_FALSE(shown("drawerButton"));
  EXPECT_FALSE(shown("homeButton"));
  EXPECT_FALSE(shown("logoutButton"));
  EXPECT_TRUE(shown("profileMenuButton"));
}

TEST_F(PageScaffoldTest, NarrowWindowsFoldNotificationsLanguageAndLogout) {
  signIn(UserRole::teacher);
  // One pixel below the width at which the bar unfolds: 759 folds three buttons away, 760 further
  // down shows them again.
  showWindow(759);
  go("/students");
  for (const char* name : {"notificationsButton", "languageButton", "logoutButton"})
    EXPECT_FALSE(shown(name)) << name;
  EXPECT_TRUE(shown("profileMenuButton"));
  ASSERT_NE(inBar<ConnectivityDot>("connectivityDot"), nullptr);
  EXPECT_TRUE(inBar<ConnectivityDot>("connectivityDot")->isCompact());
  EXPECT_EQ(inBar<ConnectivityDot>("connectivityDot")->label(), "");

  // Only the width changes; the page is not opened again, so the bar has to rearrange itself on
  // resize.
  window->resize(760, 800);
  drainEvents();
  for (const char* name : {"notificationsButton", "languageButton", "logoutButton", "profileMenuButton"}) {
    EXPECT_TRUE(shown(name)) << name;
  }
  EXPECT_EQ(inBar<ConnectivityDot>("connectivityDot")->label(), "Online");
}

TEST_F(PageScaffoldTest, FrameFlagsDecideWhatTheBarOffers) {
  optionsFor["/test"] = [] { return AppPageScaffoldOptions{.showDrawer = false, .showLogout = false}; };
  signIn(UserRole::principal);
  showWindow();
  go("/test");
  EXPECT_FALSE(frame()->hasDrawer());
  EXPECT_FALSE(shown("drawerButton"));
  EXPECT_FALSE(shown("logoutButton"));
  EXPECT_TRUE(shown("homeButton"));
  // The icon size comes from the UI scale, so the expected widths are computed from it. An icon of
  // 24 gives a button of 24 + 16 = 40 and a home-only width of 6 + 40 + 6 = 52.
  const int icon = static_cast<int>(UiScale::iconSize(frame()));
  EXPECT_EQ(frame()->appBar()->leadingWidth(), 6 + icon + 16 + 6);  // home only: reached by go
}

TEST_F(PageScaffoldTest, BackButtonOnlyWhenThereIsAPageBeneath) {
  signIn(UserRole::principal);
  showWindow();
  go("/students");
  EXPECT_FALSE(shown("backButton"));
  const int icon = static_cast<int>(UiScale::iconSize(frame()));
  // Drawer and home button, each icon + 16 wide, between margins of 6. With an icon of 24 that is
  // 92, and the back button that appears after the push adds a fixed 48, giving 140.
  EXPECT_EQ(frame()->appBar()->leadingWidth(), 6 + (icon + 16) + (icon + 16) + 6);
  push("/schools/add");
  EXPECT_TRUE(shown("backButton"));
  EXPECT_EQ(frame()->appBar()->leadingWidth(), 6 + (icon + 16) + 48 + (icon + 16) + 6);

  // The back button pops; with nothing beneath it goes to "/principal", whoever is signed in.
  QTest::mouseClick(inBar("backButton"), Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/students");
  EXPECT_FALSE(shown("backButton"));
  signIn(UserRole::parent);
  // The pop left one page on the stack, so this extra button has nothing beneath it to return to.
  // The parent's own home is not used here.
  auto* fallback = new CommonBackButton(Qt::white, frame()->body());
  QTest::mouseClick(fallback, Qt::LeftButton);
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/principal");
}

// One starting point and the result of a single back request. Each case begins on /students alone,
// so a pushed location has depth 2 and any other has replaced it at depth 1.
struct BackCase {
  const char* location;
  bool pushed;  // a page lies beneath
  bool showBackButton;
  const char* expectedLocation;  // where one back request leads
  int expectedDepth;
};

TEST_F(PageScaffoldTest, BackRequestsByRouteAndFlags) {
  const BackCase cases[] = {
      // Home routes are never intercepted: the default pops when it can, else nothing.
      {"/erp", true, true, "/students", 1},
      {"/public", false, true, "/public", 1},
      // Elsewhere the frame pops, or goes to the role home of a teacher.
      {"/settings", true, true, "/students", 1},
      {"/settings", false, true, "/smart_board", 1},
      // Without the back button the frame leaves it to the chrome host, which does the same.
      {"/settings", false, false, "/smart_board", 1},
      {"/settings", true, false, "/students", 1},
  };
  signIn(UserRole::teacher);
  showWindow();
  for (const BackCase& c : cases) {
    const bool showBack = c.showBackButton;
    optionsFor[c.location] = [showBack] { return AppPageScaffoldOptions{.showBackButton = showBack}; };
    go("/students");
    if (c.pushed) {
      push(c.location);
    } else {
      go(c.location);
    }
    // Interception needs both the back button option and a route that is no home: /erp and /public
    // fail the second, the last two cases fail the first, and the two in the middle pass.
    EXPECT_EQ(frame()->interceptsBack(), showBack && !CommonBackButton::isHomeRoute(c.location))
        << c.location;
    requestBack(frame()->body());
    drainEvents();
    EXPECT_EQ(router->currentLocation(), c.expectedLocation) << c.location << " pushed=" << c.pushed;
    EXPECT_EQ(router->stack().size(), c.expectedDepth) << c.location;
    optionsFor.erase(c.location);
  }
}

// Three pages deep, so a request answered by both the frame and the host around it would show: it
// would end on /students at depth 1 instead of /settings at depth 2.
TEST_F(PageScaffoldTest, OneBackRequestPopsOnePage) {
  signIn(UserRole::principal);
  showWindow();
  go("/students");
  push("/settings");
  push("/profile");
  requestBack(frame()->body());
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/settings");
  EXPECT_EQ(router->stack().size(), 2);
}

TEST_F(PageScaffoldTest, NobodySignedInAndNothingToPopDoesNothing) {
  showWindow();
  go("/settings");
  // The request still counts as handled although nothing moves: there is no page beneath and, with
  // nobody signed in, no role home.
  EXPECT_TRUE(requestBack(frame()->body()));
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/settings");
}

TEST_F(PageScaffoldTest, HomeButtonGoesToTheRoleHome) {
  const std::pair<UserRole, const char*> cases[] = {{UserRole::teacher, "/smart_board"},
                                                    {UserRole::ngoAdmin, "/ngo"},
                                                    {UserRole::publicUser, "/student"},
                                                    {UserRole::teacherAdmin, "/principal"}};
  showWindow();
  for (const auto& [role, home] : cases) {
    signIn(role);
    go("/students");
    // Puts a second page on the stack, so that the depth of 1 afterwards proves the home button
    // replaces the stack and does not push.
    push("/settings");
    QTest::mouseClick(inBar("homeButton"), Qt::LeftButton);
    drainEvents();
    EXPECT_EQ(router->currentLocation(), home) << UserRoleX::name(role).toStdString();
    EXPECT_EQ(router->stack().size(), 1);
  }
}

TEST_F(PageScaffoldTest, SchoolLineFollowsTheSelectedSchool) {
  signIn(UserRole::principal);
  showWindow();
  go("/students");
  auto& school = container->read(selectedSchoolProvider);
  // Lets the provider's own load finish first; if it ended later it could overwrite the states set
  // by hand below.
  lumora::test::spinUntil([&] { return !school.state().isLoading(); }, 3000);
  EXPECT_EQ(frame()->appBar()->schoolLine(), "");

  School named;
  named.id = "s1";
  named.name = "Govt. Sr. Sec. School, Rampur";
  school.setState(kit::AsyncValue<std::optional<School>>::data(named));
  drainEvents();
  EXPECT_EQ(frame()->appBar()->schoolLine(), "Govt. Sr. Sec. School, Rampur");

  // A school without a name, like a failed read, gives an empty line, so the earlier name must not
  // linger.
  named.name.clear();
  school.setState(kit::AsyncValue<std::optional<School>>::data(named));
  drainEvents();
  EXPECT_EQ(frame()->appBar()->schoolLine(), "");
  school.setState(kit::AsyncValue<std::optional<School>>::error("read failed"));
  drainEvents();
  EXPECT_EQ(frame()->appBar()->schoolLine(), "");
}

TEST_F(PageScaffoldTest, ConnectivityPillReadsOnlineUntilToldOtherwise) {
  showWindow();
  go("/students");
  auto* dot = inBar<ConnectivityDot>("connectivityDot");
  ASSERT_NE(dot, nullptr);
  EXPECT_TRUE(dot->isOnline());
  EXPECT_EQ(dot->label(), "Online");
  connectivity->setState(kit::AsyncValue<bool>::data(false));
  drainEvents();
  EXPECT_FALSE(dot->isOnline());
  EXPECT_EQ(dot->label(), "Offline");
  EXPECT_EQ(dot->toolTip(), "Offline Mode Active");
  // The pill grows with its label: a bar laid out while it read "Online" must not cut "Offline".
  EXPECT_GE(dot->width(), dot->sizeHint().width());
  AppLocale::setHindi(true);
  drainEvents();
  EXPECT_EQ(dot->label(), "ऑफ़लाइन");
  EXPECT_EQ(dot->toolTip(), "ऑफलाइन मोड सक्रिय");
  EXPECT_GE(dot->width(), dot->sizeHint().width());
  // A failed stream says nothing about the connection and is read as online, so the pill returns
  // from Offline.
  connectivity->setState(kit::AsyncValue<bool>::error("stream failed"));
  drainEvents();
  EXPECT_TRUE(dot->isOnline());
}

TEST_F(PageScaffoldTest, NotificationsAndLanguageButtons) {
  showWindow();
  go("/students");
  QTest::mouseClick(inBar("notificationsButton"), Qt::LeftButton);
  drainEvents();
  ASSERT_NE(AppSnackBar::current(frame()), nullptr);
  EXPECT_EQ(AppSnackBar::current(frame())->text(), "No new notifications");

  // The button toggles the language, so the starting point has to be English for the wait below to
  // see Hindi.
  container->read(localeProvider).setLocale("en");
  QTest::mouseClick(inBar("languageButton"), Qt::LeftButton);
  lumora::test::spinUntil([] { return AppLocale::isHindi(); }, 2000);
  EXPECT_TRUE(AppLocale::isHindi());
  EXPECT_EQ(frame()->appBar()->title(), "पृष्ठ /students");
  EXPECT_EQ(inBar("languageButton")->toolTip(), "भाषा");
}

// Keeps the order of the menu. A separator would appear as an action with an empty text, so the
// exact lists below also show that there is none.
QStringList menuTexts(QMenu* menu) {
  QStringList texts;
  for (QAction* a : menu->actions()) texts << a->text();
  return texts;
}

TEST_F(PageScaffoldTest, ProfileMenuEntriesAndActions) {
  showWindow();
  container->read(localeProvider).setLocale("en");
  go("/students");
  auto* profile = inBar<ProfileMenuButton>("profileMenuButton");
  ASSERT_NE(profile, nullptr);
  // buildMenu hands over a menu without opening it, so the test can read the entries and must
  // delete it itself.
  std::unique_ptr<QMenu> menu(profile->buildMenu());
  // Signed out, the heading falls back to User and Logout is still listed. The language entry is
  // written in the language it leads to, here Hindi while the menu is in English.
  EXPECT_EQ(menuTexts(menu.get()),
            QStringList({"User", "Dashboard", "हिन्दी में देखें", "My Profile", "Settings", "Logout"}));
  EXPECT_FALSE(menu->actions().first()->isEnabled());
  profile->choose("home");  // nobody signed in: nothing
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/students");

  signIn(UserRole::teacher, "Ravi Kumar");
  container->read(localeProvider);
  container->read(localeProvider).setLocale("hi");
  drainEvents();
  profile = inBar<ProfileMenuButton>("profileMenuButton");
  menu.reset(profile->buildMenu());
  EXPECT_EQ(menuTexts(menu.get()),
            QStringList({"Ravi Kumar", "डैशबोर्ड", "View in English", "👤 मेरी प्रोफ़ाइल", "सेटिंग्स", "🚪 लॉगआउट"}));

  profile->choose("settings");
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/settings");
  EXPECT_EQ(router->stack().size(), 2);
  inBar<ProfileMenuButton>("profileMenuButton")->choose("profile");
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/profile");
  // settings and profile push, from depth 1 to 2 to 3; home then replaces all three.
  EXPECT_EQ(router->stack().size(), 3);
  inBar<ProfileMenuButton>("profileMenuButton")->choose("home");
  drainEvents();
  EXPECT_EQ(router->currentLocation(), "/smart_board");
  EXPECT_EQ(router->stack().size(), 1);
  inBar<ProfileMenuButton>("profileMenuButton")->choose("lang");
  lumora::test::spinUntil([] { return !AppLocale::isHindi(); }, 2000);
  EXPECT_FALSE(AppLocale::isHindi());

  // The menu's logout signs out at once, asks nothing and does not navigate by itself.
  inBar<ProfileMenuButton>("profileMenuButton")->choose("logout");
  lumora::test::spinUntil([&] { return !container->read(authSessionProvider).state().user; }, 3000);
  EXPECT_FALSE(container->read(authSessionProvider).state().user.has_value());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(router->currentLocation(), "/smart_board");
}

TEST_F(PageScaffoldTest, PageActionsTabsAndFloatingButtonSurviveChromeChanges) {
  int taps = 0;
  // QPointer turns null if the widget is deleted, so the checks after the sign-out can tell a
  // moved widget from a lost one.
  QPointer<QTabBar> tabs;
  QPointer<QWidget> fab;
  optionsFor["/test"] = [&] {
    auto* bar = new QTabBar;
    bar->addTab("One");
    bar->addTab("Two");
    tabs = bar;
    auto* button = new QPushButton("+");
    button->setFixedSize(56, 56);
    fab = button;
    return AppPageScaffoldOptions{
        .actions = {AppBarActions::text(BiText("Save", "सहेजें"), [&] { ++taps; }),
                    AppBarActions::icon(AppIcons::search, nullptr, BiText("Find", "खोजें"))},
        .floatingActionButton = button,
        .bottom = bar};
  };
  signIn(UserRole::principal);
  showWindow();
  go("/test");
  auto* save = frame()->appBar()->findChild<AppBarTextButton*>();
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->label(), "Save");
  EXPECT_GE(save->width(), 80);
  QTest::mouseClick(save, Qt::LeftButton);
  EXPECT_EQ(taps, 1);
  auto* find = frame()->appBar()->findChild<AppBarIconButton*>(QString(), Qt::FindChildrenRecursively);
  ASSERT_NE(find, nullptr);
  EXPECT_EQ(frame()->appBar()->height(), CommonAppBar::kToolbarHeight + tabs->sizeHint().height());
  ASSERT_TRUE(fab);
  EXPECT_TRUE(fab->isVisibleTo(window.get()));
  // The button keeps 16 pixels from the frame's lower edge. For a frame 800 high, rect().bottom()
  // is 799 and the button's bottom is 783.
  EXPECT_EQ(fab->geometry().bottom(), frame()->rect().bottom() - 16);

  // A sign-out rebuilds the bar; the page's own widgets move to the new one.
  container->read(authSessionProvider).setState(AuthSessionState::signedOut());
  drainEvents();
  ASSERT_TRUE(tabs);
  EXPECT_EQ(tabs->parentWidget(), frame()->appBar());
  // Comparing pointers shows that the very same button was moved, not a copy made for the new bar.
  EXPECT_EQ(frame()->appBar()->findChild<AppBarTextButton*>(), save);
  EXPECT_TRUE(save->isVisibleTo(window.get()));
}

TEST_F(PageScaffoldTest, AnActionItsPageHidKeepsHiddenThroughChromeChanges) {
  QPointer<QWidget> hidden;
  QPointer<QWidget> kept;
  optionsFor["/test"] = [&] {
    auto* print = AppBarActions::icon(AppIcons::print, nullptr, BiText("Print"));
    print->setVisible(false);  // hidden before the frame takes it
    hidden = print;
    auto* find = AppBarActions::icon(AppIcons::search, nullptr, BiText("Find"));
    kept = find;
    return AppPageScaffoldOptions{.actions = {print, find}};
  };
  signIn(UserRole::principal);
  showWindow();
  go("/test");
  ASSERT_TRUE(hidden && kept);
  // isVisibleTo is false when the widget or a parent below the window is hidden, so it is paired
  // with isAncestorOf further down: that one shows the hidden action did reach the new bar.
  EXPECT_FALSE(hidden->isVisibleTo(window.get()));
  EXPECT_TRUE(kept->isVisibleTo(window.get()));

  // A sign-out rebuilds the bar: the hidden one stays hidden, the other shows in the new bar.
  container->read(authSessionProvider).setState(AuthSessionState::signedOut());
  drainEvents();
  ASSERT_TRUE(hidden && kept);
  ASSERT_NE(frame()->appBar(), nullptr);
  EXPECT_TRUE(frame()->appBar()->isAncestorOf(hidden));
  EXPECT_FALSE(hidden->isVisibleTo(window.get()));
  EXPECT_TRUE(kept->isVisibleTo(window.get()));

  // Shown by its page, then hidden again while shown: each rebuild keeps what the page said last.
  hidden->setVisible(true);
  EXPECT_TRUE(hidden->isVisibleTo(window.get()));
  signIn(UserRole::principal);
  drainEvents();
  ASSERT_NE(frame()->appBar(), nullptr);
  EXPECT_TRUE(frame()->appBar()->isAncestorOf(hidden));
  EXPECT_TRUE(hidden->isVisibleTo(window.get()));
  // Hidden while on screen, unlike the print action that was hidden before the frame took it; both
  // ways must last through a rebuild.
  kept->setVisible(false);
  container->read(authSessionProvider).setState(AuthSessionState::signedOut());
  drainEvents();
  EXPECT_TRUE(hidden->isVisibleTo(window.get()));
  EXPECT_FALSE(kept->isVisibleTo(window.get()));
}

TEST(AppBarActionsTest, DisabledWithoutActionAndWhiteByDefault) {
  // Made without a parent, so the test owns the buttons. A null callback disables the button,
  // while the empty lambda below counts as an action and leaves it enabled.
  std::unique_ptr<AppBarTextButton> text(AppBarActions::text(BiText("Export"), nullptr, AppIcons::add));
  EXPECT_FALSE(text->isEnabled());
  EXPECT_EQ(text->foreground(), QColor(Qt::white));
  EXPECT_GE(text->sizeHint().width(), 80);
  EXPECT_GE(text->sizeHint().height(), 40);
  std::unique_ptr<AppBarIconButton> icon(AppBarActions::icon(
      AppIcons::add, [] {}, BiText("Add", "जोड़ें")));
  EXPECT_TRUE(icon->isEnabled());
  AppLocale::setHindi(true);
  EXPECT_EQ(icon->toolTip(), "जोड़ें");
  AppLocale::setHindi(false);
  EXPECT_EQ(icon->toolTip(), "Add");
}

}  // namespace

// The frame and its chrome read the container the page handed them; no global one stands in.
TEST_F(PageScaffoldTest, ChromeFollowsTheContainerItWasGiven) {
  // With no current container set, chrome that looked one up globally would find nothing; the
  // drawer, menu name, connectivity dot and logout below have to work through the container the
  // page passed on.
  kit::ProviderContainer::setCurrent(nullptr);
  showWindow();
  go("/students");
  EXPECT_FALSE(frame()->hasDrawer());

  signIn(UserRole::principal, "Meera Rao");
  ASSERT_TRUE(frame()->hasDrawer());
  frame()->openDrawer();
  drainEvents();
  ASSERT_NE(frame()->drawer(), nullptr);
  EXPECT_EQ(frame()->drawer()->role(), UserRole::principal);
  frame()->closeDrawer();
  auto* profile = inBar<ProfileMenuButton>("profileMenuButton");
  ASSERT_NE(profile, nullptr);
  std::unique_ptr<QMenu> menu(profile->buildMenu());
  EXPECT_EQ(menu->actions().first()->text(), "Meera Rao");

  connectivity->setState(kit::AsyncValue<bool>::data(false));
  drainEvents();
  EXPECT_FALSE(inBar<ConnectivityDot>("connectivityDot")->isOnline());

  profile->choose("logout");
  drainEvents();
  EXPECT_FALSE(container->read(authSessionProvider).state().user.has_value());
  EXPECT_FALSE(frame()->hasDrawer());
}
