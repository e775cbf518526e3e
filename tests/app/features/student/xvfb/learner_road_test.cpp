// The learner's road on the real route table under a real X server: a new user signs up with
// "✨ नया खाता" and lands on their dashboard at "/student", and lands there again after a restart with
// the saved session; a student account likewise. Then pictures of the dashboard, its goal picker and
// the front page, in both languages, on a laptop and on a smart board, for a person to look at.
#include "core/auth/session/auth_session_notifier.h"
#include "core/routing/presentation/app_router.h"
#include "core/theme/app_fonts.h"
#include "features/auth/presentation/login_page.h"
#include "features/public_portal/presentation/public_portal_page.h"
#include "features/student/presentation/student_dashboard_page.h"
#include "features/student/presentation/student_home_page.h"
#include "kit/router.h"
#include "shared/widgets/action_button.h"
#include "shared/widgets/app_bottom_sheet.h"
#include "shared/widgets/page_column.h"

#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/window_util.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;

class LearnerRoadTest : public AppTestDevice {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen")
      GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
  }
  void TearDown() override {
    if (QGuiApplication::platformName() == "offscreen") return;
    closeApp();
    AppTestDevice::TearDown();
  }

  // The program started on this installation, at "/" as it starts, in a laptop-sized window.
  void openApp() {
    router = createAppRouter(*container, buildAppRoutes(*container));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), 1280, 720);
    router->go("/");
    drainEvents(10);
  }
  void closeApp() {
    window.reset();
    router.reset();
    drainEvents();
  }
  // The program closed and started again over the same installation (boxes, cloud, secure store).
  void restart() {
    closeApp();
    kit::ProviderContainer::setCurrent(nullptr);
    container.reset();
    ASSERT_TRUE(settleBackgroundWork());
    container = start(extraOverrides());
    kit::ProviderContainer::setCurrent(container.get());
    openApp();
  }
  template <class P>
  P* shown() const {
    QWidget* current = router ? router->currentPage() : nullptr;
    if (!current) return nullptr;
    if (auto* self = qobject_cast<P*>(current)) return self;
    return current->findChild<P*>();
  }
  QString location() const { return router->currentLocation(); }
  // On the learner's dashboard, never on "Page not found".
  void expectDashboard() {
    ASSERT_TRUE(spinUntil([this] { return shown<StudentHomePage>() != nullptr; }, 15000))
        << location().toStdString();
    EXPECT_EQ(location(), "/student");
    EXPECT_EQ(router->view()->findChild<QWidget*>("pageNotFound"), nullptr);
    ASSERT_TRUE(shown<StudentHomePage>()->dashboard());
    EXPECT_TRUE(shown<StudentHomePage>()->dashboard()->keepsProgress());
  }
  QPointer<LoginPage> loginPage() {
    EXPECT_TRUE(spinUntil([this] { return shown<LoginPage>() != nullptr; }, 15000))
        << location().toStdString();
    return shown<LoginPage>();
  }
  static void type(LoginPage* page, const char* field, const QString& text) {
    auto* edit = page->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_TRUE(edit) << field;
    edit->clear();
    QTest::keyClicks(edit, text);
  }
  static void submit(QPointer<LoginPage> page) {
    QTest::mouseClick(page->findChild<ActionButton*>("mainButton"), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([page] { return !page || !page->isBusy(); }, 20000));
    if (page) EXPECT_FALSE(page->errorText().has_value()) << page->errorText()->toStdString();
  }
  void signOut() {
    await(read(authSessionProvider).signOut());
    drainEvents(10);
  }

  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

TEST_F(LearnerRoadTest, ANewUserAndAStudentLandOnTheirDashboardAndAgainAfterARestart) {
  // A new user signs up on the sign-in page's "✨ नया खाता".
  openApp();
  QPointer<LoginPage> page = loginPage();
  ASSERT_TRUE(page);
  auto* chip = page->findChild<QAbstractButton*>("newAccountChip");
  ASSERT_TRUE(chip);
  EXPECT_EQ(chip->text(), "✨ नया खाता");
  QTest::mouseClick(chip, Qt::LeftButton);
  ASSERT_EQ(page->mode(), LoginPage::Mode::newAccount);
  type(page, "nameField", "Meera Devi");
  type(page, "mobileField", "9123456780");
  type(page, "emailField", "meera@example.com");
  type(page, "passwordField", "secret1");
  submit(page);
  expectDashboard();
  EXPECT_EQ(read(authSessionProvider).state().user->role, UserRole::publicUser);
  restart();
  expectDashboard();

  // A student account signs in, and is there again after a restart.
  signOut();
  addAccount("asha@school.in", "secret1", "student");
  page = loginPage();
  ASSERT_TRUE(page);
  type(page, "identifierField", "asha@school.in");
  type(page, "passwordField", "secret1");
  submit(page);
  expectDashboard();
  restart();
  expectDashboard();
}

TEST_F(LearnerRoadTest, PicturesOfTheDashboardTheGoalPickerAndTheFrontPage) {
  deployment.publicWebsite = "https://lumora.example/";
  restart();
  signInAs("student", "asha@school.in");
  drainEvents(10);
  expectDashboard();
  forEachScreenShot([&](const ScreenShot& shot) {
    window->resize(shot.windowSize());
    drainEvents(20);
    StudentDashboardPage* dashboard = shown<StudentHomePage>()->dashboard();
    takeScreenShot(*window, "student/dashboard", shot);
    auto* column = dashboard->findChild<PageColumn*>("studentHomeColumn");
    ASSERT_TRUE(column);
    EXPECT_FALSE(savePicture(column->widget()->grab(), "student/dashboard_whole_" + shot.suffix()).isEmpty());
    AppBottomSheet* sheet = dashboard->pickGoal();
    ASSERT_TRUE(sheet);
    QTest::qWait(AppBottomSheet::kSlideMs + 100);  // the slide runs on the wall clock
    takeScreenShot(*window, "student/goal_picker", shot);
    sheet->dismiss();
    drainEvents(20);

    router->push("/public");
    ASSERT_TRUE(spinUntil([this] { return shown<PublicPortalPage>() != nullptr; }, 5000));
    drainEvents(20);
    takeScreenShot(*window, "student/public_portal", shot);
    auto* portalColumn = shown<PublicPortalPage>()->findChild<PageColumn*>("publicPortalColumn");
    ASSERT_TRUE(portalColumn);
    EXPECT_FALSE(savePicture(portalColumn->widget()->grab(), "student/public_portal_whole_" + shot.suffix())
                     .isEmpty());
    router->pop();
    drainEvents(20);
  });
  AppLocale::setHindi(false);
}

}  // namespace
