// Pictures of the user list, its dialogs and the add-teacher page in both languages, at a laptop's and a
// smart board's width, for a person to look at.
#include "features/admin/presentation/add_teacher_page.h"
#include "features/admin/presentation/user_management_page.h"

#include "shared/widgets/app_dialog.h"
#include "shared/widgets/text_field.h"

#include "cloud/embedded/embedded_identity.h"
#include "cloud/firestore.h"

#include "console_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace admin_test;

namespace {

// One run of each test: the language of the texts and which of the two window widths is used.
struct ScreenCase {
  bool hindi;
  bool smartBoard;
};

class UserPagesScreensTest : public ConsoleFixture, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  void addPerson(const QString& name, UserRole role, UserAccountStatus status, const QString& school) {
    const QString email = name.section(' ', 0, 0).toLower() + "@school.in";
    const QString uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
    await(cloudApp->serverFirestore()
              .doc("users/" + uid)
              .set({{"name", name},
                    {"email", email},
                    {"role", UserRoleX::name(role)},
                    {"status", UserAccountStatusX::name(status)},
                    {"schoolId", school}}));
  }
  // Language and width are part of the name so that the four runs do not overwrite each other's
  // pictures: "list" in Hindi on the smart board becomes users_list_hi_smart_board.
  QString name(const char* what) const {
    const ScreenCase c = GetParam();
    return QStringLiteral("users_%1_%2_%3")
        .arg(QString::fromLatin1(what), c.hindi ? QStringLiteral("hi") : QStringLiteral("en"),
             c.smartBoard ? QStringLiteral("smart_board") : QStringLiteral("standard"));
  }
  int width() const { return GetParam().smartBoard ? 1500 : 1100; }
  // The pages on their own routes (with the app bar) and the console.
  void startPageRouter() {
    // Pages take their texts and size from the state at this point, so both tests set the language
    // before calling this.
    std::vector<kit::Route> routes;
    routes.push_back(slidePage("/user_management", {},
                               [this](const kit::RouterState&) -> QWidget* { return new UserManagementPage(*container); }));
    routes.push_back(slidePage("/add_teacher", {},
                               [this](const kit::RouterState&) -> QWidget* { return new AddTeacherPage(*container); }));
    // Only the shell routes are taken over; the two pages outside the console come from the routes
    // added above.
    for (kit::Route& r : buildAppRoutes(*container)) {
      if (r.isShell()) routes.push_back(std::move(r));  // the console
    }
    router = createAppRouter(*container, std::move(routes));
    // Without this a picture could catch a page halfway through its slide.
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), width(), 900);
  }
  void save(QWidget& widget, const char* what) {
    // Lets pending layout and paint events run, so the picture shows the state the test has just
    // set.
    drainEvents();
    EXPECT_FALSE(savePicture(widget, name(what)).isEmpty());
  }
};

}  // namespace

