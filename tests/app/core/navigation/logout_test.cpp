/*
 * Drives the logout button of the app bar inside a full window: opens its confirmation dialog,
 * answers it in several ways, and compares the session and the router's location with what that
 * answer should leave. The dialog tests sign in, show the window and go to a page before
 * tapLogout, because the button is searched for in the bar. tapLogout hands back the dialog it
 * finds under the window by object name, and sessionEnded reads the user from the fixture's
 * container. The last checks look at the buttons themselves: their wording per language and the
 * wide form's height per display mode.
 */
#include "core/navigation/common_logout_button.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/common_app_bar.h"
#include "core/navigation/logout_action.h"
#include "core/ui/ui_scale.h"

#include "frame_fixture.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::drainEvents;
using lumora::test::FrameFixture;
using lumora::test::spinUntil;

namespace {

class LogoutTest : public FrameFixture {
 protected:
  // A real sign-in, so that the vault and the profile copy hold something to forget.
  void signInForReal() {
    // The account comes first because its uid names the profile document written below.
    const QString uid = await(cloudApp->identityAdmin()->createAccount("ravi@school.in", "secret1"));
    cloud::Map doc{{"name", "Ravi"},
                   {"email", "ravi@school.in"},
                   {"role", "teacher"},
                   {"status", "approved"},
                   {"schoolId", "s1"}};
    await(cloudApp->serverFirestore().doc("users/" + uid).set(doc));
    // signIn answers nullopt on success. A failed ASSERT here leaves only this helper, not the
    // test that called it, so the test checks the session again.
    ASSERT_EQ(await(container->read(authSessionProvider).signIn("ravi@school.in", "secret1")), std::nullopt);
    drainEvents();
  }

  // Returns null when the bar has no logout button or no dialog turns up within two seconds, so
  // callers must check the result before using it.
  QDialog* tapLogout() {
    auto* button = inBar<AppBarIconButton>("logoutButton");
    if (!button) return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    spinUntil([this] { return window->findChild<QDialog*>("logoutDialog") != nullptr; }, 2000);
    return window->findChild<QDialog*>("logoutDialog");
  }

  bool sessionEnded() { return !container->read(authSessionProvider).state().user.has_value(); }
};

TEST_F(LogoutTest, AnythingButLogoutLeavesTheSessionAndThePage) {
  const std::vector<std::pair<const char*, std::function<void(QDialog*)>>> answers = {
      {"Cancel",
       [](QDialog* d) { QTest::mouseClick(d->findChild<QPushButton*>("logoutCancel"), Qt::LeftButton); }},
      {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
      {"closed", [](QDialog* d) { d->close(); }},
  };
  signIn(UserRole::principal);
  showWindow();
  go("/students");
  // All three answers run in one session on one page, so each round also shows that the button
  // still works after the previous answer.
  for (const auto& [name, answer] : answers) {
    SCOPED_TRACE(name);
    QDialog* dialog = tapLogout();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    answer(dialog);
    // The old dialog must be gone before the next round, or tapLogout would find it by name and
    // return it at once.
    spinUntil([this] { return window->findChild<QDialog*>("logoutDialog") == nullptr; }, 2000);
    drainEvents();
    EXPECT_FALSE(sessionEnded());
    EXPECT_EQ(router->currentLocation(), "/students");
  }
}

TEST_F(LogoutTest, OfflineLogoutStillEndsTheSessionOnTheLoginPage) {
  signInForReal();
  ASSERT_FALSE(sessionEnded());
  ASSERT_TRUE(await(store->read("saved_login_email")).isOk());
  leadSignedOutToLogin = true;
  showWindow();
  go("/students");
  push("/settings");
  // Cut off only now, since the account, profile and sign-in above go through the cloud.
  cloudApp->faults().setOffline(true);
  QDialog* dialog = tapLogout();
  ASSERT_NE(dialog, nullptr);
  QTest::mouseClick(dialog->findChild<QPushButton*>("logoutConfirm"), Qt::LeftButton);
  spinUntil([this] { return router->currentLocation() == "/login"; }, 15000);
  EXPECT_EQ(router->currentLocation(), "/login");
  // Neither /students nor the pushed /settings is left beneath, so there is no signed-in page to
  // go back to.
  EXPECT_EQ(router->stack().size(), 1);
  EXPECT_TRUE(sessionEnded());
  EXPECT_EQ(container->read(authSessionProvider).state().phase, AuthPhase::unauthenticated);
  EXPECT_EQ(await(store->read("saved_login_email")).status, kit::SecureResult::Status::Absent);
}

TEST_F(LogoutTest, ACallerGoneBeforeTheAnswerSignsNothingOut) {
  signIn(UserRole::teacher);
  showWindow();
  go("/students");
  QDialog* dialog = tapLogout();
  ASSERT_NE(dialog, nullptr);
  go("/erp");  // the page with the button leaves; its dialog goes with it, answering no
  spinUntil([this] { return window->findChild<QDialog*>("logoutDialog") == nullptr; }, 2000);
  EXPECT_EQ(window->findChild<QDialog*>("logoutDialog"), nullptr);
  EXPECT_FALSE(sessionEnded());
  EXPECT_EQ(router->currentLocation(), "/erp");
}

TEST_F(LogoutTest, HindiDialogKeepsItsButtonsInEnglish) {
  AppLocale::setHindi(true);
  signIn(UserRole::teacher);
  showWindow();
  go("/students");
  QDialog* dialog = tapLogout();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>("logoutTitle")->text(), "लॉगआउट");
  EXPECT_EQ(dialog->findChild<QLabel*>("logoutText")->text(), "क्या आप लॉगआउट करना चाहते हैं?");
  EXPECT_EQ(dialog->findChild<QPushButton*>("logoutCancel")->text(), "Cancel");
  EXPECT_EQ(dialog->findChild<QPushButton*>("logoutConfirm")->text(), "Logout");
  saveScreenshot("logout_dialog_hi");
  dialog->reject();
  drainEvents();

  CommonLogoutButton wide(*container);
  EXPECT_EQ(CommonLogoutButton::wideLabel(), "Logout");
  EXPECT_EQ(wide.accessibleName(), "लॉगआउट");
  const std::unique_ptr<AppBarIconButton> icon(CommonLogoutButton::icon(*container));
  EXPECT_EQ(icon->objectName(), "logoutButton");
  EXPECT_EQ(icon->foreground(), QColor(Qt::white));
  EXPECT_EQ(icon->toolTip(), "लॉगआउट");
  EXPECT_EQ(icon->accessibleName(), "लॉगआउट");
  AppLocale::setHindi(false);
  // The icon made while Hindi was on answers in English at once, so its tooltip follows the locale
  // after construction.
  EXPECT_EQ(icon->toolTip(), "Logout");
  const std::unique_ptr<AppBarIconButton> yellow(CommonLogoutButton::icon(*container, QColor(Qt::yellow)));
  EXPECT_EQ(yellow->foreground(), QColor(Qt::yellow));
}

TEST_F(LogoutTest, WideButtonHeightFollowsTheDisplayMode) {
  const std::pair<UiDisplayMode, int> cases[] = {{UiDisplayMode::standard, 48},
                                                 {UiDisplayMode::smartBoard, 60},
                                                 {UiDisplayMode::largeAccessibility, 56}};
  for (const auto& [mode, height] : cases) {
    await(UiScale::setMode(mode));
    CommonLogoutButton wide(*container);
    EXPECT_EQ(wide.sizeHint().height(), height) << uiDisplayModeName(mode).toStdString();
    EXPECT_GE(wide.sizeHint().width(), 120);
  }
}

}  // namespace
