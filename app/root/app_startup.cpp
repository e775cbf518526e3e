/*
 * Runs the program's start-up and shows its progress on one stacked widget. start() puts up the
 * splash, makes the provider container on the first run and launches a detached coroutine; that
 * awaits the bootstrap steps and then calls _succeeded() or _failed(), which swap in the
 * application or the error screen. m_running stays set from start() until one of these is called.
 */
#include "root/app_startup.h"

#include "core/export/erp_export_service.h"
#include "core/platform/app_plugins.h"
#include "core/platform/file_dialog_language.h"
#include "core/startup/app_bootstrap.h"
#include "core/startup/presentation/bootstrap_error_screen.h"
#include "core/startup/presentation/bootstrap_splash.h"
#include "core/startup/error_guard.h"
#include "features/online_class/data/online_class_link_service.h"
#include "root/tessaro_app.h"
#include "engine/plugins/file_selector.h"
#include "engine/plugins/sharing.h"
#include "kit/async.h"
#include "kit/provider.h"

#include <QPointer>

namespace {

// Parameters are taken by value so that they live in the coroutine's frame; references to the
// caller's lambdas would dangle after the first suspension.
QCoro::Task<> runStartup(QPointer<AppStartup> owner, kit::ProviderContainer* container, AppBootstrap::Steps steps,
                         std::function<void()> succeeded, std::function<void(QString)> failed) {
  QString failure;
  try {
    co_await AppBootstrap::run(*container, std::move(steps));
  } catch (...) {
    failure = kit::describeException(std::current_exception());
    ErrorGuard::report(failure, QStringLiteral("start-up"));
  }
  // The widget may have been deleted while the steps were awaited, and the callbacks use self
  // without a test of their own.
  if (!owner) co_return;
  if (failure.isEmpty()) {
    succeeded();
  } else {
    failed(failure);
  }
}

}  // namespace

AppStartup::AppStartup(const engine::PluginRegistry* plugins, QWidget* parent)
    : QStackedWidget(parent), m_plugins(plugins) {
  m_steps.startLinkImport = startOnlineClassLinkImport;
  setObjectName(QStringLiteral("appStartup"));
  setWindowTitle(QStringLiteral("Lumora"));
  if (auto* files = m_plugins ? m_plugins->find<engine::FileSelector>() : nullptr)
    followLanguageInFileDialogs(*files, this);
  _show(new BootstrapSplash);
}

AppStartup::~AppStartup() {
  // Pages hold references into the container: they go first.
  while (count() > 0) delete widget(0);
  if (m_container) m_container->dispose();
  // Another container may have become current in the meantime; that one is left in place.
  if (kit::ProviderContainer::current() == m_container.get()) kit::ProviderContainer::setCurrent(nullptr);
}

void AppStartup::start() {
  if (m_running) return;
  m_running = true;
  _show(new BootstrapSplash);
  if (!m_container) {
    std::vector<kit::Override> overrides;
    overrides.push_back(appPluginsProvider.overrideWithValue(std::make_shared<AppPlugins>(m_plugins)));
    m_container = std::make_unique<kit::ProviderContainer>(std::move(overrides));
    kit::ProviderContainer::setCurrent(m_container.get());
  }
  QPointer<AppStartup> self(this);
  kit::detached(runStartup(
                    self, m_container.get(), m_steps, [self] { self->_succeeded(); },
                    [self](const QString& failure) { self->_failed(failure); }),
                QStringLiteral("start-up"));
}

void AppStartup::_succeeded() {
  m_running = false;
  // Without a sharing plugin the export service's share target is not touched.
  if (auto* sharing = m_container->read(appPluginsProvider).find<engine::Sharing>()) {
    ErpExportService::setShareTarget(std::make_shared<PluginShareTarget>(*sharing));
  }
  _show(new TessaroApp(*m_container));
}

void AppStartup::_failed(const QString& failure) {
  m_running = false;
  // A half-built cloud client or store must not be reused by the next attempt.
  m_container->dispose();
  QPointer<AppStartup> self(this);
  _show(new BootstrapErrorScreen(failure, [self] {
    if (self) self->start();
  }));
}

void AppStartup::_show(QWidget* screen) {
  QWidget* old = m_screen;
  m_screen = screen;
  addWidget(screen);
  setCurrentWidget(screen);
  if (old) {
    removeWidget(old);
    // Retry calls start() from within the error screen, so that screen cannot be deleted on the
    // spot while its handler is still running.
    old->deleteLater();
  }
}
