/*
 * Drives the sign-in page with typed keys and mouse clicks against the embedded cloud service and
 * a small local HTTP server that answers the identity REST calls. The fixture shows a new page for
 * every test, finds widgets by object name and reports a hidden label as empty text. Signing in,
 * creating an account and sending a reset link finish later, so a test starts one, waits with
 * settle() until the page is no longer busy, and then reads the error box, the snack bar or the
 * session. AppLocale is shared by the whole program, so tests that expect English texts switch it
 * first.
 */
#include "features/auth/presentation/login_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/theme/app_theme.h"
#include "core/ui/ui_scale.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_snack_bar.h"

#include "support/app_test_device.h"
#include "support/http_test_server.h"
#include "support/screen_shots.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using lumora::test::await;
using lumora::test::spinUntil;

namespace {

class LoginPageTest : public lumora::test::AppTestDevice {
 protected:
  void SetUp() override {
    // The server is a member and already runs here; its address goes in before the base SetUp so
    // that what is built there from the deployment can use it.
    deployment.identityRestEndpoint = identity.baseUrl();
    AppTestDevice::SetUp();
    page = std::make_unique<LoginPage>(*container);
    page->resize(1280, 720);
    page->show();
    // QTest sends its keys and clicks to a shown window, and isVisible() is true only when the
    // ancestors are shown too, so the helpers below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
  }
  void TearDown() override {
    // The page was built on the container, so it goes before the base class takes its own state
    // down.
    page.reset();
    AppTestDevice::TearDown();
  }

