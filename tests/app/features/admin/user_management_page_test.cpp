/*
 * Drives the user management page against an embedded cloud: which accounts an administrator sees,
 * which actions each tile offers, and what approving, disabling, deleting, password resets and the
 * clean-up do to the stored data. A test signs in an administrator, seeds people, then shows the
 * page and waits until the expected number of tiles has arrived. Actions go through trigger() and,
 * where one opens, the dialog's named widgets; results are read from the snack bar and also from
 * the server's documents. Texts are compared exactly, so a test that expects English switches the
 * language before showing the page.
 */
#include "features/admin/presentation/user_management_page.h"

#include "core/admin/services/user_management_service.h"
#include "core/functions/cloud_functions_service.h"
#include "features/admin/presentation/users_stream_provider.h"
#include "kit/box_store.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/notice.h"

#include "cloud/embedded/embedded_identity.h"
#include "cloud/firestore.h"
#include "cloud/functions.h"

#include "console_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace admin_test;

namespace {

// Adds to the console fixture an account builder with typed role and status, and lookups for the
// page's dialog, snack bar and tiles.
class UserManagementPageTest : public ConsoleFixture {
 protected:
  // An account with its login; the document names no school when `school` is none.
  QString addPerson(const QString& name, UserRole role, UserAccountStatus status,
                    std::optional<QString> school = QString("school_001"),
                    std::optional<QString> ngo = std::nullopt) {
    // The address comes from the name alone, so two people in one test need different names.
    const QString email = name.toLower() + "@school.in";
    const QString uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
    cloud::Map doc{{"name", name},
                   {"email", email},
                   {"role", UserRoleX::name(role)},
                   {"status", UserAccountStatusX::name(status)}};
    if (school) doc.insert("schoolId", *school);
    if (ngo) doc.insert("ngoId", *ngo);
    // Seeded as the account stood before the test: a sign-up's profile, or one an administrator's
    // handler settled, with the claims it stands for.
    await(cloudApp->serverFirestore().doc("users/" + uid).set(doc));
    // A pending account keeps no claims, which leaves it to the approval under test to grant them.
    if (status != UserAccountStatus::pending) cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(doc));
    return uid;
  }
  // Signs in an administrator of `role` named "Ravi Kumar" (school "school_001").
  QString signInAdmin(UserRole role, std::optional<QString> ngo = std::nullopt) {
    const QString uid = addAccount("ravi@school.in", "secret1", UserRoleX::name(role));
    // The document gets its NGO first and the claims are then made from the document as read back,
    // so the two agree. This comes before the sign-in, so that the session starts with the full
    // claims.
    if (ngo) {
      await(cloudApp->serverFirestore().doc("users/" + uid).update({{"ngoId", *ngo}}));
      cloudApp->identityAdmin()->setCustomClaims(
          uid, claimsForProfile(await(cloudApp->serverFirestore().doc("users/" + uid).get()).data()));
    }
    // The sign-in answers with an error text, or nothing when it succeeded.
    EXPECT_EQ(await(read(authSessionProvider).signIn("ravi@school.in", "secret1")), std::nullopt);
    return uid;
  }
  // A second call puts a new window in `window`, so a page from an earlier call should not be used
  // after it.
  UserManagementPage* show(UserManagementPage::Options options = {}, int width = 1100) {
    auto* page = new UserManagementPage(*container, options);
    window = showInWindow(page, width, 900);
    drainEvents();
    return page;
  }
  // Returns false when time runs out instead of failing the test, so callers wrap it in an ASSERT.
  static bool waitFor(const std::function<bool()>& condition) { return spinUntil(condition, 10000); }
  // Waits for exactly this many tiles. The list arrives over a stream, and acting before it is
  // complete could miss a tile.
  static bool shows(UserManagementPage* page, int tiles) {
    return waitFor([&] { return page->shownUids().size() == tiles; });
  }
  // Reads the document from the server side and not from the page, so it shows what was stored
  // whatever the list displays.
  QString status(const QString& uid) {
    return await(cloudApp->serverFirestore().doc("users/" + uid).get()).data().value("status").toString();
  }
  // Empty when no bar is up, which lets it be polled inside waitFor.
  static QString snack(QWidget* page) {
    const AppSnackBar* bar = AppSnackBar::current(page);
    return bar ? bar->text() : QString();
  }
  static QStringList comboTexts(QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
  }
  template <class T>
  static T* inDialog(UserManagementPage* page, const char* name) {
    // Null without an open dialog or without a child of that name and type. The widget goes away
    // with its dialog, so it is looked up again for each new one.
    AppDialog* dialog = page->openDialog();
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
};

}  // namespace

