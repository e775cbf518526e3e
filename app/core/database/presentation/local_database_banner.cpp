/*
 * Paints a warning strip, with a button to the offline page, while the local database file is
 * unreadable. Each status change runs _refresh(), which sets m_shown and the text and leaves
 * showing to _syncVisibility(). m_shown is the wanted visibility and can differ from the real one:
 * a strip without a parent stays hidden until event() sees it placed.
 */
#include "core/database/presentation/local_database_banner.h"

#include "core/database/local_database_status.h"
#include "core/l10n/app_locale.h"
#include "core/routing/presentation/app_router.h"
#include "core/routing/presentation/screen_target.h"
#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace {

// Names only the folder; the file name and the reason are shown by the card on the offline page.
BiText unreadableFileMessage(const LocalDatabaseStatus& status) {
  const QString folder = status.folder();
  return BiText(QStringLiteral("The local data file could not be read (folder: %1). Nothing was deleted. "
                               "Restore a school backup, or ask your administrator.")
                    .arg(folder),
                QStringLiteral("लोकल डेटा फ़ाइल पढ़ी नहीं जा सकी (फ़ोल्डर: %1)। कुछ भी मिटाया नहीं गया। "
                               "स्कूल का बैकअप वापस लाएँ, या अपने एडमिन से पूछें।")
                    .arg(folder));
}

}  // namespace

LocalDatabaseBanner::LocalDatabaseBanner(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_text(new AppText({}, {.role = AppType::label,
                              .color = AppColors::onDark,
                              .name = QStringLiteral("localDatabaseBannerText")})),
      m_open(new AppButton(BiText("Offline & Sync", "ऑफ़लाइन और सिंक"),
                           [this] {
                             // The page that moves the file aside and restores backups; the guard decides who
                             // may open it.
                             m_container.read(appRouterProvider).push("/offline_control"_screen);
                           },
                           {.tone = ButtonTone::onDark, .height = 32, .variant = AppButtonVariant::text})) {
  setObjectName(QStringLiteral("LocalDatabaseBanner"));
  // Takes the full width, while the height stays at what the row's contents ask for.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  m_open->setObjectName(QStringLiteral("localDatabaseBannerOpen"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 8, 6);
  row->setSpacing(AppSpace::s);
  row->addWidget(new AppIconView(AppIcons::warning, {.size = 20, .color = AppColors::onDark}), 0,
                 Qt::AlignVCenter);
  row->addWidget(m_text, 1);
  row->addWidget(m_open, 0, Qt::AlignVCenter);
  // Keeps the strip hidden if it is wanted but has no parent yet, as _syncVisibility() then
  // changes nothing.
  hide();
  m_container.listen(localDatabaseStatusProvider, this, [this] { _refresh(); });
  _refresh();
}

// Asks m_shown and not isVisible(), so the message is also given while the strip waits for a
// parent.
QString LocalDatabaseBanner::text() const {
  return m_shown ? m_text->text() : QString();
}

void LocalDatabaseBanner::_refresh() {
  const LocalDatabaseStatus& status = m_container.read(localDatabaseStatusProvider).state();
  m_shown = status.isUnreadable();
  m_text->setText(m_shown ? unreadableFileMessage(status) : BiText());
  _syncVisibility();
}

void LocalDatabaseBanner::_syncVisibility() {
  // A strip without a parent yet must not open a window of its own; it shows once it is placed.
  if (parentWidget() || !m_shown) setVisible(m_shown);
}

// Qt sends ParentChange once the new parent is set, and setParent() hides the widget, so the
// wanted visibility has to be applied again here.
bool LocalDatabaseBanner::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange) _syncVisibility();
  return QWidget::event(event);
}

// Fills the whole strip by hand; the icon, text and button are child widgets and are painted over
// it.
void LocalDatabaseBanner::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor::fromRgba(AppColors::dangerDark));
}
