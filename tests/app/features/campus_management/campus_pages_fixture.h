/*
 * Builds the screens in a window over the cloud and container that the base fixture supplies, so a
 * page reads what a test has stored or signed in. A test signs someone in first, then opens a
 * location, and the helpers hand back the live page to drive directly. The router and the window
 * belong together and are rebuilt at each opening, while the container and its session carry over.
 */
#pragma once

// The campus screens in a router of their own over "/", as the route table builds them, with someone of
// school "s1" signed in through the session.
#include "campus_fixture.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/campus_management/campus_management_screens.h"
#include "features/campus_management/presentation/document_vault_page.h"
#include "features/campus_management/presentation/lost_found_page.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"

#include "support/open_dialogs.h"
#include "support/screens_router.h"
#include "support/snack_bars.h"
#include "support/window_util.h"

#include <QApplication>
#include <QSize>

#include <memory>

namespace campus_test {

class CampusPagesTest : public CampusTest {
 protected:
  // Dialogs go first, then the window that shows the router's view, then the router. The events
  // are drained before the base teardown so that pending work still finds the container and cloud
  // it uses.
  void TearDown() override {
    deleteOpenDialogs();
    window.reset();
    router.reset();
    drainEvents();
    CampusTest::TearDown();
  }

  void signIn(const QString& role = "principal") { signInAccount("asha@s1.in", role, "s1"); }

  // A signed-in account whose profile carries `extra` (an NGO, linked students) besides role and school.
  void signInWith(const QString& role, const QString& schoolId, const cloud::Map& extra = {}) {
    const QString email = QString("%1%2@office.in").arg(role.toLower()).arg(++m_accounts);
    const QString uid = await(cloudApp->identityAdmin()->createAccount(email, "secret1"));
    cloud::Map doc{{"name", "Meena Rao"}, {"email", email}, {"role", role}, {"status", "approved"}};
    if (!schoolId.isEmpty()) doc.insert("schoolId", schoolId);
    for (const auto& [key, value] : extra) doc.insert(key, value);
    await(cloudApp->serverFirestore().doc("users/" + uid).set(doc));
    // The claims are set before the sign-in, so the session starts with those that match the
    // profile.
    cloudApp->identityAdmin()->setCustomClaims(uid, claimsForProfile(doc));
    // A failed assertion here leaves only this helper, not the test that called it.
    ASSERT_EQ(await(container->read(authSessionProvider).signIn(email, "secret1")), std::nullopt);
  }
  void chooseSchool(const QString& id) {
    await(read(selectedSchoolProvider).select(School::fromFirestore(id, {{"name", "Alpha"}})));
  }

  QWidget* open(const QString& location, QSize size = {1280, 720}) {
    window.reset();
    router.reset();
    drainEvents();
    router = screensRouter(campusManagementScreens(), container);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push(location);
    drainEvents();
    return router->currentPage();
  }
  // The cast gives null when the router ended on another page, so callers check the result before
  // using it.
  DocumentVaultPage* openVault(QSize size = {1280, 720}) {
    return qobject_cast<DocumentVaultPage*>(open("/document_vault", size));
  }
  LostFoundPage* openLostFound(QSize size = {1280, 720}) {
    return qobject_cast<LostFoundPage*>(open("/lost_found", size));
  }

  QString snack() const { return visibleSnackText(window.get()); }
  std::shared_ptr<kit::AppRouter> router;
  int m_accounts = 0;
  std::unique_ptr<QWidget> window;
};

}  // namespace campus_test