TEST_F(UserManagementPageTest, TheButtonsOfATileFollowItsStatus) {
  signInAdmin(UserRole::superAdmin);
  const QString pending = addPerson("Kavya", UserRole::teacher, UserAccountStatus::pending);
  const QString approved = addPerson("Dev", UserRole::teacher, UserAccountStatus::approved);
  const QString rejected = addPerson("Mira", UserRole::teacher, UserAccountStatus::rejected);
  AppLocale::setHindi(false);
  UserManagementPage* page = show();
  ASSERT_TRUE(shows(page, 5));  // with the first administrator
  const QStringList always{"Assign Role", "Delete for ever", "Reset Password", "Delete"};
  // "Approve" and "Reject" depend on the status: a pending account gets both, a rejected one only
  // "Approve", an approved one "Disable" in their place. The other four stay the same.
  EXPECT_EQ(page->buttonsOf(pending), QStringList({"Approve", "Reject"}) + always);
  EXPECT_EQ(page->buttonsOf(approved), QStringList{"Disable"} + always);
  EXPECT_EQ(page->buttonsOf(rejected), QStringList{"Approve"} + always);
  EXPECT_EQ(page->chipText(UserListFilter::all), "All (5)");
  // The one blocked account is the rejected one, so the filter covers rejected as well as disabled
  // accounts.
  EXPECT_EQ(page->chipText(UserListFilter::blocked), "Blocked (1)");

  // Disabling needs no confirmation and moves the account into the blocked count.
  ASSERT_TRUE(page->trigger(approved, UserAction::disable));
  // The chip is counted from the stream, so once it reads 2 the change has been to the server and
  // back.
  ASSERT_TRUE(waitFor([&] { return page->chipText(UserListFilter::blocked) == "Blocked (2)"; }));
  EXPECT_EQ(status(approved), "disabled");
  EXPECT_EQ(page->openDialog(), nullptr);
  page->setFilter(UserListFilter::blocked);
  EXPECT_EQ(page->shownUids().size(), 2);
}

// The list holds three people of the principal's school: the principal, a super administrator
// placed there, and the pending teacher. The teachers of "s2" and of no school stay out.
TEST_F(UserManagementPageTest, APrincipalSeesTheirSchoolAndActsOnlyBelowThemselves) {
  const QString self = signInAdmin(UserRole::principal);
  const QString root = addPerson("Root", UserRole::superAdmin, UserAccountStatus::pending);
  const QString teacher = addPerson("Kavya", UserRole::teacher, UserAccountStatus::pending);
  addPerson("Far", UserRole::teacher, UserAccountStatus::pending, QString("s2"));
  addPerson("Loose", UserRole::teacher, UserAccountStatus::pending, std::nullopt);
  UserManagementPage* page = show();
  ASSERT_TRUE(shows(page, 3));
  EXPECT_EQ(page->buttonsOf(self), QStringList{});
  EXPECT_EQ(page->buttonsOf(root), QStringList{});
  // An account that may not be touched still has its tile and status; only its buttons are
  // missing.
  EXPECT_EQ(page->tileOf(root)->findChild<QWidget*>("userStatus") != nullptr, true);

  ASSERT_TRUE(page->trigger(teacher, UserAction::approve));
  auto* role = inDialog<QComboBox>(page, "approveRole");
  ASSERT_TRUE(role);
  // Only roles below a principal are on offer, so neither principal nor NGO administrator appears.
  EXPECT_EQ(comboTexts(role), (QStringList{"Teacher / शिक्षक", "Teacher Admin / शिक्षक एडमिन",
                                           "Parent / अभिभावक", "Student / छात्र"}));
  EXPECT_EQ(role->currentIndex(), 0);
  auto* school = inDialog<QLineEdit>(page, "approveSchool");
  ASSERT_TRUE(school);
  // Visibility is asked relative to the dialog, so the answer concerns the field itself, whatever
  // the state of the windows around it.
  EXPECT_FALSE(school->isVisibleTo(page->openDialog()));
  role->setCurrentIndex(1);  // teacher administrator: a real school is needed
  EXPECT_TRUE(school->isVisibleTo(page->openDialog()));
  // The field starts with the applicant's own school.
  EXPECT_EQ(school->text(), "school_001");

  struct Case {
    const char* school;
    const char* error;
  };
  // Two kinds of refusal: "s2" is a school this principal has no rights over, while an empty id
  // and "lumora_open" do not count as a real school at all.
  const Case cases[] = {
      {"s2", "Not authorized for school s2"},
      {"", "approveUser: principal/teacherAdmin के लिए असली schoolId दें"},
      {"lumora_open", "approveUser: principal/teacherAdmin के लिए असली schoolId दें"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.school);
    school->setText(QString::fromUtf8(c.school));
    // The dialog stays open after a refusal, so the same fields serve all the cases.
    inDialog<QPushButton>(page, "approveConfirm")->click();
    auto* error = inDialog<Notice>(page, "approveError");
    ASSERT_TRUE(error);
    ASSERT_TRUE(waitFor([&] { return error->hasMessage(); }));
    EXPECT_EQ(error->text(), QString::fromUtf8(c.error));
    // A refused approval must leave the document as it was.
    EXPECT_EQ(status(teacher), "pending");
    // Cleared so that the wait in the next case cannot be satisfied by this case's message.
    error->setMessage(std::nullopt);
  }
  // The spaces around the id are trimmed; otherwise it would name another school and be refused
  // like "s2".
  school->setText(" school_001 ");
  inDialog<QPushButton>(page, "approveConfirm")->click();
  ASSERT_TRUE(waitFor([&] { return page->openDialog() == nullptr; }));
  EXPECT_EQ(snack(page), "मंज़ूर ✓");
  EXPECT_EQ(status(teacher), "approved");
}

