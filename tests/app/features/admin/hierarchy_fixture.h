/*
 * Test support that creates accounts in an embedded cloud and puts the hierarchy screen in front
 * of them. A person is a login, a user document and claims derived from that document; one
 * administrator is then signed in, and the screen is opened either alone or through a router that
 * also holds the console. routedPage searches the router's view, so startHierarchyRouter has to
 * run first. The other helpers switch tabs and read back what is shown or stored.
 */
#pragma once

// The hierarchy screen on a signed-in device: people of several roles and schools, the screen on its
// own route and inside the console.
#include "features/admin/presentation/approval_queue_tab.h"
#include "features/admin/presentation/hierarchical_admin_page.h"
#include "features/admin/presentation/hierarchy_tree_tab.h"
#include "features/admin/presentation/permission_matrix_tab.h"
#include "features/admin/presentation/role_management_tab.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/notice.h"

#include "cloud/embedded/embedded_identity.h"
#include "cloud/firestore.h"

#include "console_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

namespace admin_test {

class HierarchyFixture : public ConsoleFixture {
 protected:
  // An account with its login and its claims; the document names no school when `school` is none.
  QString addPerson(const QString& name, UserRole role, const QString& status = "approved",
                    std::optional<QString> school = QString("school_001"),
                    std::optional<QString> ngo = std::nullopt) {
    // Only the first word of the name goes into the address, so two people with the same first
    // name would share one.
    const QString email = name.section(' ', 0, 0).toLower() + "@school.in";
    const QString uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
    cloud::Map doc{{"name", name}, {"email", email}, {"role", UserRoleX::name(role)}, {"status", status}};
    if (school) doc.insert("schoolId", *school);
    if (ngo) doc.insert("ngoId", *ngo);
    await(cloudApp->serverFirestore().doc("users/" + uid).set(doc));
    // The claims come from the same map that was just stored, so login and document agree.
    cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(doc));
    return uid;
  }
  // Signs in an administrator named "Ravi Kumar" of `role` in "school_001".
  QString signInAdmin(UserRole role, std::optional<QString> ngo = std::nullopt,
                      const QString& email = "ravi@school.in") {
    const QString uid = addAccount(email, "secret1", UserRoleX::name(role));
    // The organisation is added to an account that already exists, so the claims are derived again
    // from the document as it now reads. This happens before the sign-in, so the session starts
    // with them.
    if (ngo) {
      await(cloudApp->serverFirestore().doc("users/" + uid).update({{"ngoId", *ngo}}));
      cloudApp->identityAdmin()->setCustomClaims(
          uid, claimsForProfile(await(cloudApp->serverFirestore().doc("users/" + uid).get()).data()));
    }
    // An empty result means no error. ASSERT macros need a function returning void, hence EXPECT
    // here.
    EXPECT_EQ(await(read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
    return uid;
  }
  // The screen alone in a window.
  HierarchicalAdminPage* show(HierarchicalAdminPage::Options options = {}, int width = 1280,
                              int height = 800) {
    auto* page = new HierarchicalAdminPage(*container, options);
    window = showInWindow(page, width, height);
    drainEvents();
    return page;
  }
  // The screen's own route and the console, in a router shown in a window.
  void startHierarchyRouter(int width = 1280, int height = 800) {
    std::vector<kit::Route> routes;
    for (kit::Route& r : buildAppRoutes(*container)) {
      if (r.isShell() || r.path == "/hierarchical_admin") routes.push_back(std::move(r));
    }
    router = createAppRouter(*container, std::move(routes));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), width, height);
  }
  // The view may hold the screen in both forms, so the option and the visibility inside the window
  // must both match; null if none does.
  HierarchicalAdminPage* routedPage(bool inConsole) const {
    for (auto* p : router->view()->findChildren<HierarchicalAdminPage*>()) {
      if (p->options().inConsole == inConsole && p->isVisibleTo(window.get())) return p;
    }
    return nullptr;
  }
  static bool waitFor(const std::function<bool()>& condition) { return spinUntil(condition, 10000); }
  static void showTab(HierarchicalAdminPage* page, int index) {
    page->tabBar()->setCurrentIndex(index);
    drainEvents();
  }
  // Empty text stands for no bar, so comparing with "" checks that nothing was announced.
  static QString snack(QWidget* page) {
    const AppSnackBar* bar = AppSnackBar::current(page);
    return bar ? bar->text() : QString();
  }
  cloud::Map stored(const QString& path) { return await(cloudApp->serverFirestore().doc(path).get()).data(); }
  // Null when no dialog is open, and also when the open one has no child of that type and name.
  template <class T>
  static T* inDialog(HierarchicalAdminPage* page, const char* name) {
    AppDialog* dialog = page->openDialog();
    return dialog ? dialog->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
};

}  // namespace admin_test
