/*
 * Drives the add-teacher form the way a principal would and checks what reaches the embedded
 * cloud. Each test signs in, shows a page in a window, fills its fields and submits; the outcome
 * is then read both from the page (error line or result view) and from the accounts and profiles
 * on the server. Bad input must stop before any call, a success must show the password until the
 * form is reset, and a refusal must leave the typed text in place. The last test takes pictures of
 * both views.
 */
#include "features/admin/presentation/add_teacher_page.h"

#include "shared/widgets/app_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/text_field.h"

#include "cloud/embedded/embedded_identity.h"
#include "cloud/firestore.h"
#include "cloud/functions.h"

#include "console_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

using namespace admin_test;

namespace {

class AddTeacherPageTest : public ConsoleFixture {
 protected:
  void fillIn(AddTeacherPage& page, const QString& name, const QString& email, const QString& subject = {}) {
    page.nameField()->setText(name);
    page.emailField()->setText(email);
    page.subjectField()->setText(subject);
  }
  // A failed ASSERT here leaves only this helper and not the test that called it, so callers check
  // showsResult() or the error text themselves. The events drained at the end let the page show
  // the outcome once it is no longer busy.
  void submitAndWait(AddTeacherPage& page) {
    page.submit();
    ASSERT_TRUE(spinUntil([&] { return !page.isBusy(); }, 10000));
    drainEvents();
  }
};

}  // namespace

TEST_F(AddTeacherPageTest, InputIsCheckedBeforeAnythingIsSent) {
  signInAs("principal");
  auto* page = new AddTeacherPage(*container);
  auto frame = showInWindow(page, 1100, 800);
  struct Case {
    const char* name;
    const char* email;
    const char* hindi;
    const char* english;
  };
  // A name of blanks only, an address whose domain has no dot, and one without an @. Each row has
  // one fault, so the message can only come from that field.
  const Case cases[] = {
      {"   ", "t@s.in", "टीचर का नाम लिखें", "Enter the teacher's name"},
      {"Nina", "a@b", "सही ईमेल लिखें", "Enter a valid email"},
      {"Nina", "nina.school.in", "सही ईमेल लिखें", "Enter a valid email"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    for (bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      fillIn(*page, QString::fromUtf8(c.name), QString::fromUtf8(c.email));
      page->submit();
      // No events are handled between submit() and this line, so the refusal must be decided
      // within submit() itself.
      EXPECT_FALSE(page->isBusy());
      EXPECT_EQ(page->errorText(), QString::fromUtf8(hindi ? c.hindi : c.english));
    }
  }
  // The first row has a well-formed address, so an account under it would mean that only the name
  // had been wrongly let through. The query below covers all the rows.
  EXPECT_FALSE(cloudApp->identityAdmin()->findByEmail("t@s.in"));
  EXPECT_TRUE(await(cloudApp->serverFirestore().collection("users").whereEqualTo("role", "teacher").get()).empty());
}

TEST_F(AddTeacherPageTest, CreatesTheTeacherShowsThePasswordOnceAndCopiesTheLoginText) {
  signInAs("principal");
  auto* page = new AddTeacherPage(*container);
  auto frame = showInWindow(page, 1100, 800);
  fillIn(*page, "  Nina Rao ", " t@s.in ", "   ");
  submitAndWait(*page);
  ASSERT_TRUE(page->showsResult()) << page->errorText().toStdString();
  const auto account = cloudApp->identityAdmin()->findByEmail("t@s.in");
  ASSERT_TRUE(account);
  const cloud::Map profile = await(cloudApp->serverFirestore().doc("users/" + account->uid).get()).data();
  EXPECT_EQ(profile.value("name").toString(), "Nina Rao");
  EXPECT_EQ(profile.value("role").toString(), "teacher");
  EXPECT_EQ(profile.value("schoolId").toString(), "school_001");
  EXPECT_FALSE(profile.contains("subject"));
  // The password may not be stored in the profile; the page gets it from the answer to the call.
  EXPECT_FALSE(profile.contains("temporaryPassword"));

  const QString login = page->loginText();
  ASSERT_TRUE(login.startsWith("लॉगिन ईमेल: t@s.in\nअस्थायी पासवर्ड: ")) << login.toStdString();
  // Takes the second line and then everything after its first ": ", so a password that itself
  // contained ": " would still come out whole.
  const QString password = login.section('\n', 1, 1).section(": ", 1);
  EXPECT_FALSE(password.isEmpty());
  EXPECT_TRUE(page->shownTexts().contains(password));
  EXPECT_TRUE(login.endsWith("\n(पहली बार लॉगिन करते ही नया पासवर्ड सेट करने को कहा जाएगा।)"));
  click(find<QWidget>(page, "copyLoginButton")->findChild<ActionButton*>());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), login);
  ASSERT_TRUE(AppSnackBar::current(page));
  EXPECT_EQ(AppSnackBar::current(page)->text(), "क्लिपबोर्ड में कॉपी हो गया");

  page->addAnother();
  drainEvents();
  EXPECT_FALSE(page->showsResult());
  EXPECT_EQ(page->nameField()->text(), "");
  EXPECT_EQ(page->emailField()->text(), "");
  EXPECT_EQ(page->subjectField()->text(), "");
  EXPECT_EQ(page->errorText(), "");
  // Going back to the form must drop the password from the page, not just hide the result view.
  EXPECT_FALSE(page->shownTexts().contains(password));
}