TEST_F(UserManagementPageTest, ASuperAdministratorApprovesAnNgoAdministratorWithTheTypedNgo) {
  signInAdmin(UserRole::superAdmin);
  const QString teacher = addPerson("Kavya", UserRole::teacher, UserAccountStatus::pending);
  const QString applicant =
      addPerson("Nalini", UserRole::ngoAdmin, UserAccountStatus::pending, std::nullopt, QString("ngo_7"));
  UserManagementPage* page = show();
  // The signed-in administrator, the first administrator and the two people added here.
  ASSERT_TRUE(shows(page, 4));

  ASSERT_TRUE(page->trigger(teacher, UserAction::approve));
  // The choice differs from the one a principal gets for the same kind of applicant: NGO and
  // principal administrators are offered, while parent and student are not.
  EXPECT_EQ(comboTexts(inDialog<QComboBox>(page, "approveRole")),
            (QStringList{"Teacher / शिक्षक", "NGO Admin / NGO एडमिन", "Principal Admin / प्रधानाचार्य एडमिन"}));
  inDialog<QPushButton>(page, "approveCancel")->click();
  ASSERT_TRUE(waitFor([&] { return page->openDialog() == nullptr; }));

  ASSERT_TRUE(page->trigger(applicant, UserAction::approve));
  auto* ngo = inDialog<QLineEdit>(page, "approveNgo");
  ASSERT_TRUE(ngo);
  EXPECT_TRUE(ngo->isVisibleTo(page->openDialog()));
  // Filled in from the `ngoId` of the applicant's document.
  EXPECT_EQ(ngo->text(), "ngo_7");
  // Only spaces, which count as no NGO after trimming.
  ngo->setText("  ");
  inDialog<QPushButton>(page, "approveConfirm")->click();
  // Nothing is expected to change, so there is no condition to wait for; pending events are run
  // and the dialog must still be there.
  drainEvents();
  EXPECT_NE(page->openDialog(), nullptr);
  EXPECT_EQ(status(applicant), "pending");
  ngo->setText(" ngo_9 ");
  inDialog<QPushButton>(page, "approveConfirm")->click();
  ASSERT_TRUE(waitFor([&] { return status(applicant) == "approved"; }));
  const cloud::Map stored = await(cloudApp->serverFirestore().doc("users/" + applicant).get()).data();
  // The typed value wins over the "ngo_7" of the application, and is stored without its spaces.
  EXPECT_EQ(stored.value("ngoId").toString(), "ngo_9");
  // An NGO administrator belongs to no school, and the approval must not add one.
  EXPECT_FALSE(stored.contains("schoolId"));
}

