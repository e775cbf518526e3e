/*
 * Checks the detail page of one school: who may open it, how its rows follow the document, and how
 * a super administrator repairs the principal's login. Tests store a school and sign somebody in
 * before openDetail builds the page. The repair runs from the button through a confirmation to a
 * server function, which is either the embedded server's own or a canned one set by answerRepair.
 * Its outcome appears as a result dialog or as a red snack bar.
 */
#include "core/logging/app_logger.h"
#include "shared/widgets/common_secondary_button.h"

#include "cloud/cloud_exception.h"
#include "cloud/functions.h"

#include "schools_fixture.h"
#include "support/log_capture.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace schools_test;

namespace {

class SchoolDetailPageTest : public SchoolsFixture {
 protected:
  // Expects the school and the signed-in user to be in place already. The wait ends on a message
  // as well as on details, so it serves refused users too, and the caller decides which of the two
  // is right.
  SchoolDetailPage* openDetail(const QString& id) {
    openSchoolPages("/schools/" + id);
    SchoolDetailPage* page = top<SchoolDetailPage>();
    EXPECT_TRUE(page);
    if (page)
      EXPECT_TRUE(spinUntil([page] { return !page->messageText().isEmpty() || page->showsDetails(); }));
    return page;
  }
  // Replaces the server's repair function with one that returns a fixed answer; a later call
  // replaces the earlier one. The answer is copied into the handler, because the call comes long
  // after this helper has returned.
  void answerRepair(cloud::Map answer) {
    cloudApp->functions().registerHandler(
        "repairPrincipalAccount",
        [this, answer](const cloud::CallContext&, const cloud::Value& data) -> QCoro::Task<cloud::Map> {
          repairs << data.toMap().value("schoolId").toString();
          co_return answer;
        });
  }
  // Presses the repair button and answers the confirmation with `answer` (none: dismissed).
  void repairWith(SchoolDetailPage* page, std::optional<int> answer) {
    // A failed ASSERT here leaves only this helper, not the test that called it.
    ASSERT_TRUE(page->repairButton());
    page->repairButton()->click();
    drainEvents();
    AppDialog* question = dialog("repairQuestion");
    ASSERT_TRUE(question);
    // Button 0 cancels and button 1 confirms. reject() stands for closing the question without
    // pressing either.
    if (answer) {
      question->button(*answer)->click();
    } else {
      question->reject();
    }
    drainEvents();
  }
  // School ids sent to the canned handler, one for each call. Calls answered by the embedded
  // server's own function are not recorded here.
  QStringList repairs;
};

}  // namespace

TEST_F(SchoolDetailPageTest, OnlyUsersWithinTheSchoolsReachSeeIt) {
  putSchool(sampleSchool("s1", "Alpha School", "n1"));
  struct Case {
    const char* role;
    QString school;
    std::optional<QString> ngo;
    bool sees;
  };
  // The school belongs to "n1" and has the id "s1". A principal is judged by school, so "s2" is
  // refused, and an NGO administrator by NGO, so "n2" is refused while "n1" gets in from another
  // office.
  const Case cases[] = {
      {"principal", "s2", std::nullopt, false}, {"principal", "s1", std::nullopt, true},
      {"ngoAdmin", "office", "n2", false},      {"ngoAdmin", "office2", "n1", true},
      {"superAdmin", "hq", std::nullopt, true},
  };
  for (const Case& c : cases) {
    signInMember(c.role, c.school, c.ngo);
    SchoolDetailPage* page = openDetail("s1");
    ASSERT_TRUE(page) << c.role;
    EXPECT_EQ(page->showsDetails(), c.sees) << c.role << " of " << c.school.toStdString();
    EXPECT_EQ(page->messageText(), c.sees ? "" : "Permission denied") << c.role;
    if (c.sees) {
      EXPECT_EQ(page->sectionTitles(), (QStringList{"Location", "Principal", "Contact"})) << c.role;
      // Seeing the school is not enough for a repair: the button is there for the super
      // administrator alone.
      EXPECT_EQ(page->repairButton() != nullptr, QString(c.role) == "superAdmin") << c.role;
    }
    // Window and router go before the sign-out, so the old page isn't there to react to it and the
    // next case opens its own.
    window.reset();
    router.reset();
    await(read(authSessionProvider).signOut());
  }
}

