/*
 * Prepares the school, signs people in, builds the page and gives tests short ways to fill in
 * dialogs and read messages. SetUp writes the school before anyone signs in; after that open()
 * makes a new page and window on each call, while openRoute() keeps one router and window for the
 * whole test. putStaff() writes straight to the server, whereas staff() is the service from the
 * same container that the page is given.
 */
#pragma once

// The staff screen on the app test device: a signed-in member of school "s1" (code prefix "abc"), the
// page alone in a window or through the application's router, and the dialogs and messages it shows.
#include "core/people/staff_firestore_service.h"
#include "core/people/staff_id_generator.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/app_screens.h"
#include "features/staff_management/presentation/staff_management_page.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/select_box.h"

#include "support/app_test_device.h"
#include "support/open_dialogs.h"
#include "support/window_util.h"

#include <QApplication>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>

#include <memory>

namespace staff_page_test {

using namespace lumora::test;

class StaffPageTest : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    await(cloudApp->serverFirestore()
              .doc("schools/s1")
              .set({{"name", "Govt Inter College Rampur"}, {"codePrefix", "abc"}}));
  }
  void TearDown() override {
    // The check is shared by all pages, so it is cleared to keep one test's answer out of the
    // next. Dialogs go before the window, and the window before the router whose view it may show;
    // the drained events let pending deletions finish while the base class still has its services.
    ScreenEntries::setCheck({});
    deleteOpenDialogs();
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  // A signed-in member of s1 in `role`.
  void signIn(const QString& role, const QString& email = "asha@s1.in") {
    addAccount(email, "secret1", role, "s1");
    // A failed ASSERT leaves only this method, and the caller goes on without a signed-in user. On
    // success signIn gives nullopt.
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }

  StaffManagementPage* open(const QString& role = "principal", QSize size = {1280, 720}) {
    signIn(role);
    window.reset();
    auto* page = new StaffManagementPage(*container);
    window = showInWindow(page, size.width(), size.height());
    drainEvents();
    return page;
  }

  // The page through the application's router, framed with its tabs and add button.
  StaffManagementPage* openRoute(QSize size) {
    if (!router) {
      signIn("principal");
      router = createAppRouter(*container, buildAppRoutes(*container));
      router->setAnimationsEnabled(false);
      window = showInWindow(router->view(), size.width(), size.height());
    } else {
      // On later calls the page is left for the settings first, so that going to /staff opens it
      // again at the new size.
      window->resize(size);
      router->go("/settings");
      drainEvents();
    }
    router->go("/staff");
    drainEvents(10);
    QWidget* top = router->currentPage();
    if (!top) return nullptr;
    // The route may show the staff page itself or a frame around it, so both are tried; the result
    // is null if neither holds one.
    if (auto* page = qobject_cast<StaffManagementPage*>(top)) return page;
    return top->findChild<StaffManagementPage*>();
  }

  void putStaff(const QString& id, StaffProfile s) {
    // The profile is a copy, so setting its school leaves the caller's own unchanged.
    s.schoolId = "s1";
    await(cloudApp->serverFirestore().doc("schools/s1/staff/" + id).set(s.toFirestore()));
  }
  static StaffProfile member(const QString& name, StaffType type, const QString& employeeId = {}) {
    StaffProfile s;
    s.name = name;
    s.type = type;
    // Everyone made here shares this mobile and has no staff code; a test that depends on either
    // sets it itself.
    s.mobile = "9876543210";
    s.employeeId = employeeId;
    return s;
  }
  StaffFirestoreService& staff() { return container->read(staffFirestoreServiceProvider); }

  static AppDialog* dialog(const QString& name) { return openDialog(name); }
  static QString textOf(QWidget* root, const char* name) {
    auto* text = root->findChild<AppText*>(QString::fromLatin1(name));
    return text ? text->text() : QString();
  }
  static void type(AppDialog* d, const char* field, const QString& text) {
    auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(field));
    ASSERT_TRUE(edit) << field;
    edit->setText(text);
  }
  QString snack() const {
    // Before a window exists there is no message to look for, and the result is an empty text, the
    // same as when none is showing.
    AppSnackBar* bar = window ? AppSnackBar::current(window.get()) : nullptr;
    return bar ? bar->text() : QString();
  }
  QColor snackColour() const {
    AppSnackBar* bar = window ? AppSnackBar::current(window.get()) : nullptr;
    return bar ? bar->background() : QColor();
  }

  std::unique_ptr<QWidget> window;
  std::shared_ptr<kit::AppRouter> router;
};

}  // namespace staff_page_test
