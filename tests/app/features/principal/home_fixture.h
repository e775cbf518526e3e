#pragma once

// A device for the role homes: the principal and NGO dashboards at their routes in a router under the
// route guard, every screen their tiles and controls open a plain page (the add-teacher page, the user
// list and the school choice real), a clock standing at 5 March 2026 10:00 and a route check that
// answers yes unless a test hands in another. English unless a test switches.
#include "core/routing/presentation/app_screens.h"
#include "core/routing/presentation/app_router.h"
#include "core/theme/app_fonts.h"
#include "features/admin/presentation/add_teacher_page.h"
#include "features/admin/presentation/user_management_page.h"
#include "features/ngo/presentation/pages/ngo_dashboard_page.h"
#include "features/principal/presentation/pages/principal_dashboard_page.h"
#include "features/school_selection/presentation/school_selection_wizard_page.h"
#include "kit/clock.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"

#include "support/app_test_device.h"
#include "support/window_util.h"

#include <QApplication>
#include <QLabel>
#include <QSet>
#include <QTest>

#include <memory>

namespace home_test {

using namespace lumora::test;

class HomeFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
    at(kit::LocalDateTime(2026, 3, 5, 10, 0));
    ScreenEntries::setCheck([](const QString&) { return true; });
  }
  void TearDown() override {
    closeDialogs();
    window.reset();
    router.reset();
    drainEvents();
    ScreenEntries::setCheck({});
    AppTestDevice::TearDown();
  }

  void at(const kit::LocalDateTime& time) { fake.clock.setNowMicros(time.toUtcMicros()); }

  // Every location the homes lead to, besides the homes themselves.
  static QSet<QString> leadsTo() {
    QSet<QString> out{"/smart_board", "/timetable", "/ai_teaching_analytics", "/admin", "/login", "/teacher"};
    for (const auto& s : PrincipalDashboardPage::tileSections()) {
      for (const auto& t : s.tiles) out << t.route;
    }
    for (const auto& s : NgoDashboardPage::tileSections()) {
      for (const auto& t : s.tiles) out << t.route;
    }
    return out;
  }

  // The router at `location` in a window of `size`.
  void showAt(const QString& location, QSize size = {1280, 720}) {
    std::vector<kit::Route> routes;
    routes.push_back(slidePage("/principal", "principal", [this](const kit::RouterState&) -> QWidget* {
      return new PrincipalDashboardPage(*container);
    }));
    routes.push_back(
        slidePage("/ngo", "ngoDashboard", [this](const kit::RouterState&) -> QWidget* { return new NgoDashboardPage(*container); }));
    routes.push_back(
        slidePage("/add_teacher", "addTeacher", [this](const kit::RouterState&) -> QWidget* { return new AddTeacherPage(*container); }));
    routes.push_back(slidePage("/user_management", "userManagement",
                               [this](const kit::RouterState&) -> QWidget* { return new UserManagementPage(*container); }));
    routes.push_back(slidePage("/school_select", "schoolSelect", [this](const kit::RouterState& s) -> QWidget* {
      return SchoolSelectionWizardPage::fromRoute(*container, s);
    }));
    for (const QString& path : leadsTo()) {
      if (path == "/add_teacher" || path == "/user_management") continue;
      routes.push_back(slidePage(path, {}, [](const kit::RouterState& s) -> QWidget* {
        auto* page = new QLabel(s.path);
        page->setObjectName(QStringLiteral("plainPage"));
        return page;
      }));
    }
    router = createAppRouter(*container, std::move(routes));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), size.width(), size.height());
    router->go(location);
    drainEvents();
  }
  QString location() const { return router->currentLocation(); }

  // The page of `P` on top of the router, or null.
  template <class P>
  P* shown() const {
    QWidget* current = router ? router->currentPage() : nullptr;
    if (!current) return nullptr;
    if (auto* self = qobject_cast<P*>(current)) return self;
    return current->findChild<P*>();
  }
  // The plain page's path on top, or empty.
  QString plainPageOnTop() const {
    auto* label = shown<QLabel>();
    return label && label->objectName() == "plainPage" ? label->text() : QString();
  }

  // The open dialog named `name` (AppDialog's `name`Dialog), or null.
  static AppDialog* dialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<AppDialog*>(w);
      if (d && d->isVisible() && d->objectName() == name + "Dialog") return d;
    }
    return nullptr;
  }
  static void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible()) d->done(QDialog::Rejected);
    }
    drainEvents();
  }
  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drainEvents();
  }
  // The routes of the tiles a page shows, in order.
  static QStringList tileRoutes(const QWidget* page) {
    QStringList out;
    for (const QWidget* tile : page->findChildren<QWidget*>()) {
      if (tile->objectName().startsWith("tile:")) out << tile->objectName().mid(5);
    }
    return out;
  }

  kit::ScopedFakeClock fake;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace home_test
