#pragma once

// A device for the school registry's pages: the bundled location list, fake file selection and URL
// launching plugins, and the wizard's route with a plain page for "/schools" in a router shown in a
// window, in English unless a test switches.
#include "core/platform/app_plugins.h"
#include "core/routing/presentation/app_router.h"
#include "core/school_context/data/india_location_registry.h"
#include "core/theme/app_fonts.h"
#include "engine/plugin_registry.h"
#include "engine/plugins/file_selector.h"
#include "engine/plugins/url_launcher.h"
#include "features/schools/presentation/add_school_page.h"
#include "kit/router.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"

#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/window_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>

namespace schools_test {

using namespace lumora::test;

// Keeps every address it is asked to open.
class FakeUrlLauncher : public engine::UrlLauncher {
 public:
  QList<QUrl> launched;
  bool canLaunch(const QUrl&) const override { return true; }
  bool launch(const QUrl& url) override {
    launched << url;
    return true;
  }
};

class SchoolsFixture : public AppTestDevice {
 protected:
  void SetUp() override {
    auto picker = std::make_unique<FakeFileSelector>();
    selector = picker.get();
    registry.registrarForPlugin("file_selector").addPlugin(std::move(picker));
    auto launcher = std::make_unique<FakeUrlLauncher>();
    urls = launcher.get();
    registry.registrarForPlugin("url_launcher").addPlugin(std::move(launcher));
    AppTestDevice::SetUp();
    AppFonts::ensureLoaded();
    AppLocale::setHindi(false);
    await(IndiaLocationRegistry::ensureLoaded());
  }
  void TearDown() override {
    closeDialogs();
    window.reset();
    router.reset();
    drainEvents();
    AppTestDevice::TearDown();
  }
  std::vector<kit::Override> extraOverrides() override {
    return {appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(&registry))};
  }

  // The wizard at its route, with "/schools" as a plain page, under the route guard.
  AddSchoolPage* openWizard(int width = 1280, int height = 900) {
    std::vector<kit::Route> routes;
    routes.push_back(slidePage("/schools/add", "schoolAdd",
                               [](const kit::RouterState&) -> QWidget* { return new AddSchoolPage; }));
    for (const char* path : {"/schools", "/login", "/admin", "/principal"}) {
      routes.push_back(slidePage(QString::fromLatin1(path), {}, [](const kit::RouterState& s) -> QWidget* {
        auto* page = new QLabel(s.path);
        page->setObjectName(QStringLiteral("plainPage"));
        return page;
      }));
    }
    router = createAppRouter(*container, std::move(routes));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), width, height);
    router->go("/schools/add");
    drainEvents();
    return router->view()->findChild<AddSchoolPage*>();
  }
  QString location() const { return router->currentLocation(); }

  // The open dialog named `name` (AppDialog's `name`Dialog), or null.
  static AppDialog* dialog(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<AppDialog*>(w);
      if (d && d->isVisible() && d->objectName() == name + "Dialog") return d;
    }
    return nullptr;
  }
  static QString dialogText(AppDialog* d, const QString& textName) {
    auto* label = d->findChild<QLabel*>(textName);
    return label ? label->text() : QString();
  }
  static void closeDialogs() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<AppDialog*>(w); d && d->isVisible()) d->done(QDialog::Accepted);
    }
    drainEvents();
  }
  static QString snack(const QWidget* context) {
    AppSnackBar* bar = AppSnackBar::current(context);
    return bar ? bar->text() : QString();
  }
  static void click(QWidget* w) {
    ASSERT_TRUE(w);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drainEvents();
  }

  engine::PluginRegistry registry;
  FakeFileSelector* selector = nullptr;
  FakeUrlLauncher* urls = nullptr;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;
};

}  // namespace schools_test
