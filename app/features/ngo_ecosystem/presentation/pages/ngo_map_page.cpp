/*
 * Shows stored sites as cards under a fixed picture panel and copies a site's map link on request.
 * A stack switches between a progress view and this list; the constructor builds both, renders an
 * empty list, then subscribes to the store. From then on each feed passes through _render, which
 * replaces the cards and the row records together and picks the view. Default sites placed for an
 * administrator are not drawn directly: they reach the page through the same feed.
 */
#include "features/ngo_ecosystem/presentation/pages/ngo_map_page.h"

#include "core/config/deployment_settings.h"
#include "core/navigation/app_page_scaffold.h"
#include "features/ngo_ecosystem/presentation/ngo_ecosystem_look.h"
#include "features/ngo_ecosystem/presentation/widgets/ngo_page_parts.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/page_column.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The school case leaves the switch and shares the final return, so a value outside the named
// types also gets an icon. Without a default label the compiler can warn when a new type is not
// handled.
AppIcon mapLocationIcon(MapLocationType type) {
  switch (type) {
    case MapLocationType::project: return AppIcons::construction;
    case MapLocationType::plantation: return AppIcons::park;
    case MapLocationType::school: break;
  }
  return AppIcons::school;
}

// The fixed picture over the list: a map icon and the region's line in both languages.
class NgoMapPanel : public QWidget {
 public:
  NgoMapPanel() {
    setObjectName(QStringLiteral("mapPanel"));
    setFixedHeight(180);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(AppSpace::l, AppSpace::l, AppSpace::l, AppSpace::l);
    layout->setSpacing(AppSpace::xs);
    layout->addStretch();
    layout->addWidget(new AppIconView(AppIcons::map, QColor::fromRgba(NgoLook::mark), {.size = 64}), 0,
                      Qt::AlignHCenter);
    layout->addWidget(new AppText(BiText("Rajasthan — School & Project Locations"),
                                  {.role = AppType::title, .color = NgoLook::mark, .align = Qt::AlignCenter}));
    layout->addWidget(new AppText(BiText("राजस्थान — स्कूल और प्रोजेक्ट स्थान"),
                                  {.role = AppType::body, .color = NgoLook::mark, .align = Qt::AlignCenter}));
    layout->addStretch();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(NgoLook::mapPanelBorder), 1));
    p.setBrush(QColor::fromRgba(NgoLook::mapPanel));
    // The one-pixel pen is centred on the outline, so the rectangle is moved in by half a pixel.
    // At a height of 180 the outline runs from 0.5 to 179.5 and the stroke fills 0 to 180; without
    // the inset half of it would be clipped.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::m, AppRadius::m);
  }
};

}  // namespace

NgoMapPage::NgoMapPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_mapHost(container.read(deploymentSettingsProvider).mapSearchHost) {
  setObjectName(QStringLiteral("ngoMapPage"));
  NgoEcosystemService& store = container.read(ngoEcosystemServiceProvider);

  auto* views = new QWidget;
  m_views = new QStackedLayout(views);
  // Created without a parent; adding it to the stack below gives it one, as it does for m_body.
  m_progress = new QWidget;
  auto* centred = new QVBoxLayout(m_progress);
  centred->addWidget(new CircularProgress(AppColors::color(AppColors::primary)), 0, Qt::AlignCenter);
  auto* column = new PageColumn({.width = PageColumn::Width::wide, .name = QStringLiteral("mapColumn")});
  m_body = column;
  column->add(new NgoMapPanel);
  column->addSpacing(AppSpace::l);
  m_list = ngoListArea(column);
  column->addStretch();
  m_views->addWidget(m_progress);
  m_views->addWidget(m_body);
  AppPageScaffold::fill(this, container, BiText("Map", "मानचित्र"), views);

  // Needs m_views, m_progress, m_body and m_list to be set, so it comes after the layout is built.
  // It puts the page in its waiting state before the first feed.
  _render({});
  // The stream is declared before the subscription in the class, so on destruction the
  // subscription goes first.
  m_stream = store.watchMapLocations();
  m_subscription = m_stream->listen([this](const NgoFeed<MapLocation>& feed) { _render(feed.items); });
  // Only the NGO's administrators place sites; a visitor's opening writes nothing. The outcome is not
  // shown: without sites the progress indicator stays.
  if (store.callerIsAdministrator()) {
    // A zero timer runs once control is back in the event loop, after the constructor has
    // finished. With the page as its context it is dropped if the page is destroyed first. The
    // lambda holds a plain pointer to the store, which must still exist then.
    QTimer::singleShot(0, this, [seeder = &store] { seeder->startSeedingDefaultLocations(); });
  }
}

QString NgoMapPage::subtitleOf(const MapLocation& location) {
  return labelOf(location.type) + QStringLiteral(" · ") + QString::number(location.latitude, 'f', 4) +
         QStringLiteral(", ") + QString::number(location.longitude, 'f', 4);
}

// Asks the stack itself, so there is no separate flag to keep in step with the view.
bool NgoMapPage::showsProgress() const { return m_views->currentWidget() == m_progress; }

// Each call rebuilds the list from the whole feed; nothing is merged with the earlier rows. The
// row records point to buttons inside the cards, so both are cleared together, and a copy pointer
// taken from rows() must not be kept across a feed.
void NgoMapPage::_render(const QList<MapLocation>& stored) {
  ngoClearList(m_list);
  m_rows.clear();
  m_views->setCurrentWidget(stored.isEmpty() ? m_progress : m_body);
  for (const MapLocation& location : stored) {
    Row shown{.icon = mapLocationIcon(location.type),
              .name = location.name,
              .subtitle = subtitleOf(location),
              .link = location.mapsUrl(m_mapHost)};
    // The button's handler runs long after this loop's locals are gone, so it captures its own
    // copy of the link.
    const QString link = shown.link;
    shown.copy = new IconButton(AppIcons::openInNew, BiText("Copy map link", "मानचित्र लिंक कॉपी करें"),
                                [this, link] { _copy(link); }, {.color = AppColors::primary});
    shown.copy->setObjectName(QStringLiteral("mapCopyLink"));
    AppCard* card = ngoRowCard(QStringLiteral("mapLocationCard"),
                               new AppIconView(shown.icon, QColor::fromRgba(NgoLook::mark), {.size = 28}),
                               {ngoPlainText(shown.name, {.role = AppType::bodyLarge.weighted(600)}),
                                ngoPlainText(shown.subtitle, {.color = AppColors::secondaryText})},
                               {shown.copy});
    m_list->addWidget(card);
    // Appended last, when the copy button is set, because the list stores a copy of the record.
    m_rows.append(shown);
  }
}

void NgoMapPage::_copy(const QString& link) {
  QGuiApplication::clipboard()->setText(link);
  AppSnackBar::show(this, QStringLiteral("Google Maps link copied: ") + link);
}
