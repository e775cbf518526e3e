// The product's front page on the real route table: open without signing in, its two ways to the
// sign-in page, the web site's areas in the in-app web page, and the drawer's "Help" leaf.
#include "app/features/web/fake_web_view.h"

#include "core/l10n/app_locale.h"
#include "core/navigation/app_navigation_drawer.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/platform/app_plugins.h"
#include "core/routing/presentation/app_router.h"
#include "core/theme/app_fonts.h"
#include "engine/plugin_registry.h"
#include "features/public_portal/presentation/public_portal_page.h"
#include "features/web/presentation/in_app_web_page.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"

#include "support/app_test_device.h"
#include "support/window_util.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include <memory>

namespace {

using namespace lumora::test;

// Runs the real routes in a 1280x720 window against a fake web view, so a test can read which
// address the in-app web page was told to load. Each test calls openApp itself, after any sign-in
// it needs.
class PublicPortalTest : public AppTestDevice {
 protected:
  void SetUp() override {
    // The registry takes ownership of the fake, so the raw pointer is kept before the move;
    // afterwards the local pointer is null.
    auto fake = std::make_unique<FakeHtmlWebview>();
    m_webviews = fake.get();
    m_registry.registrarForPlugin("html_webview").addPlugin(std::move(fake));
    deployment.publicWebsite = "https://lumora.example/";
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
  }
  void TearDown() override {
    // The window shows the router's view and the router was built on the container, so they go in
    // that order, and pending events are drained before the base fixture takes its own state down.
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    // The app gets only a pointer to m_registry. As a member of the fixture the registry lives on
    // past TearDown, so the pointer stays good for the whole test.
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&m_registry))};
  }
  void openApp(const QString& at) {
    router = createAppRouter(*container, buildAppRoutes(*container));
    // Without animations a page change needs no running time, so draining events is enough before
    // a test reads the location.
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), 1280, 720);
    router->go(at);
    drainEvents(10);
  }
  PublicPortalPage* portal() const {
    QWidget* current = router->currentPage();
    // The portal may be the current page itself or sit inside it, so both are tried. Null means
    // that another page is showing.
    if (auto* page = qobject_cast<PublicPortalPage*>(current)) return page;
    return current ? current->findChild<PublicPortalPage*>() : nullptr;
  }
  QString location() const { return router->currentLocation(); }
  // What the in-app web page opened last loaded, and its title.
  std::pair<QString, QString> lastWebPage() const {
    const QList<InAppWebPage*> pages = window->findChildren<InAppWebPage*>();
    // Without an open page or a web view the pair is empty, so a comparison fails instead of
    // reading a missing entry. value(0) likewise gives an empty string if nothing was loaded.
    if (pages.isEmpty() || !m_webviews->last) return {};
    return {m_webviews->last->loads.value(0), pages.last()->title()};
  }

  engine::PluginRegistry m_registry;
  FakeHtmlWebview* m_webviews = nullptr;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(PublicPortalTest, AVisitorStaysAndReachesTheSignInPageBothWays) {
  openApp("/public");
  EXPECT_EQ(location(), "/public");
  ASSERT_TRUE(portal());

  // "Join Now" opens the sign-in page on top: back returns to the portal.
  QTest::mouseClick(portal()->findChild<AppButton*>("portalJoin")->button(), Qt::LeftButton);
  drainEvents(10);
  EXPECT_EQ(location(), "/login");
  // Being able to pop shows that the sign-in page was pushed over the portal, which the location
  // alone does not tell.
  ASSERT_TRUE(router->canPop());
  router->pop();
  drainEvents(10);
  EXPECT_EQ(location(), "/public");

  // The app bar's "Login" replaces it: nothing to go back to.
  auto* login = window->findChild<QAbstractButton*>("portalLogin");
  ASSERT_TRUE(login);
  QTest::mouseClick(login, Qt::LeftButton);
  drainEvents(10);
  EXPECT_EQ(location(), "/login");
  EXPECT_FALSE(router->canPop());
}

TEST_F(PublicPortalTest, TheWebSitesAreasOpenAtTheirFragmentsMarkedForTheApp) {
  openApp("/public");
  ASSERT_TRUE(portal());
  // The app mark is a query, so it has to stand before the "#": the base address, then "?app=1",
  // then "#/learn". The plain site entry has no fragment and takes the host name as its title.
  const struct {
    const char* name;
    const char* address;
    const char* title;
  } cases[] = {
      {"portalVideos", "https://lumora.example/?app=1#/learn", "Online Videos"},
      {"portalAiTeacher", "https://lumora.example/?app=1#/guruji", "AI Super Teacher"},
      {"portalEbooks", "https://lumora.example/?app=1#/ebooks", "Free eBook PDFs"},
      {"portalSite", "https://lumora.example/?app=1", "lumora.example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* entry = portal()->findChild<QWidget*>(QString::fromLatin1(c.name));
    ASSERT_TRUE(entry);
    QWidget* target = entry;
    // An AppButton wraps the button that takes the click, so the mouse goes to that inner one;
    // other entries are clicked themselves.
    if (auto* button = qobject_cast<AppButton*>(entry)) target = button->button();
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    drainEvents(10);
    EXPECT_EQ(lastWebPage(), std::make_pair(QString::fromLatin1(c.address), QString::fromUtf8(c.title)));
    // Each page is closed before the next case, so that lastWebPage does not pick up one left over
    // from the case before.
    for (InAppWebPage* page : window->findChildren<InAppWebPage*>()) page->goBack();
    drainEvents(10);
  }
  EXPECT_EQ(location(), "/public");
}

TEST_F(PublicPortalTest, TheDrawersHelpLeafOpensIt) {
  // The role decides where "/" leads, so signing in comes before the app opens: a student lands on
  // "/student".
  signInAs("student", "meera@school.in");
  openApp("/");
  ASSERT_EQ(location(), "/student");
  AppPageScaffold* frame = AppPageScaffold::of(router->currentPage()->findChild<AppPageScaffold*>());
  ASSERT_TRUE(frame);
  frame->openDrawer();
  drainEvents(10);
  ASSERT_TRUE(frame->drawer());
  QAbstractButton* help = nullptr;
  // The leaves share one object name, so the wanted one is told by its "path" property.
  for (QAbstractButton* leaf : frame->drawer()->findChildren<QAbstractButton*>("drawerLeaf")) {
    if (leaf->property("path").toString() == "/public") help = leaf;
  }
  ASSERT_TRUE(help);
  EXPECT_EQ(help->text(), "Help");
  help->click();
  drainEvents(10);
  EXPECT_EQ(location(), "/public");
  EXPECT_TRUE(portal());
}

}  // namespace
