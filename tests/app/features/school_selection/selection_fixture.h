/*
 * Puts the school-choice pages behind a real router inside a test device, so that a test can drive
 * them through routes as the program does. A test usually fills the location registry and the
 * server's schools first, sets the session, then opens a window at a route and asks for the
 * current page or location. The session and the selected school live in the device's provider
 * container, which the pages and the guard helper both read. The location registry is shared by
 * the whole process, so it is reset before and after each test.
 */
#pragma once

#include "core/auth/domain/app_user.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/routing/route_guard.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/school_selection/presentation/public_school_finder_page.h"
#include "features/school_selection/presentation/school_preview_page.h"
#include "features/school_selection/presentation/school_selection_wizard_page.h"
#include "kit/router.h"

#include "support/app_test_device.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QFile>
#include <QLabel>

#include <memory>

namespace lumora::test {

// Uttar Pradesh with one district of two tehsils and one without tehsils, and Delhi.
inline const QByteArray kSmallLocations = R"({
  "states": ["Uttar Pradesh", "Delhi"],
  "hierarchy": {
    "Uttar Pradesh": {"Lucknow": ["Malihabad", "Bakshi Ka Talab"], "Agra": []},
    "Delhi": {"New Delhi": []}
  }
})";

// The device showing the school-choice pages in a router, in English, with a location registry of its
// own. The other routes are plain pages named after their path.
class SelectionFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    // The base goes first because the lines below already read from its container.
    AppTestDevice::SetUp();
    AppLocale::setHindi(false);
    // The registry is reached through static calls, so places loaded by an earlier test would
    // otherwise still be there.
    IndiaLocationRegistry::resetForTesting();
    container->read(authSessionProvider).setState(AuthSessionState::signedOut());
  }

  void TearDown() override {
    // The window shows the router's view, so it goes before the router. Events still queued by
    // either are then run before the base takes the device down.
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
    IndiaLocationRegistry::resetForTesting();
  }

  // The registry loads from a path, so the JSON goes through a real file, closed before loading so
  // that all bytes are written. A failed open ends only this helper, not the calling test.
  void loadLocations(const QByteArray& json = kSmallLocations) {
    const QString path = freshDir(QStringLiteral("locations")) + QStringLiteral("/asset.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    file.close();
    await(IndiaLocationRegistry::ensureLoaded(path));
  }

  // Writes straight to the server's store, and returns only once the write is done.
  void putSchool(const QString& id, const cloud::Map& data) {
    await(cloudApp->serverFirestore().collection(QStringLiteral("schools")).doc(id).set(data));
  }

  School schoolOf(const QString& id, const cloud::Map& data) { return School::fromFirestore(id, data); }

  // The selected school has finished loading (with nothing stored: none).
  void waitForSelection() {
    // A timeout records a failure but returns only from this helper; the test goes on unless it
    // checks for that.
    ASSERT_TRUE(spinUntil([this] { return !container->read(selectedSchoolProvider).state().isLoading(); }));
  }

  // Sets the session state directly: no password is checked and no account is created on the
  // server. The user is approved and belongs to "own-school" whatever the role.
  void signIn(UserRole role) {
    AppUser u;
    u.uid = QStringLiteral("u1");
    u.name = QStringLiteral("Asha Verma");
    u.role = role;
    u.schoolId = QStringLiteral("own-school");
    u.status = UserAccountStatus::approved;
    container->read(authSessionProvider).setState(AuthSessionState{AuthPhase::authenticated, u, false});
  }

  // What the route guard decides for `location` with the current session and selection.
  std::optional<QString> guard(const QString& location) {
    const auto& session = container->read(authSessionProvider).state();
    const auto& selected = container->read(selectedSchoolProvider).state();
    SelectedSchoolState school = SelectedSchoolState::none();
    if (selected.isLoading()) school = SelectedSchoolState::loading();
    // The outer check asks whether loading gave a result, the inner one whether that result names
    // a school; a finished load without a school stays "none". This comes after the loading check,
    // so a known school wins if both hold.
    if (selected.hasValue() && selected.value()->has_value()) {
      school = SelectedSchoolState::selected((*selected.value())->id);
    }
    return RouteGuard::redirect(session.phase,
                                session.user ? std::optional<UserRole>(session.user->role) : std::nullopt,
                                school, location);
  }

  // Builds a new router and window on each call. The page builders capture the fixture, so the
  // router must not be used after it.
  void showWindow(const QString& initial, const QVariant& extra = {}, int width = 1280, int height = 720) {
    std::vector<kit::Route> routes{
        kit::Route{.path = QStringLiteral("/school_select"),
                   .builder = [this](const kit::RouterState& s) -> QWidget* {
                     return SchoolSelectionWizardPage::fromRoute(*container, s);
                   }},
        kit::Route{
            .path = QStringLiteral("/school_preview"),
            .builder = [this](const kit::RouterState& s) -> QWidget* { return SchoolPreviewPage::fromRoute(*container, s); }},
        kit::Route{.path = QStringLiteral("/school_finder"),
                   .builder = [this](const kit::RouterState&) -> QWidget* { return new PublicSchoolFinderPage(*container); }},
    };
    for (const char* path : {"/", "/login", "/smart_board", "/principal", "/attendance", "/fees"}) {
      routes.push_back(
          kit::Route{.path = QString::fromLatin1(path), .builder = [](const kit::RouterState& s) {
                       auto* page = new QLabel(s.path);
                       page->setObjectName(QStringLiteral("plainPage"));
                       return page;
                     }});
    }
    kit::RouterConfig config;
    config.routes = std::move(routes);
    router = std::make_unique<kit::AppRouter>(std::move(config));
    // Without animations a page change needs no running time, so draining events is enough before
    // a test looks at the page.
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), width, height);
    router->go(initial, extra);
    drainEvents();
  }

  template <class T>
  T* page() const {
    // Null when the current page is of another type, which lets a test check which page a route
    // opened.
    return qobject_cast<T*>(router->currentPage());
  }
  QString location() const { return router->currentLocation(); }

  // A picture of the window for a person to look at.
  void saveScreenshot(const QString& name) {
    drainEvents(10);
    EXPECT_FALSE(savePicture(*window, name).isEmpty()) << name.toStdString();
  }

  std::unique_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace lumora::test