TEST_F(UserManagementPageTest, AnNgoAdministratorDoesNotSeeAnotherNgosUsers) {
  signInAdmin(UserRole::ngoAdmin, QString("n1"));
  const QString own =
      addPerson("Own", UserRole::principal, UserAccountStatus::pending, QString("s1"), QString("n1"));
  const QString other =
      addPerson("Other", UserRole::principal, UserAccountStatus::pending, QString("s2"), QString("n2"));
  UserManagementPage* page = show();
  // The user of the own NGO is awaited first: once that tile is there the list has loaded, and the
  // absence checked next means something.
  ASSERT_TRUE(waitFor([&] { return page->shownUids().contains(own); }));
  EXPECT_FALSE(page->shownUids().contains(other));
}

TEST_F(UserManagementPageTest, TheConsoleListOfPrincipalsShowsAndCountsOnlyPrincipals) {
  signInAdmin(UserRole::superAdmin);
  const QString principal = addPerson("Meena", UserRole::principal, UserAccountStatus::disabled);
  // Disabled as well, so counting blocked accounts without regard to role would give 2 instead of
  // 1.
  addPerson("Kavya", UserRole::teacher, UserAccountStatus::disabled);
  startRouter();
  // The router's view may hold several of these pages at once, so the page is picked by the role
  // it was opened for.
  auto pageFor = [this](UserRole role) -> UserManagementPage* {
    for (auto* p : router->view()->findChildren<UserManagementPage*>()) {
      if (p->options().role == role) return p;
    }
    return nullptr;
  };
  go("/admin/principal-admins/list");
  UserManagementPage* page = pageFor(UserRole::principal);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->options().inConsole);
  ASSERT_TRUE(shows(page, 1));
  EXPECT_EQ(page->shownUids(), QStringList{principal});
  EXPECT_EQ(page->chipText(UserListFilter::all), "सब (1)");
  EXPECT_EQ(page->chipText(UserListFilter::blocked), "बंद (1)");
  // No app bar in the console, so no clean-up.
  EXPECT_EQ(page->findChild<QWidget*>("cleanupButton"), nullptr);

  go("/admin/ngo/list/admins");
  page = pageFor(UserRole::ngoAdmin);
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->options().inConsole);
  // An empty list proves nothing while it is still loading; the empty text marks the point where
  // the page has settled.
  ASSERT_TRUE(waitFor([&] { return !page->emptyText().isEmpty(); }));
  EXPECT_EQ(page->chipText(UserListFilter::all), "सब (0)");
  // Connected, with other accounts listed: nobody of the role yet, and not a word of a lost connection.
  EXPECT_EQ(page->emptyText(), "अभी कोई NGO एडमिन खाता नहीं है।");
  AppLocale::setHindi(false);
  // The text is looked up after the language change has been handled, on the page already open and
  // without a new route.
  drainEvents();
  auto* shown = page->findChild<AppText*>("userListEmpty");
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text(), "No NGO Admin accounts yet.");
  // The language is set through a static call and outlives the page, so it is put back.
  AppLocale::setHindi(true);
}

TEST_F(UserManagementPageTest, AnEmptyListSaysWhyInFullAtEveryWidth) {
  signInAdmin(UserRole::superAdmin);
  // No principal yet: the list of principals is empty while the server answers.
  for (const int width : {480, 800, 1280}) {
    SCOPED_TRACE(width);
    // Each width gets a page of its own, because wrapping depends on the space the first layout
    // gives.
    UserManagementPage* page = show({.role = UserRole::principal, .inConsole = true}, width);
    ASSERT_TRUE(waitFor([&] { return !page->emptyText().isEmpty(); }));
    EXPECT_EQ(page->emptyText(), "अभी कोई प्रधानाचार्य एडमिन खाता नहीं है।");
    auto* text = page->findChild<AppText*>("userListEmpty");
    ASSERT_TRUE(text);
    // Lets the layout settle before heights are measured.
    drainEvents();
    // Every wrapped line has its room: the label is as high as its text needs at its width.
    EXPECT_GE(text->height(), text->heightForWidth(text->width()));
    // Height alone would also pass for a tall, very narrow column of text. At 480 the label must
    // be wider than 240.
    EXPECT_GT(text->width(), width / 2);
    // One picture for each width, named by it, so none overwrites another.
    EXPECT_FALSE(savePicture(*window, QStringLiteral("user_list_empty_principals_%1").arg(width)).isEmpty());
  }
}

