#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_chrome_host.h"
#include "core/routing/presentation/app_router.h"
#include "core/school_context/domain/school_context_guard.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "core/school_context/data/school_firestore_service.h"
#include "support/app_fixture.h"
#include "support/cloud_fixture.h"
#include "support/test_util.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Selected = kit::AsyncValue<std::optional<School>>;

// A page that only remembers how it was built.
QWidget* testPage(const kit::RouterState& state) {
  auto* w = new QLabel(state.fullPath);
  w->setObjectName(state.fullPath);
  w->setProperty("id", state.pathParameter("id").value_or(QString()));
  w->setProperty("return", SchoolContextGuard::returnLocation(state));
  return w;
}

std::vector<kit::Route> testTable() {
  std::vector<kit::Route> routes{
      fadePage("/", "splash", testPage),
      fadePage("/login", "login", testPage),
      fadePage("/parent", "parentHome", testPage),
      slidePage("/principal", "principal", testPage),
      slidePage("/attendance", "attendance", testPage),
      fadePage("/school_select", "schoolSelect", testPage),
      slidePage("/schools", "schoolManagement", testPage,
                {slidePage("add", "schoolAdd", testPage),
                 slidePage(":id", "schoolDetail", testPage, {slidePage("edit", "schoolEdit", testPage)})}),
  };
  // A chain of route-level redirects, one longer than the router allows.
  for (int i = 1; i <= 7; ++i) {
    routes.push_back(kit::Route::alias(QStringLiteral("/hop%1").arg(i), QStringLiteral("/hop%1").arg(i + 1)));
  }
  return routes;
}

School school(const QString& id) {
  School s;
  s.id = id;
  s.name = QStringLiteral("Govt. School ") + id;
  return s;
}

class AppRouterTest : public lumora::test::BoxesFixture {
 protected:
  void SetUp() override {
    BoxesFixture::SetUp();
    m_cloud = lumora::test::makeEmbeddedCloud();
    m_schools = std::make_shared<SchoolFirestoreService>(m_cloud->firestore());
    auto schools = m_schools;
    m_container = std::make_unique<kit::ProviderContainer>(std::vector<kit::Override>{
        schoolFirestoreServiceProvider.overrideWithValue(m_schools),
        // A notifier that stays loading until the test says otherwise.
        selectedSchoolProvider.overrideWith(
            [schools](kit::Ref&) { return std::make_shared<SelectedSchoolNotifier>(*schools); }),
    });
    m_router = createAppRouter(*m_container, testTable());
    m_router->setAnimationsEnabled(false);
  }
  void TearDown() override {
    m_router.reset();
    m_container->dispose();
    lumora::test::drainEvents();
    BoxesFixture::TearDown();
  }

  void session(AuthPhase phase, std::optional<UserRole> role) {
    AuthSessionState s;
    s.phase = phase;
    if (role) {
      AppUser u;
      u.uid = QStringLiteral("u1");
      u.name = QStringLiteral("Asha");
      u.role = *role;
      s.user = u;
    }
    m_container->read(authSessionProvider).setState(s);
    lumora::test::drainEvents();
  }
  void selected(Selected value) {
    m_container->read(selectedSchoolProvider).setState(std::move(value));
    lumora::test::drainEvents();
  }
  QString location() const { return m_router->currentLocation(); }
  // The routed page inside the chrome host every page is wrapped in.
  QWidget* shown() const {
    auto* host = qobject_cast<AppChromeHost*>(m_router->currentPage());
    return host ? host->page() : nullptr;
  }
  QStringList stackPatterns() const {
    QStringList out;
    for (const auto& s : m_router->stack()) out << s.fullPath;
    return out;
  }

  std::shared_ptr<cloud::CloudApp> m_cloud;
  std::shared_ptr<SchoolFirestoreService> m_schools;
  std::unique_ptr<kit::ProviderContainer> m_container;
  std::shared_ptr<kit::AppRouter> m_router;
};

TEST_F(AppRouterTest, ChildRoutesStackAndAddIsMatchedBeforeTheId) {
  session(AuthPhase::authenticated, UserRole::superAdmin);
  m_router->go("/schools/x/edit");
  EXPECT_EQ(stackPatterns(), QStringList({"/schools", "/schools/:id", "/schools/:id/edit"}));
  EXPECT_EQ(shown()->property("id").toString(), "x");

  m_router->pop();
  EXPECT_EQ(location(), "/schools/x");

  m_router->go("/schools/add");
  EXPECT_EQ(stackPatterns(), QStringList({"/schools", "/schools/add"}));
}

TEST_F(AppRouterTest, GuardRunsOnEveryNavigationAndWhenTheSessionChanges) {
  // While the session loads, every private location waits on the splash page.
  m_router->go("/principal");
  EXPECT_EQ(location(), "/");

  // Signing out moves the visible page without any navigation by the user...
  session(AuthPhase::unauthenticated, std::nullopt);
  EXPECT_EQ(location(), "/login");

  // ...and so does signing in.
  session(AuthPhase::authenticated, UserRole::parent);
  EXPECT_EQ(location(), "/parent");

  m_router->go("/principal");
  EXPECT_EQ(location(), "/parent") << "a parent may not open the principal's dashboard";
}

