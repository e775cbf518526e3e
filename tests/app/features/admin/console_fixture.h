#pragma once

// A device signed in for the console tests, with the console's routes (and plain pages for the
// locations the console leaves) in a router shown in a window.
#include "core/routing/presentation/app_router.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/theme/app_fonts.h"
#include "features/admin/presentation/super_admin_shell.h"
#include "kit/router.h"
#include "core/routing/presentation/app_router.h"

#include "support/app_test_device.h"
#include "support/window_util.h"

#include <QAbstractButton>
#include <QTest>

namespace admin_test {

using namespace lumora::test;

class ConsoleFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    await(IndiaLocationRegistry::ensureLoaded());
  }
  void TearDown() override {
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }

  // The console's routes and a plain page for each location outside it that the console opens.
  void startRouter(int width = 1280, int height = 800) {
    std::vector<kit::Route> routes;
    for (const char* path : {"/login", "/settings", "/branding", "/disaster_recovery", "/user_management"}) {
      routes.push_back(slidePage(QString::fromLatin1(path), {}, [](const kit::RouterState& s) -> QWidget* {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("plain:") + s.path);
        return page;
      }));
    }
    for (kit::Route& r : buildAppRoutes(*container)) {
      if (r.isShell()) routes.push_back(std::move(r));  // the console
    }
    router = createAppRouter(*container, std::move(routes));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), width, height);
  }

  void go(const QString& location) {
    router->go(location);
    drainEvents();
  }

  SuperAdminShell* shell() const { return router->view()->findChild<SuperAdminShell*>(); }

  template <class T = QWidget>
  static T* find(const QWidget* root, const QString& name) {
    for (T* w : root->findChildren<T*>(name))
      if (w->isVisibleTo(root->window())) return w;
    return nullptr;
  }

  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drainEvents();
  }

  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace admin_test
