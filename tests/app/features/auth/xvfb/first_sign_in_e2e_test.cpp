// A principal made by the add-school wizard signs in with the temporary password the administrator was
// shown, is held on "/set_password" until they have chosen their own, and from then on only their own
// password opens the account.
#include "core/auth/presentation/new_password_form.h"
#include "core/auth/services/user_profile_service.h"
#include "core/routing/route_guard.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/set_password_page.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/common_primary_button.h"
#include "shared/widgets/notice.h"

#include "app/features/schools/schools_fixture.h"
#include "support/screen_shots.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace schools_test;

namespace {

class FirstSignInTest : public SchoolsFixture {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    SchoolsFixture::SetUp();
  }
  void TearDown() override {
    if (container) SchoolsFixture::TearDown();
  }

  // The school and its principal, made through the wizard by a super administrator, who then signs
  // out; the temporary password as the dialog showed it.
  QString makeSchoolWithPrincipal() {
    signInAs("superAdmin", "root@lumora.in");
    const QString temporary = createSchoolWithPrincipal(openWizard());
    if (AppDialog* created = dialog("schoolCreated")) click(created->button(0));
    await(read(authSessionProvider).signOut());
    window.reset();
    router.reset();
    drainEvents();
    return temporary;
  }

  // The program's own routes, shown at "/login".
  void openApp() {
    router = createAppRouter(*container, buildAppRoutes(*container));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), 1280, 720);
    router->go("/login");
    drainEvents();
  }
  void logIn(const QString& email, const QString& password) {
    auto* page = top<LoginPage>();
    ASSERT_NE(page, nullptr);
    page->findChild<QLineEdit*>("identifierField")->setText(email);
    page->findChild<QLineEdit*>("passwordField")->setText(password);
    page->submit();
    ASSERT_TRUE(spinUntil([page] { return !page->isBusy(); }, 20000));
  }
  bool flagInCloud(const QString& uid) {
    return await(cloudApp->serverFirestore().doc("users/" + uid).get()).data().value("mustChangePassword").toBool();
  }
};

}  // namespace

TEST_F(FirstSignInTest, APrincipalOfTheWizardReplacesTheTemporaryPasswordAtTheFirstSignIn) {
  const QString temporary = makeSchoolWithPrincipal();
  ASSERT_GE(temporary.size(), 12);
  openApp();
  ASSERT_EQ(location(), "/login");

  logIn("asha@school.in", temporary);
  ASSERT_TRUE(spinUntil([this] { return location() == "/set_password"; }, 10000)) << location().toStdString();
  const AppUser principal = *read(authSessionProvider).state().user;
  EXPECT_EQ(principal.role, UserRole::principal);
  EXPECT_TRUE(flagInCloud(principal.uid));
  // Nothing else opens while the flag is set.
  for (const char* elsewhere : {"/principal", "/profile", "/settings", "/"}) {
    router->go(QString::fromLatin1(elsewhere));
    drainEvents();
    EXPECT_EQ(location(), "/set_password") << elsewhere;
  }
  SetPasswordPage* page = top<SetPasswordPage>();
  ASSERT_NE(page, nullptr);
  forEachScreenShot([&](const ScreenShot& shot) {
    window->resize(shot.windowSize());
    drainEvents(10);
    EXPECT_FALSE(savePicture(*window, "set_password_" + shot.suffix()).isEmpty());
  });
  AppLocale::setHindi(false);

  // The console's rules: a short password and a mismatch never leave the page.
  page->form()->passwordField()->setText("abc");
  page->form()->confirmField()->setText("abc");
  page->submit();
  EXPECT_EQ(page->errorText(), "Min 6 characters");
  page->form()->passwordField()->setText("asha-own-2024");
  page->form()->confirmField()->setText("asha-own-2025");
  page->submit();
  EXPECT_EQ(page->errorText(), "Passwords do not match");
  forEachScreenShot([&](const ScreenShot& shot) {
    window->resize(shot.windowSize());
    drainEvents(10);
    EXPECT_FALSE(savePicture(*window, "set_password_mismatch_" + shot.suffix()).isEmpty());
  });
  AppLocale::setHindi(false);
  window->resize(1280, 720);

  page->form()->confirmField()->setText("asha-own-2024");
  page->submit();
  ASSERT_TRUE(spinUntil([this] { return location() != "/set_password"; }, 10000));
  // The guard's answer for a principal: its home (the location, whichever page the table has there).
  EXPECT_EQ(location(), "/principal");
  EXPECT_FALSE(read(authSessionProvider).state().user->mustChangePassword);
  EXPECT_FALSE(flagInCloud(principal.uid));
  EXPECT_FALSE(await(read(userProfileServiceProvider)._readCache())->mustChangePassword);
  EXPECT_EQ(RouteGuard::redirect(AuthPhase::authenticated, UserRole::principal, SelectedSchoolState::none(),
                                 "/set_password"),
            "/principal");

  // Only the principal's own password opens the account from now on.
  await(read(authSessionProvider).signOut());
  ASSERT_TRUE(spinUntil([this] { return location() == "/login"; }, 5000));
  logIn("asha@school.in", temporary);
  EXPECT_EQ(location(), "/login");
  EXPECT_TRUE(top<LoginPage>()->errorText().has_value());
  logIn("asha@school.in", "asha-own-2024");
  ASSERT_TRUE(spinUntil([this] { return location() != "/login"; }, 10000));
  EXPECT_NE(location(), "/set_password");
  EXPECT_FALSE(read(authSessionProvider).state().user->mustChangePassword);
}

TEST_F(FirstSignInTest, OfflineThePageOnlyOffersLoggingOut) {
  const QString temporary = makeSchoolWithPrincipal();
  ASSERT_FALSE(temporary.isEmpty());
  {
    // A first sign-in on this device while the server answered: the profile is cached with its flag.
    ASSERT_EQ(await(read(authSessionProvider).signIn("asha@school.in", temporary)), std::nullopt);
    drainEvents();
  }
  kit::ProviderContainer::setCurrent(nullptr);
  container.reset();
  cloudApp->auth().signOut();
  cloudApp->faults().setOffline(true);
  container = start(extraOverrides());
  kit::ProviderContainer::setCurrent(container.get());
  await(read(authSessionProvider).initialize());
  ASSERT_TRUE(read(authSessionProvider).state().isOfflineSession);
  router = createAppRouter(*container, buildAppRoutes(*container));
  router->setAnimationsEnabled(false);
  window = showInWindow(router->view(), 1280, 720);
  router->go("/");
  ASSERT_TRUE(spinUntil([this] { return location() == "/set_password"; }, 10000)) << location().toStdString();
  SetPasswordPage* page = top<SetPasswordPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isOfflineShown());
  EXPECT_TRUE(page->offlineNotice()->hasMessage());
  EXPECT_FALSE(page->saveButton()->hasAction());
  EXPECT_TRUE(page->logoutButton()->isVisible());
  forEachScreenShot([&](const ScreenShot& shot) {
    window->resize(shot.windowSize());
    drainEvents(10);
    EXPECT_FALSE(savePicture(*window, "set_password_offline_" + shot.suffix()).isEmpty());
  });
  EXPECT_TRUE(await(read(userProfileServiceProvider)._readCache())->mustChangePassword);
  cloudApp->faults().setOffline(false);
}