TEST_P(UserPagesScreensTest, TheUserListAndItsDialogs) {
  addAccount("root@school.in", "secret1", "superAdmin");
  ASSERT_EQ(await(read(authSessionProvider).signIn("root@school.in", "secret1")), std::nullopt);
  addPerson("Kavya Sharma", UserRole::teacher, UserAccountStatus::pending, "school_001");
  addPerson("Meena Gupta", UserRole::principal, UserAccountStatus::approved, "s2");
  addPerson("Dev Verma", UserRole::parent, UserAccountStatus::rejected, "school_001");
  addPerson("Asha Rani", UserRole::principal, UserAccountStatus::disabled, "s2");
  // A login made for the school's peon: listed by the kind of work.
  addPerson("Babu Lal", UserRole::publicUser, UserAccountStatus::approved, "school_001");
  // The uid is not returned by addPerson, so it is found again through the address made from
  // "Babu".
  const std::optional<cloud::User> babu = cloudApp->identityAdmin()->findByEmail("babu@school.in");
  ASSERT_TRUE(babu);
  await(cloudApp->serverFirestore().doc("users/" + babu->uid).update({{"staffType", "peon"}}));
  AppLocale::setHindi(GetParam().hindi);
  startPageRouter();
  go("/user_management");
  auto* page = router->view()->findChild<UserManagementPage*>();
  ASSERT_TRUE(page);
  // Seven are the five people added above, the signed-in root and the first administrator, whose
  // profile exists from the start.
  ASSERT_TRUE(spinUntil([&] { return page->shownUids().size() == 7; }, 10000));
  save(*window, "list");

  QString kavya;
  for (const QString& uid : page->shownUids()) {
    // Six buttons mark the pending account: approve and reject plus the four that do not depend on
    // the status. Kavya is the only pending person added, and the others get five at most.
    if (page->buttonsOf(uid).size() == 6) kavya = uid;
  }
  ASSERT_FALSE(kavya.isEmpty());
  ASSERT_TRUE(page->trigger(kavya, UserAction::approve));
  ASSERT_TRUE(page->openDialog());
  // A super administrator approving a teacher is offered teacher, ngoAdmin, principal, so index 2
  // is the principal, a role that needs a school.
  page->openDialog()
      ->findChild<QComboBox*>("approveRole")
      ->setCurrentIndex(2);  // principal: the school field
  save(*page->openDialog(), "approve_dialog");
  // This id is not accepted as a school, so confirming shows the error and leaves the dialog open
  // for the second picture.
  page->openDialog()->findChild<QLineEdit*>("approveSchool")->setText("lumora_open");
  page->openDialog()->findChild<QPushButton*>("approveConfirm")->click();
  ASSERT_TRUE(
      spinUntil([&] { return page->openDialog()->findChild<QWidget*>("approveError")->isVisible(); }, 5000));
  save(*page->openDialog(), "approve_dialog_error");
  page->openDialog()->findChild<QPushButton*>("approveCancel")->click();
  drainEvents();

  ASSERT_TRUE(page->trigger(kavya, UserAction::assignRole));
  ASSERT_TRUE(page->openDialog());
  save(*page->openDialog(), "assign_dialog");
  page->openDialog()->findChild<QPushButton*>("assignCancel")->click();
  drainEvents();

  // Both dialogs are rejected rather than confirmed, so Kavya's account is still there for the
  // second pass. They are waited for, unlike the approve and assign dialogs, which are expected as
  // soon as trigger returns.
  for (const auto& [action, what] : {std::pair{UserAction::remove, "delete_dialog"},
                                     std::pair{UserAction::deleteForever, "delete_forever_dialog"}}) {
    ASSERT_TRUE(page->trigger(kavya, action));
    ASSERT_TRUE(spinUntil([&] { return page->openDialog() != nullptr; }, 5000));
    save(*page->openDialog(), what);
    page->openDialog()->reject();
    drainEvents();
  }
  page->startCleanup();
  ASSERT_TRUE(spinUntil([&] { return page->openDialog() != nullptr; }, 5000));
  save(*page->openDialog(), "cleanup_dialog");
  page->openDialog()->reject();
  drainEvents();

  // The blocked people are Dev, who is rejected, and Asha, who is disabled.
  page->setFilter(UserListFilter::blocked);
  save(*window, "blocked");

  go("/admin/principal-admins/list");
  UserManagementPage* console = nullptr;
  // The page opened earlier may still be alive under the same view, so the console's own one is
  // picked by its options and not by being found first.
  for (auto* p : router->view()->findChildren<UserManagementPage*>()) {
    if (p->options().inConsole) console = p;
  }
  ASSERT_TRUE(console);
  // Two are the principals, Meena and Asha; the disabled one is listed as well.
  ASSERT_TRUE(spinUntil([&] { return console->shownUids().size() == 2; }, 10000));
  save(*window, "console_principals");
}

TEST_P(UserPagesScreensTest, TheAddTeacherPage) {
  signInAs("principal");
  AppLocale::setHindi(GetParam().hindi);
  startPageRouter();
  go("/add_teacher");
  auto* page = router->view()->findChild<AddTeacherPage*>();
  ASSERT_TRUE(page);
  QWidget* shown = window.get();
  // A name of spaces alone is submitted first, so the picture shows the form after an attempt
  // without usable input.
  page->nameField()->setText("   ");
  page->submit();
  save(*shown, "add_teacher_form");
  page->nameField()->setText("Nina Rao");
  page->emailField()->setText("nina@school.in");
  page->subjectField()->setText("Maths");
  page->submit();
  // Creating the teacher finishes later, so the result is waited for; on a timeout the page's own
  // error text is printed.
  ASSERT_TRUE(spinUntil([&] { return page->showsResult(); }, 10000)) << page->errorText().toStdString();
  save(*shown, "add_teacher_result");
}

// Both languages at both widths, four runs of each test.
INSTANTIATE_TEST_SUITE_P(Screens, UserPagesScreensTest,
                         ::testing::Values(ScreenCase{true, false}, ScreenCase{false, false},
                                           ScreenCase{true, true}, ScreenCase{false, true}));
