#pragma once

#include "core/auth/domain/app_user.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/l10n/app_locale.h"
#include "core/navigation/app_chrome_host.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/navigation/common_app_bar.h"
#include "core/network/network_info.h"
#include "core/theme/app_fonts.h"
#include "kit/router.h"

#include "support/app_test_device.h"
#include "support/test_util.h"
#include "support/window_util.h"

#include <QLabel>

#include <functional>
#include <map>
#include <memory>

namespace lumora::test {

// A signed-in user of `role` for frame tests.
inline AppUser userOf(UserRole role, const QString& name = QStringLiteral("Asha Verma")) {
  AppUser u;
  u.uid = QStringLiteral("u-") + UserRoleX::name(role);
  u.name = name;
  u.email = UserRoleX::name(role).toLower() + QStringLiteral("@school.in");
  u.role = role;
  u.schoolId = QStringLiteral("s1");
  u.status = UserAccountStatus::approved;
  return u;
}

// One device with a window showing a router of framed test pages. Each page is framed by the scaffold
// with the options `optionsFor` gives for its path, and wrapped in the chrome host as every routed
// page is. The reachability stream is a plain notifier the test sets.
class FrameFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    AppFonts::ensureLoaded();
    AppTestDevice::SetUp();
    AppLocale::setHindi(false);
  }
  std::vector<kit::Override> extraOverrides() override {
    return {connectivityStreamProvider.overrideWithValue(connectivity)};
  }

  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  // Builds the router over the test pages and shows it in a window `width` logical pixels wide.
  void showWindow(int width = 1200, int height = 800, const QString& initial = QStringLiteral("/login")) {
    std::vector<kit::Route> routes;
    for (const char* path : {"/", "/login", "/students", "/erp", "/public", "/principal", "/smart_board",
                             "/ngo", "/admin", "/student", "/parent", "/settings", "/profile", "/test"}) {
      routes.push_back(kit::Route{.path = QString::fromLatin1(path), .builder = pageBuilder()});
    }
    routes.push_back(
        kit::Route{.path = QStringLiteral("/schools"),
                   .builder = pageBuilder(),
                   .routes = {kit::Route{.path = QStringLiteral("add"), .builder = pageBuilder()}}});
    kit::RouterConfig config;
    config.routes = std::move(routes);
    config.initialLocation = initial;
    if (leadSignedOutToLogin) {
      // What the route guard does on sign-out, without the rest of its rules.
      config.redirect = [this](const kit::RouterState& state) -> std::optional<QString> {
        const bool signedIn = container->read(authSessionProvider).state().user.has_value();
        if (signedIn || state.path == QStringLiteral("/login") || state.path == QStringLiteral("/"))
          return std::nullopt;
        return QStringLiteral("/login");
      };
    }
    router = std::make_unique<kit::AppRouter>(std::move(config));
    if (leadSignedOutToLogin)
      router->refreshOn(&container->read(authSessionProvider), &kit::NotifierBase::changed);
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), width, height);
    drainEvents();
  }

  kit::PageBuilder pageBuilder() {
    return [this](const kit::RouterState& state) -> QWidget* {
      auto* page = new QWidget;
      auto* body = new QLabel(QStringLiteral("Body of ") + state.path);
      body->setObjectName(QStringLiteral("testBody"));
      body->setAlignment(Qt::AlignCenter);
      const auto it = optionsFor.find(state.path);
      AppPageScaffold::fill(page, *container,
                            BiText(QStringLiteral("Page ") + state.path, QStringLiteral("पृष्ठ ") + state.path),
                            body, it == optionsFor.end() ? AppPageScaffoldOptions{} : it->second());
      return new AppChromeHost(*container, page);
    };
  }

  void signIn(UserRole role, const QString& name = QStringLiteral("Asha Verma")) {
    container->read(authSessionProvider)
        .setState(AuthSessionState{AuthPhase::authenticated, userOf(role, name), false});
    drainEvents();
  }

  void go(const QString& location) {
    router->go(location);
    drainEvents();
  }
  void push(const QString& location) {
    router->push(location);
    drainEvents();
  }

  // The frame of the page on top.
  AppPageScaffold* frame() const {
    QWidget* page = router->currentPage();
    return page ? page->findChild<AppPageScaffold*>() : nullptr;
  }

  template <class T = QWidget>
  T* inBar(const QString& name) const {
    AppPageScaffold* f = frame();
    if (!f || !f->appBar()) return nullptr;
    return f->appBar()->template findChild<T*>(name);
  }

  // Whether the bar's control `name` exists and is shown.
  bool shown(const QString& name) const {
    QWidget* w = inBar(name);
    return w && w->isVisibleTo(window.get());
  }

  // Saves a picture of the window for a person to look at; returns the saved path.
  QString saveScreenshot(const QString& name) {
    drainEvents();
    return savePicture(*window, name);
  }

  std::shared_ptr<kit::AsyncNotifier<bool>> connectivity = std::make_shared<kit::AsyncNotifier<bool>>();
  std::map<QString, std::function<AppPageScaffoldOptions()>> optionsFor;
  // Whether the router sends a signed-out user to "/login", as the route guard does.
  bool leadSignedOutToLogin = false;
  std::unique_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace lumora::test