TEST_F(AddTeacherPageTest, AnswersWithoutAPasswordAndRefusalsKeepTheForm) {
  signInAs("superAdmin");
  auto* page = new AddTeacherPage(*container);
  auto frame = showInWindow(page, 1100, 800);
  AppLocale::setHindi(false);
  // The server refuses a super administrator: its own words are shown.
  fillIn(*page, "Nina", "nina@s.in");
  submitAndWait(*page);
  EXPECT_FALSE(page->showsResult());
  EXPECT_TRUE(page->errorText().contains("Not authorized to create teacher accounts"))
      << page->errorText().toStdString();
  EXPECT_EQ(page->nameField()->text(), "Nina");

  // An empty answer, then one with an email but no password. Registering under the same name puts
  // this answer in place of the real function, and the form is submitted again without refilling
  // because the refusal kept its text.
  for (const cloud::Map& answer : {cloud::Map{}, cloud::Map{{"email", "nina@s.in"}}}) {
    cloudApp->functions().registerHandler(
        "createTeacherAccount",
        [answer](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
          co_return answer;
        });
    submitAndWait(*page);
    EXPECT_FALSE(page->showsResult());
    EXPECT_EQ(page->errorText(), "Could not create the account. Check internet and retry.");
  }
}

// Pictures of the form and of its answer for a person to look at: both languages, a laptop and a board.
TEST_F(AddTeacherPageTest, Pictures) {
  signInAs("principal");
  for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
    for (const bool hindi : {true, false}) {
      AppLocale::setHindi(hindi);
      auto* page = new AddTeacherPage(*container);
      auto frame = showInWindow(page, size.width(), size.height());
      const QString suffix =
          QStringLiteral("%1%2").arg(hindi ? "hi" : "en", size.width() > 1400 ? "_smart_board" : "");
      // Submitting the empty form first puts the error line into the picture.
      page->submit();
      drainEvents(10);
      EXPECT_FALSE(savePicture(*frame, QStringLiteral("add_teacher_form_") + suffix).isEmpty());
      fillIn(*page, "Nina Rao", QStringLiteral("t%1%2@s.in").arg(size.width()).arg(hindi ? "h" : "e"));
      submitAndWait(*page);
      drainEvents(10);
      EXPECT_FALSE(savePicture(*frame, QStringLiteral("add_teacher_result_") + suffix).isEmpty());
    }
  }
  AppLocale::setHindi(true);
}