TEST_F(AppRouterTest, UnknownLocationShowsPageNotFoundAndGoHomeFollowsTheSession) {
  session(AuthPhase::authenticated, UserRole::parent);
  m_router->go("/no/such/page?x=1");
  QWidget* page = m_router->currentPage();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->objectName(), "pageNotFound");
  EXPECT_EQ(page->findChild<QLabel*>("failedLocation")->text(), "/no/such/page?x=1");
  page->findChild<QWidget*>("goHomeButton")->findChild<QAbstractButton*>()->click();
  lumora::test::drainEvents();
  EXPECT_EQ(location(), "/parent");

  // Signed out, the guard already sends an unknown private location to the login page.
  session(AuthPhase::unauthenticated, std::nullopt);
  m_router->go("/no/such/page");
  EXPECT_EQ(location(), "/login");
}

// A role whose home has no page yet lands on the error page: "Go Home" would lead back to it, so the
// page offers only signing out, and signing out leaves it for the login page.
TEST_F(AppRouterTest, ErrorPageOfAMissingHomeOffersSigningOutInstead) {
  for (const UserRole role : {UserRole::student, UserRole::publicUser, UserRole::teacher, UserRole::ngoAdmin}) {
    session(AuthPhase::authenticated, role);
    SCOPED_TRACE(location().toStdString());
    QWidget* page = m_router->currentPage();
    ASSERT_EQ(page->objectName(), "pageNotFound");
    EXPECT_EQ(page->findChild<QWidget*>("goHomeButton"), nullptr);
    EXPECT_NE(page->findChild<QAbstractButton*>("pageNotFoundLogout"), nullptr);
  }
  // Elsewhere, with a home that exists, both ways out are offered.
  session(AuthPhase::authenticated, UserRole::parent);
  m_router->go("/nowhere");
  EXPECT_NE(m_router->currentPage()->findChild<QWidget*>("goHomeButton"), nullptr);
  EXPECT_NE(m_router->currentPage()->findChild<QAbstractButton*>("pageNotFoundLogout"), nullptr);

  // The logout control signs out of the application's one container, as the running program has.
  kit::ProviderContainer* before = kit::ProviderContainer::current();
  kit::ProviderContainer::setCurrent(m_container.get());
  session(AuthPhase::authenticated, UserRole::student);
  QWidget* page = m_router->currentPage();
  QTest::mouseClick(page->findChild<QAbstractButton*>("pageNotFoundLogout"), Qt::LeftButton);
  QDialog* dialog = nullptr;
  ASSERT_TRUE(lumora::test::spinUntil([&] { return (dialog = page->window()->findChild<QDialog*>("logoutDialog")); }, 2000));
  QTest::mouseClick(dialog->findChild<QPushButton*>("logoutConfirm"), Qt::LeftButton);
  const bool signedOut = lumora::test::spinUntil([&] { return location() == "/login"; }, 5000);
  kit::ProviderContainer::setCurrent(before);
  EXPECT_TRUE(signedOut);
}

TEST_F(AppRouterTest, RedirectChainLongerThanFiveEndsOnTheErrorPage) {
  session(AuthPhase::authenticated, UserRole::parent);
  // /hop3 -> /hop4 ... -> /hop8: five redirects, which is allowed (and /hop8 matches nothing).
  m_router->go("/hop1");
  EXPECT_EQ(m_router->currentPage()->objectName(), "pageNotFound");
  EXPECT_TRUE(m_router->currentState().isError());
}

TEST_F(AppRouterTest, SchoolSelectionRedirectCarriesTheReturnLocationBothWays) {
  session(AuthPhase::authenticated, UserRole::ngoAdmin);
  selected(Selected::data(std::nullopt));
  m_router->go("/attendance?class=Class_8");
  EXPECT_EQ(m_router->currentState().uri, "/school_select?return=%2Fattendance");
  EXPECT_EQ(shown()->property("return").toString(), "/attendance");

  // A text navigation object is the fallback, then "/login".
  m_router->go("/school_select", QStringLiteral("/principal"));
  EXPECT_EQ(shown()->property("return").toString(), "/principal");
  m_router->go("/school_select");
  EXPECT_EQ(shown()->property("return").toString(), "/login");

  // The encoded form decodes back, spaces and non-ASCII included.
  const QString odd = QStringLiteral("/attendance?class=कक्षा 8&x=a~b");
  const QString redirect = SchoolContextGuard::schoolSelectRedirect(odd);
  EXPECT_TRUE(redirect.contains("+")) << redirect.toStdString();
  EXPECT_FALSE(redirect.contains(QRegularExpression("%[0-9A-F]?[a-f]"))) << "escapes are upper-case hex";
  m_router->go(redirect);
  EXPECT_EQ(shown()->property("return").toString(), odd);
}

TEST_F(AppRouterTest, ChangingTheSelectedSchoolReRunsTheGuardOnTheCurrentPage) {
  session(AuthPhase::authenticated, UserRole::ngoAdmin);
  selected(Selected::data(school("s1")));
  m_router->go("/attendance");
  EXPECT_EQ(location(), "/attendance");

  // A failed reload counts as no school: the administrator is asked to choose one.
  selected(Selected::error("offline"));
  EXPECT_EQ(location(), "/school_select?return=%2Fattendance");
}

}  // namespace