  // A name that is not found is recorded as a failure together with the name, but the null pointer
  // is still returned, because EXPECT does not leave the function.
  template <class T>
  T* find(const char* name) const {
    auto* w = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  QLineEdit* edit(const char* name) const { return find<QLineEdit>(name); }
  // The label is named after its field, so "nameField" has its message in "nameFieldMessage". A
  // hidden label gives an empty string, whatever text it still holds.
  QString message(const char* field) const {
    auto* label = find<QLabel>((QByteArray(field) + "Message").constData());
    return label->isVisible() ? label->text() : QString();
  }
  bool shown(const char* field) const { return edit(field)->isVisible(); }
  // Key clicks add to what is there, so the field is emptied first. Unlike setText(), they pass
  // through the field's input rules as a user's typing does.
  void type(const char* field, const QString& text) {
    edit(field)->clear();
    QTest::keyClicks(edit(field), text);
  }
  void pressMain() { QTest::mouseClick(find<ActionButton>("mainButton"), Qt::LeftButton); }
  QString errorBox() const {
    auto* box = find<QLabel>("errorBox");
    return box->isVisible() ? box->text() : QString();
  }
  // Returns at once when nothing is running, and false when the page is still busy after 15
  // seconds.
  bool settle() {
    return spinUntil([this] { return !page->isBusy(); }, 15000);
  }
  AuthSessionNotifier& session() { return container->read(authSessionProvider); }
  // The embedded service can answer before the click returns (its password check may finish on
  // another thread first); a short delay keeps the page busy long enough to look at.
  void answerAfterAWhile() { cloudApp->faults().setDelay(std::chrono::milliseconds(200)); }

  // The identity REST service: it accepts every password-reset request.
  lumora::test::HttpTestServer identity{[](const lumora::test::HttpRequestRecord& r) {
    if (r.path.contains("accounts:sendOobCode")) {
      return lumora::test::HttpReply{200, "application/json", R"({"email":"sent"})"};
    }
    // Every other path gets a 400, so a password check sent to this server is refused.
    return lumora::test::HttpReply{400, "application/json",
                                   R"({"error":{"message":"INVALID_LOGIN_CREDENTIALS"}})"};
  }};
  std::unique_ptr<LoginPage> page;
};

}  // namespace

TEST_F(LoginPageTest, FirstStartSuperAdministratorTypesIntoTheFormAndSignsIn) {
  EXPECT_EQ(page->mode(), LoginPage::Mode::logIn);
  EXPECT_FALSE(shown("nameField"));
  EXPECT_FALSE(find<QComboBox>("classField")->isVisible());
  EXPECT_TRUE(find<QAbstractButton>("forgotButton")->isVisible());

  type("identifierField", "admin@lumora.local");
  type("passwordField", "not-the-password");
  answerAfterAWhile();
  pressMain();
  EXPECT_TRUE(page->isBusy());
  EXPECT_TRUE(find<ActionButton>("mainButton")->isLoading());
  EXPECT_FALSE(find<QAbstractButton>("forgotButton")->isEnabled());
  ASSERT_TRUE(settle());
  // This test does not set the language, so the Hindi text is expected.
  EXPECT_EQ(errorBox(), "गलत password।");
  EXPECT_EQ(session().state().phase, AuthPhase::unauthenticated);

  type("passwordField", firstAdminPassword());
  // Return in the password field has to submit the form just as the main button does.
  QTest::keyClick(edit("passwordField"), Qt::Key_Return);
  ASSERT_TRUE(settle());
  EXPECT_EQ(errorBox(), QString());
  EXPECT_EQ(session().state().phase, AuthPhase::authenticated);
  EXPECT_EQ(session().state().user->role, UserRole::superAdmin);
}

// Every case types into one mode, presses the button and compares the messages. An empty expected
// text means that no message may be visible, as for the second case's identifier. "12345" is one
// short of six characters, and " A " is refused as a name although it is three characters long.
TEST_F(LoginPageTest, FieldChecksShowUnderTheirFieldsAndStopTheSession) {
  struct Case {
    LoginPage::Mode mode;
    std::map<QString, QString> typed;
    std::map<QString, QString> messages;
  };
  const std::vector<Case> cases = {
      {LoginPage::Mode::logIn,
       {{"identifierField", "  abc  "}, {"passwordField", "12345"}},
       {{"identifierField", "Enter your mobile number or email"},
        {"passwordField", "At least 6 characters"}}},
      {LoginPage::Mode::logIn,
       {{"identifierField", "asha@x.in"}, {"passwordField", "  "}},
       {{"identifierField", ""}, {"passwordField", "At least 6 characters"}}},
      {LoginPage::Mode::newAccount,
       {{"nameField", " A "},
        {"mobileField", "98765"},
        {"emailField", "asha@x"},
        {"passwordField", "secret1"}},
       {{"nameField", "Enter your name"},
        {"mobileField", "Enter a 10-digit mobile number"},
        {"emailField", "Enter a valid email"},
        {"passwordField", ""}}},
  };
  AppLocale::setHindi(false);
  for (const Case& c : cases) {
    page->selectMode(c.mode);
    // The temporary byte array lives until the end of the full expression, so the pointer from
    // constData() stays valid during the call.
    for (const auto& [field, text] : c.typed) type(field.toLatin1().constData(), text);
    pressMain();
    // Checked without waiting: a failed field check has to stop the press before a request begins.
    EXPECT_FALSE(page->isBusy());
    for (const auto& [field, text] : c.messages) {
      EXPECT_EQ(message(field.toLatin1().constData()), text) << field.toStdString();
    }
  }
  // Messages follow the language switch.
  AppLocale::setHindi(true);
  EXPECT_EQ(message("nameField"), "अपना नाम लिखें");
  // No press got as far as the session, so it is still in its starting phase.
  EXPECT_EQ(session().state().phase, AuthPhase::loading);
}

TEST_F(LoginPageTest, MobileBoxTakesOnlyTenDigits) {
  page->selectMode(LoginPage::Mode::newAccount);
  // The letter, the hyphen and the space are dropped. Of the twelve digits typed the first ten
  // stay, and the closing 99 no longer fits.
  QTest::keyClicks(edit("mobileField"), "98a76-543210 99");
  EXPECT_EQ(edit("mobileField")->text(), "9876543210");
}

TEST_F(LoginPageTest, ANewAccountGetsTheClassValueWhateverTheLanguage) {
  page->selectMode(LoginPage::Mode::newAccount);
  auto* classes = find<QComboBox>("classField");
  // Seven entries run from class 6 at index 0 to class 12 at index 6, so the preselected class 10
  // is index 4.
  ASSERT_EQ(classes->count(), 7);
  EXPECT_EQ(classes->currentText(), "कक्षा 10");
  EXPECT_EQ(classes->itemText(0), "कक्षा 6");
  EXPECT_EQ(classes->itemText(6), "कक्षा 12");
  classes->setCurrentIndex(6);
  // The box shows Hindi at this point, yet the value handed on is the English one; the account
  // below has to carry that same text.
  EXPECT_EQ(page->chosenClass(), "Class 12");
  AppLocale::setHindi(false);
  EXPECT_EQ(classes->currentText(), "Class 12");

  type("nameField", "Meera");
  type("mobileField", "9123456780");
  type("emailField", "meera@example.com");
  type("passwordField", "secret1");
  pressMain();
  ASSERT_TRUE(settle());
  EXPECT_EQ(errorBox(), QString());
  ASSERT_EQ(session().state().phase, AuthPhase::authenticated);
  EXPECT_EQ(session().state().user->role, UserRole::publicUser);
  EXPECT_EQ(session().state().user->className, QString("Class 12"));
}

TEST_F(LoginPageTest, ModesKeepTheTypedTextsAndClearTheError) {
  AppLocale::setHindi(false);
  type("identifierField", "nobody@example.com");
  type("passwordField", "secret1");
  pressMain();
  ASSERT_TRUE(settle());
  EXPECT_FALSE(errorBox().isEmpty());

  // Tapping the current chip does nothing; the other one switches and clears the error.
  QTest::mouseClick(find<QWidget>("logInChip"), Qt::LeftButton);
  EXPECT_FALSE(errorBox().isEmpty());
  QTest::mouseClick(find<QWidget>("newAccountChip"), Qt::LeftButton);
  EXPECT_EQ(page->mode(), LoginPage::Mode::newAccount);
  EXPECT_EQ(errorBox(), QString());
  EXPECT_TRUE(shown("nameField"));
  EXPECT_FALSE(shown("identifierField"));
  EXPECT_FALSE(find<QAbstractButton>("forgotButton")->isVisible());
  // Both modes show the same password field, so the text typed for logging in is still there.
  EXPECT_EQ(edit("passwordField")->text(), "secret1");
  QTest::mouseClick(find<QWidget>("logInChip"), Qt::LeftButton);
  EXPECT_EQ(edit("identifierField")->text(), "nobody@example.com");
}

TEST_F(LoginPageTest, WhileBusyOnlyTheChipsRespondAndTheAnswerLandsInTheOtherMode) {
  AppLocale::setHindi(false);
  type("identifierField", "admin@lumora.local");
  // Not this account's password, so the answer that arrives after the mode switch is an error.
  type("passwordField", "secret1");
  answerAfterAWhile();
  pressMain();
  ASSERT_TRUE(page->isBusy());
  // The epoch is noted while the first attempt runs. If it is unchanged after the second press and
  // forgotPassword(), neither of them reached the session.
  const quint64 epoch = session().epoch();
  pressMain();
  page->forgotPassword();
  EXPECT_EQ(session().epoch(), epoch);
  QTest::mouseClick(find<QWidget>("newAccountChip"), Qt::LeftButton);
  EXPECT_EQ(page->mode(), LoginPage::Mode::newAccount);
  ASSERT_TRUE(settle());
  // The answer to the log-in attempt is shown even though the page is now in the new account mode.
  EXPECT_FALSE(errorBox().isEmpty());
}

TEST_F(LoginPageTest, ForgotPasswordNeedsAnEmailAndConfirmsInGreen) {
  AppLocale::setHindi(false);
  type("identifierField", "9876543210");
  QTest::mouseClick(find<QAbstractButton>("forgotButton"), Qt::LeftButton);
  EXPECT_FALSE(page->isBusy());
  EXPECT_EQ(errorBox(), "Type your email above first, then tap this.");
  EXPECT_EQ(AppSnackBar::current(page.get()), nullptr);

  addAccount("ravi@school.in", "secret1", "teacher");
  // The spaces around the address have to be gone in the snack bar text checked below.
  type("identifierField", "  ravi@school.in ");
  QTest::mouseClick(find<QAbstractButton>("forgotButton"), Qt::LeftButton);
  EXPECT_TRUE(page->isBusy());
  EXPECT_EQ(errorBox(), "Type your email above first, then tap this.");  // stays while sending
  ASSERT_TRUE(settle());
  EXPECT_EQ(errorBox(), QString());
  AppSnackBar* bar = AppSnackBar::current(page.get());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->text(), "Reset link sent to ravi@school.in — check inbox and spam.");
  EXPECT_EQ(bar->background(), QColor(0xFF2E7D32));