TEST_F(UserManagementPageTest, TheProtectedDemoAccountOpensNoDialogAndCallsNothing) {
  // The address is set before start() so that the new container is built with it. setCurrent must
  // follow, since that container replaces the one in use until now.
  deployment.protectedDemoAccountEmail = "demo@school.in";
  container = start();
  kit::ProviderContainer::setCurrent(container.get());
  signInAdmin(UserRole::superAdmin);
  const QString demo = addPerson("Demo", UserRole::teacher, UserAccountStatus::approved);
  UserManagementPage* page = show();
  ASSERT_TRUE(shows(page, 3));
  for (UserAction action : {UserAction::remove, UserAction::deleteForever}) {
    // The action is still offered and accepted by the tile, so trigger returns true; the refusal
    // comes after it, before any dialog.
    ASSERT_TRUE(page->trigger(demo, action));
    drainEvents();
    EXPECT_EQ(page->openDialog(), nullptr);
    EXPECT_EQ(snack(page), "यह demo खाता सुरक्षित है (Play Store समीक्षा के लिए)।");
    EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::danger));
  }
  // The login is still there after both kinds of deletion were tried.
  EXPECT_TRUE(cloudApp->identityAdmin()->findByUid(demo).has_value());
}

TEST_F(UserManagementPageTest, DeletingAsksFirstAndSaysWhatHappened) {
  signInAdmin(UserRole::superAdmin);
  const QString kavya = addPerson("Kavya", UserRole::teacher, UserAccountStatus::approved);
  const QString dev = addPerson("Dev", UserRole::teacher, UserAccountStatus::approved);
  AppLocale::setHindi(false);
  UserManagementPage* page = show();
  ASSERT_TRUE(shows(page, 4));

  ASSERT_TRUE(page->trigger(kavya, UserAction::remove));
  ASSERT_TRUE(waitFor([&] { return page->openDialog() != nullptr; }));
  // The plain deletion and the one for ever have different texts, and both name the person with
  // the address so that the wrong account is noticed in time.
  EXPECT_EQ(page->openDialog()->bodyText()->text(),
            "Kavya (kavya@school.in) — login account and profile will be deleted permanently.");
  inDialog<QPushButton>(page, "deleteCancel")->click();
  drainEvents();
  // Cancelling must leave the login in place; the same account is then deleted for real.
  EXPECT_TRUE(cloudApp->identityAdmin()->findByUid(kavya).has_value());

  ASSERT_TRUE(page->trigger(kavya, UserAction::remove));
  ASSERT_TRUE(waitFor([&] { return page->openDialog() != nullptr; }));
  inDialog<QPushButton>(page, "deleteConfirm")->click();
  ASSERT_TRUE(waitFor([&] { return snack(page) == "Deleted ✓"; }));
  EXPECT_FALSE(cloudApp->identityAdmin()->findByUid(kavya).has_value());
  // From four to three: the tile goes by itself, through the stream, and the next action works on
  // the settled list.
  ASSERT_TRUE(shows(page, 3));

  ASSERT_TRUE(page->trigger(dev, UserAction::deleteForever));
  ASSERT_TRUE(waitFor([&] { return page->openDialog() != nullptr; }));
  EXPECT_EQ(page->openDialog()->bodyText()->text(),
            "Dev (dev@school.in) will be removed completely. This cannot be undone.");
  // The account goes away meanwhile: the server's refusal is shown.
  await(cloudApp->serverFirestore().doc("users/" + dev).remove());
  // Document and login are both removed while the dialog is open, so the confirmation reaches the
  // server with an id that no longer exists.
  cloudApp->identityAdmin()->deleteAccount(dev);
  inDialog<QPushButton>(page, "deleteForeverConfirm")->click();
  ASSERT_TRUE(waitFor([&] { return snack(page).startsWith("Could not delete: "); }));
  // The server's own words follow the fixed prefix, so the administrator learns the cause as well.
  EXPECT_TRUE(snack(page).contains("No such user")) << snack(page).toStdString();
}

