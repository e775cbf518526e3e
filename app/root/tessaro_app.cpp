#include "root/tessaro_app.h"

#include "core/database/presentation/local_database_banner.h"
#include "core/l10n/locale_notifier.h"
#include "core/offers/presentation/offer_banner.h"
#include "core/tts/presentation/sound_device_notice_host.h"
#include "core/update/presentation/force_update_gate.h"
#include "core/update/presentation/update_banner.h"
#include "core/remote/presentation/remote_key_listener.h"
#include "core/routing/presentation/app_router.h"
#include "core/startup/presentation/bootstrap_splash.h"
#include "core/sync/offline_bootstrap.h"
#include "core/sync/presentation/sync_status_banner.h"
#include "core/theme/app_theme.h"
#include "core/ui/ui_scale_wrapper.h"
#include "features/content/presentation/providers/selected_chapter_notifier.h"
#include "features/school_bell/data/announcement_engine.h"
#include "features/smart_board/session/session_controller.h"

#include <QApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

TessaroApp::TessaroApp(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("tessaroApp"));
  setWindowTitle(QStringLiteral("Lumora"));
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) AppTheme::light().apply(*app);
  container.read(localeProvider);  // loads the stored language before the first page is built
  // Held by the container for the application's lifetime: the local store's start-up runs once.
  container.read(offlineBootstrapProvider);
  // The school bell, likewise: switched off, its first look reads the settings box and nothing else.
  container.read(announcementEngineProvider);
  // Before any screen can scan: the first pick of a chapter follows scans that end after its
  // creation, and a scan the principal's launcher ends before the board opens is one of them.
  container.read(selectedChapterProvider);
  // From the first sign-in on: the board's lesson state ends with the user it belongs to.
  container.read(sessionControllerProvider);

  auto* backdrop = new QWidget;
  backdrop->setObjectName(QStringLiteral("rootBackdrop"));
  backdrop->setAutoFillBackground(true);
  QPalette palette = backdrop->palette();
  palette.setColor(QPalette::Window, QColor::fromRgba(kBackdrop));
  backdrop->setPalette(palette);
  m_column = new QVBoxLayout(backdrop);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);

  m_pageArea = new QStackedWidget(backdrop);
  m_missingPage = new BootstrapSplash(m_pageArea);
  m_pageArea->addWidget(m_missingPage);
  m_router = &container.read(appRouterProvider);
  m_pageArea->addWidget(m_router->view());
  // Offer, update, sync status and an unreadable local database stand above every page, in that
  // order; each takes no height while it has nothing to show. The gate replaces the page area when an update is mandatory.
  m_column->addWidget(new OfferBanner(container, backdrop));
  m_column->addWidget(new UpdateBanner(container, backdrop));
  m_column->addWidget(new SyncStatusBanner(container, backdrop));
  m_column->addWidget(new LocalDatabaseBanner(container, backdrop));
  m_column->addWidget(new ForceUpdateGate(container, m_pageArea, backdrop), 1);

  // A PC without a sound device or microphone is told once, whichever voice feature finds it out.
  new SoundDeviceNoticeHost(this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new RemoteKeyListener(new UiScaleWrapper(backdrop)));

  connect(m_router, &kit::AppRouter::stackChanged, this, [this] { _syncPageArea(); });
  _syncPageArea();
}

bool TessaroApp::showsMissingPage() const { return m_pageArea->currentWidget() == m_missingPage; }

void TessaroApp::_syncPageArea() {
  m_pageArea->setCurrentWidget(m_router->currentPage() ? m_router->view() : m_missingPage);
}
