// The role homes on the real route table under a real X server: a school added with its principal,
// whose sign-in lands on the principal dashboard, where "Add Teacher" makes a teacher who then signs in
// to the smart board; an NGO administrator landing on the NGO dashboard. Then pictures of both homes and
// of the weekly report, in both languages, on a laptop and on a smart board, for a person to look at.
#include "core/auth/presentation/new_password_form.h"
#include "core/navigation/common_back_button.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/theme/app_fonts.h"
#include "features/academic_planning/domain/syllabus_notifier.h"
#include "features/admin/presentation/add_teacher_page.h"
#include "features/auth/presentation/set_password_page.h"
#include "features/ngo/presentation/pages/ngo_dashboard_page.h"
#include "features/principal/presentation/pages/principal_dashboard_page.h"
#include "features/school_selection/presentation/widgets/step_dropdown.h"
#include "features/schools/presentation/add_school_page.h"
#include "features/schools/presentation/widgets/school_login_code_card.h"
#include "kit/box_store.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/brand_action_tile.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_field.h"

#include "support/app_test_device.h"
#include "support/screen_shots.h"
#include "support/syllabus_plan.h"
#include "support/window_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace lumora::test;
using Field = AddSchoolPage::Field;

// Fixture that runs each test against one router in one real window. A test calls showRouter(),
// then moves by signing in or clicking, and checks location() for the route and shown() for the
// page. Sign-in state comes from the container and not from the router, so the router can be
// dropped and built again while the same user stays signed in.
class HomeScreensTest : public AppTestDevice {
 protected:
  // The skip leaves before the base class is set up, and googletest still calls TearDown() after a
  // skip, so TearDown() repeats the same platform test. The two conditions must stay alike, or the
  // base would be torn down without having been set up.
  void SetUp() override {
    if (QGuiApplication::platformName() == "offscreen") GTEST_SKIP() << "needs a real X server (runs under Xvfb)";
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
    await(IndiaLocationRegistry::ensureLoaded());
  }
  // Goes from the outside in: open dialogs, the window, the router whose view it shows, and last
  // the base class that set up the container the router was built from. The events are drained in
  // between so that pending deletions run before the base goes away.
  void TearDown() override {
    if (QGuiApplication::platformName() == "offscreen") return;
    closeDialogs();
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  // Needs the container from SetUp(). Animations are off so that a route change does not leave two
  // pages on screen for a while. To show a second router, reset window and router first, as the
  // picture test does: the assignment here replaces the old router while the old window still
  // holds its view.
  void showRouter(QSize size = {1280, 720}) {
    router = createAppRouter(*container, buildAppRoutes(*container));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), size.width(), size.height());
    drainEvents();
  }
  QString location() const { return router->currentLocation(); }
  // Finds the page whether the route shows P itself or wraps it in another widget. Gives null
  // without a router, without a current page or when neither holds a P, so it can be polled in
  // spinUntil() while a route is still changing.
  template <class P>
  P* shown() const {
    QWidget* current = router ? router->currentPage() : nullptr;
    if (!current) return nullptr;
    if (auto* self = qobject_cast<P*>(current)) return self;
    return current->findChild<P*>();
  }
  // A missing message means success. The failed expectation records the email and the test goes
  // on, so callers wrap the result in ASSERT_TRUE to stop there.
  bool signIn(const QString& email, const QString& password) {
    const auto message = await(read(authSessionProvider).signIn(email, password));
    EXPECT_EQ(message, std::nullopt) << email.toStdString();
    drainEvents();
    return !message;
  }
  void signOut() {
    await(read(authSessionProvider).signOut());
    drainEvents();
  }
  // isVisibleTo() asks whether the button or a parent below the window is hidden, so a button on a
  // page that is kept but not shown does not count.
  bool backButtonShown() const {
    for (auto* back : window->findChildren<CommonBackButton*>()) {
      if (back->isVisibleTo(window.get())) return true;
    }
    return false;
  }

  // Dialogs are top-level windows, so they are looked up in the application and not under the
  // test's window. The suffix is added here: "schoolCreated" finds the object named
  // "schoolCreatedDialog". Null means that it is not open, or not yet.
  static AppDialog* dialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<AppDialog*>(w);
      if (d && d->isVisible() && d->objectName() == name + "Dialog") return d;
    }
    return nullptr;
  }
  // Ends each visible AppDialog as accepted, whichever test step opened it. Pointers taken from a
  // dialog should not be used after this, as the drained events may delete it.
  static void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible()) d->done(QDialog::Accepted);
    }
    drainEvents();
  }

  // The whole scrolled column of a page, and the window as it opens, as pictures.
  static void picture(QWidget& shownWindow, PageColumn* column, const QString& name) {
    QTest::qWait(150);
    drainEvents(10);
    EXPECT_FALSE(savePicture(shownWindow, name).isEmpty()) << name.toStdString();
    ASSERT_TRUE(column);
    EXPECT_FALSE(savePicture(column->widget()->grab(), name + "_whole").isEmpty()) << name.toStdString();
  }

  // Declared before window, so that even without TearDown() the window would be destroyed first.
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace

TEST_F(HomeScreensTest, APrincipalOfANewSchoolLandsOnTheDashboardAndAddsATeacherWhoTeaches) {
  // A super administrator adds the school with its principal.
  signInAs("superAdmin", "root@lumora.in");
  showRouter();
  router->go("/schools/add");
  drainEvents();
  auto* wizard = shown<AddSchoolPage>();
  ASSERT_TRUE(wizard) << location().toStdString();
  const QString state = "Uttar Pradesh";
  // value(0) gives an empty string for an empty list, so missing registry data does not index out
  // of range.
  const QString district = IndiaLocationRegistry::districts(state).value(0);
  // The steps depend on each other: the district is looked up for the chosen state and the tehsil
  // for both, so each choice is made and continued before the next. The fourth _continue() follows
  // the text fields and leads to the school being created.
  ASSERT_TRUE(wizard->stateDropdown()->choose(state));
  wizard->_continue();
  ASSERT_TRUE(wizard->districtDropdown()->choose(district));
  wizard->_continue();
  ASSERT_TRUE(wizard->tehsilDropdown()->choose(IndiaLocationRegistry::tehsils(state, district).value(0)));
  wizard->_continue();
  wizard->setText(Field::schoolName, "Govt Inter College Rampur");
  wizard->setText(Field::udiseCode, "09120100123");
  wizard->setText(Field::village, "Rampur");
  wizard->setText(Field::address, "Station Road, Rampur");
  wizard->setText(Field::principalName, "Asha Verma");
  wizard->setText(Field::principalMobile, "9876543210");
  wizard->setText(Field::principalEmail, "asha@school.in");
  wizard->_continue();
  ASSERT_TRUE(spinUntil([] { return dialog("schoolCreated") != nullptr; }, 20000));
  const QString created = dialog("schoolCreated")->findChild<QLabel*>("schoolCreatedMessage")->text();
  // The password has to be read before closeDialogs(), since the test has no other source for it.
  // The capture stops at the first white space, so text after the password is left out.
  const QString password = QRegularExpression("Temp Password: (\\S+)").match(created).captured(1);
  ASSERT_FALSE(password.isEmpty()) << created.toStdString();
  closeDialogs();
  signOut();
  ASSERT_TRUE(spinUntil([this] { return location() == "/login"; })) << location().toStdString();

  // The principal first replaces the temporary password, then lands on the dashboard, without a back
  // button, with the school's login code.
  ASSERT_TRUE(signIn("asha@school.in", password));
  ASSERT_TRUE(spinUntil([this] { return location() == "/set_password"; })) << location().toStdString();
  SetPasswordPage* setPassword = nullptr;
  // The route and the page are waited for separately, because the location may already have
  // changed when the page cannot be found yet.
  ASSERT_TRUE(spinUntil([&] { return (setPassword = shown<SetPasswordPage>()) != nullptr; }));
  setPassword->form()->passwordField()->setText("asha-own-2024");
  setPassword->form()->confirmField()->setText("asha-own-2024");
  setPassword->submit();
  ASSERT_TRUE(spinUntil([this] { return location() == "/principal"; }, 10000)) << location().toStdString();
  PrincipalDashboardPage* dashboard = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (dashboard = shown<PrincipalDashboardPage>()) != nullptr; }));
  EXPECT_FALSE(backButtonShown());
  auto* code = dashboard->findChild<SchoolLoginCodeCard*>();
  ASSERT_TRUE(code);
  // The card loads its code after the dashboard appears, so the value is checked only when loading
  // has ended.
  ASSERT_TRUE(spinUntil([code] { return !code->isLoading(); }, 10000));
  EXPECT_TRUE(code->code().has_value());
  EXPECT_TRUE(code->isVisibleTo(dashboard));

  // "Add Teacher" opens the page over the dashboard; the teacher it makes signs in to the board.
  auto* tile = dashboard->findChild<QAbstractButton*>("tile:/add_teacher");
  ASSERT_TRUE(tile);
  // click() acts on the button directly, so the tile need not be scrolled into view.
  tile->click();
  drainEvents();
  EXPECT_EQ(location(), "/add_teacher");
  AddTeacherPage* add = shown<AddTeacherPage>();
  ASSERT_TRUE(add);
  add->nameField()->setText("Nina Rao");
  add->emailField()->setText("nina@school.in");
  add->submit();
  ASSERT_TRUE(spinUntil([add] { return !add->isBusy(); }, 15000));
  ASSERT_TRUE(add->showsResult());
  // Takes the second line and everything after its first ": ", so "Password: ab12" would give
  // "ab12". A line without that separator gives an empty string, which the next assertion reports
  // with the full text.
  const QString teacherPassword = add->loginText().section('\n', 1, 1).section(": ", 1);
  ASSERT_FALSE(teacherPassword.isEmpty()) << add->loginText().toStdString();
  // The page was opened over the dashboard, so one pop must lead back to it and not to another
  // route.
  router->pop();
  drainEvents();
  EXPECT_EQ(location(), "/principal");

  signOut();
  ASSERT_TRUE(spinUntil([this] { return location() == "/login"; })) << location().toStdString();
  ASSERT_TRUE(signIn("nina@school.in", teacherPassword));
  ASSERT_TRUE(spinUntil([this] { return location() == "/set_password"; })) << location().toStdString();
  // setPassword still holds the principal's page from the earlier sign-in, so it is set again here
  // before any use.
  ASSERT_TRUE(spinUntil([&] { return (setPassword = shown<SetPasswordPage>()) != nullptr; }));
  setPassword->form()->passwordField()->setText("nina-own-2024");
  setPassword->form()->confirmField()->setText("nina-own-2024");
  setPassword->submit();
  EXPECT_TRUE(spinUntil([this] { return location() == "/smart_board"; }, 10000)) << location().toStdString();
}