TEST_F(UserManagementPageTest, FailedChangesShowTheErrorInRed) {
  signInAdmin(UserRole::principal);
  const QString teacher = addPerson("Kavya", UserRole::teacher, UserAccountStatus::pending);
  const QString student = addPerson("Sonu", UserRole::student, UserAccountStatus::approved);
  // Only the document's address changes; the login was made with another one. The page must take
  // it from here to know that no mail can arrive.
  await(cloudApp->serverFirestore().doc("users/" + student).update({{"email", "sonu@school_001.student.local"}}));
  AppLocale::setHindi(false);
  UserManagementPage* page = show();
  ASSERT_TRUE(shows(page, 3));

  struct Case {
    QString uid;
    UserAction action;
    QString fault;
  };
  // Each case has its own fault text, so the second wait cannot be satisfied by the bar left from
  // the first.
  for (const Case& c : {Case{teacher, UserAction::reject, "reading refused"},
                        Case{student, UserAction::disable, "writing refused"}}) {
    // Set right before the trigger and for one call only, so the action uses it up and later calls
    // work again.
    cloudApp->faults().failNext("internal", 1, c.fault);
    ASSERT_TRUE(page->trigger(c.uid, c.action));
    ASSERT_TRUE(waitFor([&] { return snack(page).contains(c.fault); })) << snack(page).toStdString();
    EXPECT_EQ(AppSnackBar::current(page)->background(), AppColors::color(AppColors::danger));
  }
  // A reported failure must also be a real one: neither account may have changed.
  EXPECT_EQ(status(teacher), "pending");
  EXPECT_EQ(status(student), "approved");

  // The same action as in the first case now succeeds, so a failure does not leave the tile
  // unusable.
  ASSERT_TRUE(page->trigger(teacher, UserAction::reject));
  ASSERT_TRUE(waitFor([&] { return snack(page) == "User rejected"; }));
  EXPECT_EQ(status(teacher), "rejected");

  // A login without an inbox: the sender's own message, not "Reset email sent to".
  ASSERT_TRUE(waitFor([&] { return !page->buttonsOf(student).isEmpty(); }));
  ASSERT_TRUE(page->trigger(student, UserAction::resetPassword));
  // Waits for the start only and compares the whole text afterwards, so a wrong ending shows up as
  // a readable difference instead of a timeout.
  ASSERT_TRUE(waitFor([&] { return snack(page).startsWith("This login"); }));
  EXPECT_EQ(snack(page), "This login has no email inbox. Ask your principal/admin to reset the password.");
}

TEST_F(UserManagementPageTest, TheCleanupReportsItsCountsAndStartsTheListAgain) {
  signInAdmin(UserRole::superAdmin);
  // A stored copy of the dashboard's totals, put here so that its removal after the clean-up can
  // be seen.
  settings().put(UserManagementService::kAnalyticsKey, R"({"totalSchools":7})");
  // Counts the handler's runs, to prove that nothing is called before the confirmation and that
  // one confirmation makes one call.
  int calls = 0;
  cloudApp->functions().registerHandler(
      "cleanupOrphanUsers",
      [&calls](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        ++calls;
        co_return cloud::Map{{"usersDeleted", 3}, {"schoolsPurged", 1}};
      });
  AppLocale::setHindi(false);
  UserManagementPage* page = show();
  ASSERT_TRUE(shows(page, 2));  // itself and the first administrator
  ASSERT_TRUE(page->findChild<QWidget*>("cleanupButton"));
  // Only the address is kept, to be compared later and not read through.
  const auto* before = &read(usersStreamProvider);

  page->startCleanup();
  ASSERT_TRUE(waitFor([&] { return page->openDialog() != nullptr; }));
  // The dialog is open, but the server has not been asked for anything yet.
  EXPECT_EQ(calls, 0);
  inDialog<QPushButton>(page, "cleanupConfirm")->click();
  ASSERT_TRUE(waitFor([&] { return snack(page).startsWith("Cleanup done"); }));
  // Both numbers come from the handler's answer: 3 users and 1 school.
  EXPECT_EQ(snack(page), "Cleanup done — 3 users, 1 deleted schools purged");
  EXPECT_EQ(AppSnackBar::current(page)->durationMs(), 5000);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(page->isCleaning());
  // Deleting users and schools makes the stored totals stale, so the page drops them.
  EXPECT_FALSE(settings().contains(UserManagementService::kAnalyticsKey));
  ASSERT_TRUE(shows(page, 2));
  // A different object at the provider means that the stream was started anew; the unchanged two
  // tiles could not show that.
  EXPECT_NE(&read(usersStreamProvider), before);

  // Registering under the same name replaces the first handler, so the next clean-up fails.
  cloudApp->functions().registerHandler(
      "cleanupOrphanUsers", [](const cloud::CallContext&, const cloud::Value&) -> QCoro::Task<cloud::Map> {
        // The co_return after the throw is never reached, but it makes the lambda a coroutine, so
        // the exception travels through the returned task as it would from a real handler instead
        // of leaving the call itself.
        throw cloud::CloudException(QStringLiteral("internal"), QStringLiteral("disk full"), 500);
        co_return cloud::Map{};
      });
  page->startCleanup();
  ASSERT_TRUE(waitFor([&] { return page->openDialog() != nullptr; }));
  inDialog<QPushButton>(page, "cleanupConfirm")->click();
  ASSERT_TRUE(waitFor([&] { return snack(page).startsWith("Cleanup failed: "); }));
  // The handler's message must reach the user, not only the general prefix.
  EXPECT_TRUE(snack(page).contains("disk full"));
}