  // Staff logins end in ".local" and have no inbox: the session's answer shows, no snack bar.
  delete bar;
  type("identifierField", "admin@lumora.local");
  page->forgotPassword();
  ASSERT_TRUE(settle());
  EXPECT_TRUE(errorBox().startsWith("This login has no email inbox."));
  // The earlier bar was deleted above, so null means that this attempt put up no new one.
  EXPECT_EQ(AppSnackBar::current(page.get()), nullptr);
}

TEST_F(LoginPageTest, APageGoneBeforeTheAnswerIsLeftAlone) {
  type("identifierField", "admin@lumora.local");
  type("passwordField", firstAdminPassword());
  pressMain();
  // The page is destroyed without waiting for the answer. The session belongs to the container, so
  // the sign-in still has to complete, and its end must not touch the page.
  page.reset();
  ASSERT_TRUE(spinUntil([this] { return session().state().phase == AuthPhase::authenticated; }, 15000));
}

TEST_F(LoginPageTest, PasswordEyeShowsAndHidesTheText) {
  QLineEdit* password = edit("passwordField");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  auto* eye = page->findChild<QAbstractButton*>("passwordEye");
  ASSERT_NE(eye, nullptr);
  // It sits inside the field's right end, centred on its height.
  const QRect inField = eye->geometry();
  // geometry() is relative to the parent widget, so comparing it with the field's own size works
  // because the eye lies inside the field.
  EXPECT_GE(inField.left(), password->width() / 2);
  EXPECT_LE(inField.right(), password->width());
  EXPECT_NEAR(inField.center().y(), password->height() / 2, 2);
  eye->click();
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  eye->click();
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

// Pictures of the page for a person to look at: both languages, both modes, a laptop and a board.
TEST_F(LoginPageTest, Screenshots) {
  // board turns on the smart board display mode in addition to the larger window size.
  struct Shot {
    const char* name;
    bool hindi;
    LoginPage::Mode mode;
    QSize size;
    bool board;
  };
  const Shot shots[] = {
      {"login_hi", true, LoginPage::Mode::logIn, {1280, 720}, false},
      {"login_en", false, LoginPage::Mode::logIn, {1280, 720}, false},
      {"login_new_account_hi", true, LoginPage::Mode::newAccount, {1280, 720}, false},
      {"login_new_account_en", false, LoginPage::Mode::newAccount, {1280, 720}, false},
      {"login_smart_board_hi", true, LoginPage::Mode::logIn, {1920, 1080}, true},
      {"login_smart_board_en", false, LoginPage::Mode::logIn, {1920, 1080}, true},
      {"login_new_account_smart_board_hi", true, LoginPage::Mode::newAccount, {1920, 1080}, true},
  };
  // The loop switches the smart board mode on but not off again, so the board pictures have to
  // stay at the end of the table.
  for (const Shot& s : shots) {
    AppLocale::setHindi(s.hindi);
    if (s.board) await(UiScale::setMode(UiDisplayMode::smartBoard));
    page->selectMode(s.mode);
    page->resize(s.size);
    // Resizing and switching mode start eased changes; the picture is taken after they have come
    // to rest.
    lumora::test::waitForEasing();
    EXPECT_FALSE(lumora::test::savePicture(*page, QString::fromLatin1(s.name)).isEmpty());
  }
  // The display mode belongs to the whole program, so it is put back for the pictures and tests
  // that follow.
  await(UiScale::setMode(UiDisplayMode::standard));
  // With an error and field messages shown.
  AppLocale::setHindi(false);
  page->selectMode(LoginPage::Mode::logIn);
  page->resize(1280, 720);
  // Nothing was typed in this test, so this call asks for an email in the error box and the press
  // below adds the messages under the empty fields.
  page->forgotPassword();
  pressMain();
  lumora::test::drainEvents();
  EXPECT_FALSE(lumora::test::savePicture(*page, "login_messages_en").isEmpty());
}
