#pragma once

// The app test device for the lesson content pages (the file library, the class register): fake file
// pickers, a fake media engine and a fake PDF viewer (the players these pages open need the last two),
// the scan set by hand, and the pages in a router of plain stand-in pages, shown in a window.
#include "core/auth/session/auth_session_notifier.h"
#include "core/platform/app_plugins.h"
#include "engine/plugin_registry.h"
#include "features/content/presentation/providers/content_scan_notifier.h"
#include "kit/router.h"
#include "support/app_test_device.h"
#include "support/fake_file_selector.h"
#include "support/fake_media_engine.h"
#include "support/fake_pdf_viewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace lumora::test {

class ContentPagesDevice : public AppTestDevice {
 protected:
  std::vector<kit::Override> extraOverrides() override {
    if (!m_registry) {
      m_registry = std::make_unique<engine::PluginRegistry>();
      auto picker = std::make_unique<FakeFileSelector>();
      files = picker.get();
      m_registry->registrarForPlugin("file_selector").addPlugin(std::move(picker));
      auto fakeMedia = std::make_unique<FakeMediaEngine>();
      media = fakeMedia.get();
      m_registry->registrarForPlugin("media_engine").addPlugin(std::move(fakeMedia));
      auto fakePdf = std::make_unique<FakeStudyPdfViewer>();
      pdf = fakePdf.get();
      m_registry->registrarForPlugin("study_pdf_viewer").addPlugin(std::move(fakePdf));
    }
    std::vector<kit::Override> overrides{
        appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(m_registry.get()))};
    if (m_user)
      overrides.push_back(currentUserProvider.overrideWithValue(std::make_shared<AppUser>(*m_user)));
    return overrides;
  }

  void TearDown() override {
    closeWindow();
    AppTestDevice::TearDown();
  }

  void setScanned(QList<ChapterContent> chapters, std::optional<QString> path = std::nullopt) {
    read(contentScanProvider)
        .setState(ScanState{ScanStatus::done, std::move(chapters), std::nullopt, std::move(path)});
  }

  // The program started again over the same boxes (and with the role of useRole).
  void restart() {
    closeWindow();
    kit::ProviderContainer::setCurrent(nullptr);
    container = start(extraOverrides());
    kit::ProviderContainer::setCurrent(container.get());
  }
  // A program of its own in which a user of `role` is shown as signed in.
  void useRole(UserRole role) {
    AppUser user = demoTeacherProfile();
    user.role = role;
    m_user = user;
    restart();
  }

  // `routes` in a router (with a plain page at "/" and stand-ins named after their paths for
  // `plain`), in a window of `size`, with `location` pushed over "/".
  void openRouter(std::vector<kit::Route> routes, const QStringList& plain, const QString& location,
                  QSize size = {1280, 720}) {
    closeWindow();
    kit::RouterConfig config;
    config.routes.push_back(
        kit::Route{.path = "/", .builder = [](const kit::RouterState&) { return new QWidget; }});
    for (kit::Route& r : routes) config.routes.push_back(std::move(r));
    for (const QString& path : plain) {
      config.routes.push_back(kit::Route{.path = path, .builder = [path](const kit::RouterState&) {
                                           auto* page = new QWidget;
                                           page->setObjectName(path);
                                           return page;
                                         }});
    }
    router = std::make_shared<kit::AppRouter>(std::move(config));
    router->setAnimationsEnabled(false);
    window = showInWindow(router->view(), size.width(), size.height());
    router->push(location);
    drainEvents();
  }
  void closeWindow() {
    window.reset();
    router.reset();
    drainEvents();
  }
  QString location() const { return router ? router->currentLocation() : QString(); }

  static QString writeFile(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }

  FakeFileSelector* files = nullptr;
  FakeMediaEngine* media = nullptr;
  FakeStudyPdfViewer* pdf = nullptr;
  std::shared_ptr<kit::AppRouter> router;
  std::unique_ptr<QWidget> window;

 private:
  std::unique_ptr<engine::PluginRegistry> m_registry;
  std::optional<AppUser> m_user;
};

}  // namespace lumora::test