TEST_F(UserManagementPageTest, OnlyAdministratorsGetTheScreen) {
  signInAdmin(UserRole::teacher);
  AppLocale::setHindi(false);
  UserManagementPage* page = show();
  // The page is built all the same and decides by the role of the signed-in account, so the
  // refusal is a state of the page with an empty list.
  EXPECT_TRUE(page->accessDenied());
  EXPECT_TRUE(find<QWidget>(page, "accessDenied"));
  EXPECT_TRUE(page->shownUids().isEmpty());
}

// A login made for a staff record other than a teacher holds no school role; the list names it by the
// record's kind of work, read from the record when the login is made.
TEST_F(UserManagementPageTest, AStaffMembersLoginIsListedByTheirKindOfWork) {
  signInAdmin(UserRole::principal);
  // The records must be written before the logins are made, because the kind of work is read at
  // that moment.
  const auto putStaff = [this](const char* id, const char* type) {
    await(cloudApp->serverFirestore()
              .doc(QStringLiteral("schools/school_001/staff/") + id)
              .set({{"name", "Babu Lal"}, {"type", type}, {"schoolId", "school_001"}}));
  };
  putStaff("st1", "peon");
  putStaff("st2", "accountant");
  // All three entries below say "staff" as their kind, so a difference between the listed roles
  // can only come from the `type` in the records.
  const auto entry = [](const char* staffId, const char* employeeId, const char* kind) {
    return QVariantMap{{"staffId", staffId},
                       {"employeeId", employeeId},
                       {"staffIdCode", "x"},
                       {"name", "Babu Lal"},
                       {"kind", kind}};
  };
  const QVariantMap made =
      await(read(cloudFunctionsServiceProvider)
                .provisionStaffBulkImportLogins(
                    "school_001", {entry("st1", "PEON1", "staff"), entry("st2", "ACC1", "staff"),
                                   entry("st9", "NOREC1", "staff")}));
  // "st9" has no record, yet its login is made as well: a missing record changes the label and
  // does not stop the import.
  ASSERT_EQ(made.value("provisioned").toInt(), 3);
  // The login's address is built from the employee id in small letters, so "PEON1" is looked up as
  // "peon1". An unknown address gives an empty id, which finds no tile and makes the comparison
  // fail with an empty text.
  const auto uidOf = [this](const char* email) {
    const std::optional<cloud::User> login =
        cloudApp->identityAdmin()->findByEmail(QString::fromLatin1(email));
    return login ? login->uid : QString();
  };
  AppLocale::setHindi(false);
  UserManagementPage* page = show();
  // The principal and the three new logins.
  ASSERT_TRUE(shows(page, 4));
  // The line is looked up by the tile's id, since all three people share one name and the name
  // could not tell them apart.
  const auto roleLine = [page](const QString& uid) {
    QWidget* tile = page->tileOf(uid);
    auto* line = tile ? tile->findChild<AppText*>("userPlace") : nullptr;
    return line ? line->text() : QString();
  };
  // "peon" in the record becomes "Peon" in the list, and "accountant" likewise "Accountant".
  EXPECT_EQ(roleLine(uidOf("peon1@school_001.staff.local")), "Role: Peon · School: school_001");
  EXPECT_EQ(roleLine(uidOf("acc1@school_001.staff.local")), "Role: Accountant · School: school_001");
  // Without a record to read, the login stays what its role says.
  EXPECT_EQ(roleLine(uidOf("norec1@school_001.staff.local")), "Role: Public User · School: school_001");
}