TEST_F(SchoolDetailPageTest, RowsShowADashForWhatIsMissingAndTheAuditOnlyWithACreator) {
  School bare = sampleSchool("s1", "Alpha School");
  putSchool(bare);
  signInMember("superAdmin", "hq");
  SchoolDetailPage* page = openDetail("s1");
  ASSERT_TRUE(page);
  // A missing optional value still has its row, filled with a dash, so the layout doesn't change
  // with the data.
  EXPECT_EQ(page->rowValue("Principal", "Login ID"), std::optional<QString>("—"));
  EXPECT_EQ(page->rowValue("Contact", "School Phone"), std::optional<QString>("—"));
  EXPECT_EQ(page->rowValue("Contact", "Website"), std::optional<QString>("—"));
  // The row labelled "School ID" shows the school's code, not the document id "s1".
  EXPECT_EQ(page->rowValue("Contact", "School ID"), std::optional<QString>("SCHS1"));
  EXPECT_EQ(page->rowValue("Location", "Village/City"), std::optional<QString>("Rampur"));
  EXPECT_FALSE(page->sectionTitles().contains("Audit"));

  // The page follows the document.
  School full = bare;
  full.principalLoginId = "PRN-1";
  full.schoolPhone = "0562-222222";
  full.createdByName = "Root Admin";
  putSchool(full);
  // The section depends on the creator's name, which only the second version of the document has.
  // The page is not reopened; the change has to arrive by itself.
  ASSERT_TRUE(spinUntil([page] { return page->sectionTitles().contains("Audit"); }));
  EXPECT_EQ(page->rowValue("Principal", "Login ID"), std::optional<QString>("PRN-1"));
  EXPECT_EQ(page->rowValue("Audit", "Created By"), std::optional<QString>("Root Admin"));
  EXPECT_EQ(page->rowValue("Audit", "Updated By"), std::optional<QString>("—"));
  // Unlike "Updated By", a missing creation time leaves out the row altogether, hence nullopt and
  // not a dash.
  EXPECT_EQ(page->rowValue("Audit", "Created At"), std::nullopt);
  // Merging adds the one field and leaves the rest of the document alone. The time is built as
  // local time and turned from milliseconds into microseconds, so the row must show the same local
  // 05:06:07 in whatever time zone the test runs.
  await(cloudApp->serverFirestore()
            .doc("schools/s1")
            .set(cloud::Map{{"createdAt",
                             cloud::Value(cloud::Timestamp::fromMicros(
                                 QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)).toMSecsSinceEpoch() * 1000))}},
                 cloud::SetOptions::merged()));
  ASSERT_TRUE(spinUntil([page] { return page->rowValue("Audit", "Created At").has_value(); }));
  EXPECT_EQ(page->rowValue("Audit", "Created At"), std::optional<QString>("2026-03-04 05:06:07"));

  AppLocale::setHindi(true);
  // The open page has to give its titles in the new language without being loaded again.
  EXPECT_EQ(page->sectionTitles(), (QStringList{"स्थान", "प्रधानाचार्य", "संपर्क", "ऑडिट"}));

  // A school removed from the database is not found.
  await(cloudApp->serverFirestore().doc("schools/s1").remove());
  ASSERT_TRUE(spinUntil([page] { return !page->messageText().isEmpty(); }));
  EXPECT_EQ(page->messageText(), "स्कूल नहीं मिला");
}

TEST_F(SchoolDetailPageTest, TheRepairShowsTheNewLoginOnceAndNeverWritesThePassword) {
  School s = sampleSchool("s1", "Alpha School");
  putSchool(s);
  signInMember("superAdmin", "hq");
  SchoolDetailPage* page = openDetail("s1");
  ASSERT_TRUE(page);
  // Capturing starts before the first repair, so that a password logged at any point of the flow
  // would be found.
  LogCapture logs(AppLogger::instance());

  // Dismissed or cancelled: the server is not asked.
  repairWith(page, std::nullopt);
  repairWith(page, 0);
  // No canned handler is registered in this test, so the absence of an account is the proof that
  // neither answer reached the server.
  EXPECT_FALSE(cloudApp->identityAdmin()->findByEmail(s.principalEmail));

  // The embedded server makes the login.
  repairWith(page, 1);
  ASSERT_TRUE(spinUntil([] { return dialog("repairResult") != nullptr; }));
  AppDialog* result = dialog("repairResult");
  EXPECT_EQ(result->titleText()->text(), "Login created ✅");
  const QString text = dialogText(result, "repairResultMessage");
  EXPECT_TRUE(text.startsWith("Principal Login (Email): " + s.principalEmail + "\nTemp Password: "))
      << text.toStdString();
  EXPECT_TRUE(text.endsWith(
      "Send these credentials to the Principal.\nThe password must be changed after first login."));
  // Cuts out what lies between the label and the end of its line. The length check below matters
  // for the searches too: an empty string would be found in any text.
  const QString password = text.section("Temp Password: ", 1).section('\n', 0, 0);
  EXPECT_GE(password.size(), 12);
  EXPECT_TRUE(cloudApp->identityAdmin()->findByEmail(s.principalEmail));
  EXPECT_FALSE(logs.contains(password));
  EXPECT_FALSE(page->isRepairing());
  result->button(0)->click();
  drainEvents();
  // The password may be shown in the dialog only, so the stored documents are searched for it, and
  // after them the settings.
  for (const char* collection : {"audit_logs", "users", "schools"}) {
    const cloud::QuerySnapshot snap = await(cloudApp->serverFirestore().collection(collection).get());
    for (const auto& doc : snap.docs()) {
      for (const auto& [key, value] : doc.data()) EXPECT_NE(value.toString(), password) << collection;
    }
  }
  for (const QString& key : settings().keys())
    EXPECT_FALSE(settings().get(key).toString().contains(password));

  // Asked again, the login exists.
  repairWith(page, 1);
  // The account made above is now found, so the answer carries no password and the text points to
  // the login screen instead.
  ASSERT_TRUE(spinUntil([] { return dialog("repairResult") != nullptr; }));
  EXPECT_EQ(dialog("repairResult")->titleText()->text(), "Login already exists");
  EXPECT_EQ(dialogText(dialog("repairResult"), "repairResultMessage"),
            "Principal Login (Email): " + s.principalEmail +
                "\n\nAn account with this email already exists — the password is unchanged.\n"
                "If forgotten, use 'Forgot Password' on the login screen.");
}