// The account is made with its password before the router exists, so the first route is the login
// page. Unlike the new principal and teacher above, this user is expected at the home directly,
// without a stop at /set_password.
TEST_F(HomeScreensTest, AnNgoAdministratorLandsOnTheNgoDashboardWithoutABackButton) {
  addAccount("ngo@lumora.in", "secret1", "ngoAdmin");
  showRouter();
  ASSERT_TRUE(spinUntil([this] { return location() == "/login"; })) << location().toStdString();
  ASSERT_TRUE(signIn("ngo@lumora.in", "secret1"));
  ASSERT_TRUE(spinUntil([this] { return location() == "/ngo"; })) << location().toStdString();
  ASSERT_TRUE(spinUntil([this] { return shown<NgoDashboardPage>() != nullptr; }));
  EXPECT_FALSE(backButtonShown());
}

TEST_F(HomeScreensTest, PicturesOfTheHomesAndTheWeeklyReport) {
  // Every tile shown, a plan, a week of teaching.
  ScreenEntries::setCheck([](const QString&) { return true; });
  kit::Box& log = kit::BoxStore::instance().box("quiz_results");
  // The day entries share today's text as a suffix, so they describe one day: 2520 seconds are 42
  // minutes, and 9 right of 12 is 75 percent.
  const QString today = TeachingDayLog::dayText();
  log.put("day_chapters_" + today, QVariantList{"Light", "Sound", "Force and Pressure"});
  log.put("day_secs_" + today, 2520);
  log.put("day_quiz_right_" + today, 9);
  log.put("day_quiz_total_" + today, 12);
  log.put("stars_total", 128);
  read(syllabusProvider)
      .setState(lumora::test::loadedPlan({{"Class_8", "Science", 3, 4},
                                          {"Class_8", "Mathematics", 4, 5},
                                          {"Class_8", "Hindi", 2, 5},
                                          {"Class_9", "English", 0, 6}}));

  signInAs("principal", "asha@school.in");
  // Each shot gets a new router and window, while the sign-in and the stored figures carry over.
  // An assertion that fails in the lambda ends only that shot. The suffix keeps the file names of
  // the shots apart.
  forEachScreenShot([&](const ScreenShot& shot) {
    showRouter(shot.windowSize());
    ASSERT_TRUE(spinUntil([this] { return shown<PrincipalDashboardPage>() != nullptr; }));
    PrincipalDashboardPage* page = shown<PrincipalDashboardPage>();
    auto* code = page->findChild<SchoolLoginCodeCard*>();
    // Keeps the loading state out of the picture where possible; running out of time does not end
    // the shot.
    spinUntil([code] { return !code->isLoading(); }, 10000);
    picture(*window, page->findChild<PageColumn*>("principalDashboardColumn"), "principal_dashboard_" + shot.suffix());
    AppDialog* report = page->openWeeklyReport();
    QTest::qWait(150);
    drainEvents(10);
    EXPECT_FALSE(savePicture(*report, "principal_weekly_report_" + shot.suffix()).isEmpty());
    // The report was opened by the page, so it is closed before the window and the router that
    // hold the page go.
    closeDialogs();
    window.reset();
    router.reset();
    drainEvents();
  });
  signOut();

  addAccount("ngo@lumora.in", "secret1", "ngoAdmin");
  // No router is alive here, so the next one starts with the administrator already signed in.
  ASSERT_TRUE(signIn("ngo@lumora.in", "secret1"));
  forEachScreenShot([&](const ScreenShot& shot) {
    showRouter(shot.windowSize());
    ASSERT_TRUE(spinUntil([this] { return shown<NgoDashboardPage>() != nullptr; }));
    NgoDashboardPage* page = shown<NgoDashboardPage>();
    picture(*window, page->findChild<PageColumn*>("ngoDashboardColumn"), "ngo_dashboard_" + shot.suffix());
    window.reset();
    router.reset();
    drainEvents();
  });
  // The check is set on the class and not on this fixture, so it would otherwise stay in force for
  // later tests in the same process.
  ScreenEntries::setCheck({});
}