TEST_F(SchoolDetailPageTest, AnswersAreReadStrictlyAndFailuresShowInRed) {
  putSchool(sampleSchool("s1", "Alpha School"));
  signInMember("superAdmin", "hq");
  SchoolDetailPage* page = openDetail("s1");
  ASSERT_TRUE(page);
  struct Case {
    const char* what;
    cloud::Map answer;
    QString title;  // empty: the repair fails
  };
  // Only a real boolean true counts as created: a missing flag and the text "true" both read as an
  // existing login. An e-mail or password of the wrong type makes the whole repair fail, while a
  // missing password does not.
  const Case cases[] = {
      {"no created flag", {{"principalEmail", "a@b.in"}}, "Login already exists"},
      {"created without a password", {{"created", true}, {"principalEmail", "a@b.in"}}, "Login created ✅"},
      {"created as a text is no yes", {{"created", "true"}}, "Login already exists"},
      {"an e-mail that is no text", {{"created", true}, {"principalEmail", 5}}, ""},
      {"a password that is no text", {{"created", true}, {"temporaryPassword", true}}, ""},
  };
  for (const Case& c : cases) {
    answerRepair(c.answer);
    repairWith(page, 1);
    // Success and failure both end the repair, so this waits for the end and looks only then for a
    // dialog or a snack bar.
    ASSERT_TRUE(spinUntil([&] { return !page->isRepairing(); })) << c.what;
    drainEvents();
    if (c.title.isEmpty()) {
      EXPECT_FALSE(dialog("repairResult")) << c.what;
      EXPECT_TRUE(snack(page).startsWith("Repair failed: ")) << c.what << snack(page).toStdString();
      EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::danger));
    } else {
      ASSERT_TRUE(dialog("repairResult")) << c.what;
      EXPECT_EQ(dialog("repairResult")->titleText()->text(), c.title) << c.what;
      // An open result dialog would otherwise be taken for the result of the next case.
      closeDialogs();
    }
  }
  // Five cases, five calls: each confirmed repair asked the server exactly once, also when its
  // answer could not be used.
  EXPECT_EQ(repairs.size(), 5);

  cloudApp->functions().registerHandler(
      "repairPrincipalAccount",
      [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine, so
        // the exception travels through the task to the caller.
        throw cloud::CloudException("internal", "no principal", 500);
        co_return cloud::Map{};
      });
  repairWith(page, 1);
  ASSERT_TRUE(spinUntil([&] { return snack(page).startsWith("Repair failed"); }));
  // The page puts "Repair failed: " before the error's own text, which names the function and the
  // server's message. The code "internal" and the number 500 don't appear.
  EXPECT_EQ(snack(page), "Repair failed: repairPrincipalAccount failed: no principal");
}

TEST_F(SchoolDetailPageTest, TheEditActionOpensTheEditPageOnTop) {
  putSchool(sampleSchool("s1", "Alpha School"));
  signInMember("superAdmin", "hq");
  SchoolDetailPage* page = openDetail("s1");
  ASSERT_TRUE(page);
  auto* edit = page->findChild<QAbstractButton*>("editSchoolAction");
  ASSERT_TRUE(edit);
  edit->click();
  drainEvents();
  EXPECT_EQ(location(), "/schools/s1/edit");
  ASSERT_TRUE(top<EditSchoolPage>());
  // The edit page lies on top of the detail page, so one pop must lead back to the school and not
  // to the list.
  router->pop();
  drainEvents();
  EXPECT_EQ(location(), "/schools/s1");
}
