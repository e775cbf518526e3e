/*
 * Shows the health of a school's devices as three counters above one card per device. The
 * constructor builds a two-layer stack, a progress ring and the rows, then listens to the device
 * stream and finally schedules the seeding of sample rows. Each feed is redrawn in full by
 * _render, which derives the counters from the same list as the cards, so the two cannot disagree.
 */
#include "features/smart_campus/presentation/pages/device_health_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/smart_campus/presentation/smart_campus_look.h"
#include "kit/format.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

AppIcon deviceHealthIcon(SmartDeviceType type) {
  switch (type) {
    case SmartDeviceType::smartBoard: return AppIcons::smartDisplay;
    case SmartDeviceType::pc: return AppIcons::computer;
    case SmartDeviceType::tablet: return AppIcons::tablet;
    case SmartDeviceType::printer: return AppIcons::print;
    case SmartDeviceType::cctvCamera: return AppIcons::videoCamera;
  }
  // For a value outside the cases above; it gives the same icon as a pc, the type that unknown
  // stored text reads as.
  return AppIcons::computer;
}

// Tints the card with the text's own colour at a tenth of full opacity: 255 * 0.1 is 25.5, which
// qRound makes 26. The number's widget is named after the card, so "onlineCounter" contains
// "onlineCounterCount".
QWidget* deviceHealthCounter(int count, const char* label, QRgb colour, const QString& name) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .border = false,
                            .fill = qRgba(qRed(colour), qGreen(colour), qBlue(colour), qRound(255 * 0.1)),
                            .name = name});
  card->add(new AppText(BiText(QString::number(count)),
                        {.role = AppType::headline, .color = colour, .align = Qt::AlignCenter,
                         .name = name + QStringLiteral("Count")}));
  card->add(new AppText(BiText(label), {.role = AppType::caption, .color = colour, .align = Qt::AlignCenter}));
  return card;
}

}  // namespace

// Counts warning and offline directly and takes online as the remainder, so the three add up to
// the list's size.
DeviceHealthPage::Counts DeviceHealthPage::countsOf(const QList<SmartDeviceHealth>& devices) {
  Counts c;
  for (const SmartDeviceHealth& d : devices) {
    if (d.status == DeviceHealthStatus::warning) ++c.warning;
    if (d.status == DeviceHealthStatus::offline) ++c.offline;
  }
  // Critical devices have no counter of their own and fall into this remainder. With two online,
  // one critical, one warning and one offline, the result is 5 - 1 - 1 = 3 online.
  c.online = static_cast<int>(devices.size()) - c.warning - c.offline;
  return c;
}

// Pads the minutes to two digits but not the hour: five past nine gives "9:05" and seven past
// midnight "0:07". The date is not part of the text, so times from different days look alike.
QString DeviceHealthPage::lastSeenText(const kit::LocalDateTime& at) {
  return QString::number(at.hour()) + u':' + QStringLiteral("%1").arg(at.minute(), 2, 10, QLatin1Char('0'));
}

// The container is used here and not kept, so everything the page needs later has to be captured
// now.
DeviceHealthPage::DeviceHealthPage(kit::ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("DeviceHealthPage"));
  const AppUser user = container.read(currentUserProvider);
  // Falls back to the user's own school when no school is selected; the value is fixed for the
  // life of the page.
  const QString schoolId = container.read(effectiveSchoolIdProvider).value_or(user.schoolId);
  m_content = new QWidget;
  auto* stack = new QStackedLayout(m_content);
  auto* progress = LayoutTools::centredBox(new CircularProgress(AppColors::color(AppColors::primary)));
  progress->setObjectName(QStringLiteral("deviceHealthProgress"));
  // Added first, so it is index 0 and is what the page shows until a feed with devices arrives.
  stack->addWidget(progress);
  auto* column = new PageColumn({.spacing = AppSpace::m, .name = QStringLiteral("deviceHealthColumn")});
  // Must come before the listener is attached, since _render clears and fills m_rows.
  column->add(SmartCampusLook::rowsHost(m_rows));
  column->addStretch(1);
  stack->addWidget(column);
  AppPageScaffold::fill(this, container, BiText("Device Health", "डिवाइस स्वास्थ्य"), m_content);

  SmartCampusFirestoreService& store = container.read(smartCampusFirestoreServiceProvider);
  m_stream = store.watchDeviceHealth(schoolId);
  m_subscription = m_stream.listen([this](const SmartCampusFeed<SmartDeviceHealth>& feed) {
    // An error is passed on as an empty list, which _render answers with the progress ring.
    _render(feed.error ? QList<SmartDeviceHealth>() : feed.items);
  });
  // A zero timer defers the seeding until control is back in the event loop, after the page is
  // built and listening. With this as context, Qt drops the call if the page is destroyed first.
  // The lambda holds store by reference, so the service must still exist when it runs.
  QTimer::singleShot(0, this, [&store, schoolId] {
    store.startSeed(SmartCampusFirestoreService::SampleRows::deviceHealth, schoolId);
  });
}

void DeviceHealthPage::_render(const QList<SmartDeviceHealth>& devices) {
  m_shown = devices;
  // The cast relies on the constructor having given m_content a QStackedLayout; putting another
  // layout there would make it invalid.
  auto* stack = static_cast<QStackedLayout*>(m_content->layout());
  // Returns before the rows are cleared. Earlier cards may stay in the hidden layer, and the next
  // feed with devices removes them before drawing.
  if (devices.isEmpty()) {
    stack->setCurrentIndex(0);
    return;
  }
  stack->setCurrentIndex(1);
  // Clears the counters as well as the cards, because both live in m_rows.
  SmartCampusLook::clearRows(m_rows);
  const Counts counts = countsOf(devices);
  auto* countersHost = new QWidget;
  auto* counters = new QHBoxLayout(countersHost);
  counters->setContentsMargins(0, 0, 0, 0);
  counters->setSpacing(AppSpace::m);
  // The three counters share a stretch of 1, so they divide the width evenly however long their
  // labels are.
  counters->addWidget(deviceHealthCounter(counts.online, "Online", AppColors::success, "onlineCounter"), 1);
  counters->addWidget(deviceHealthCounter(counts.warning, "Warning", AppColors::warning, "warningCounter"), 1);
  counters->addWidget(deviceHealthCounter(counts.offline, "Offline", AppColors::danger, "offlineCounter"), 1);
  m_rows->addWidget(countersHost);
  for (const SmartDeviceHealth& d : devices) {
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = QStringLiteral("deviceCard")});
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    // The icon tells the kind of device and the colour its status, so a critical device stands out
    // here even though it has no counter.
    row->addWidget(SmartCampusLook::badge(deviceHealthIcon(d.type), SmartCampusLook::statusColour(d.status),
                                          QStringLiteral("statusBadge")),
                   0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    texts->addWidget(SmartCampusLook::plain(d.name, {.role = AppType::bodyLarge.weighted(700), .name = "deviceName"}));
    texts->addWidget(SmartCampusLook::plain(QStringLiteral("Status: ") + SmartCampusNames::of(d.status),
                                            {.role = AppType::caption, .color = AppColors::secondaryText}));
    // Tests for presence, not for a value above zero: a stored 0 still gets its line.
    if (d.storageUsedPercent) {
      texts->addWidget(SmartCampusLook::plain(QStringLiteral("Storage: ") + kit::fixed(*d.storageUsedPercent, 0) + u'%',
                                              {.role = AppType::caption,
                                               .color = AppColors::secondaryText,
                                               .name = QStringLiteral("deviceStorage")}));
    }
    if (d.issueMessage) {
      texts->addWidget(SmartCampusLook::plain(*d.issueMessage, {.role = AppType::caption,
                                                                .color = AppColors::danger,
                                                                .name = QStringLiteral("deviceIssue")}));
    }
    row->addLayout(texts, 1);
    // The texts take the spare width through their stretch of 1, which pushes the time to the far
    // edge; with wrapping off it stays on one line.
    row->addWidget(SmartCampusLook::plain(lastSeenText(d.lastSeen),
                                          {.role = AppType::caption,
                                           .color = AppColors::secondaryText,
                                           .wrap = false,
                                           .name = QStringLiteral("deviceLastSeen")}),
                   0, Qt::AlignVCenter);
    card->column()->addLayout(row);
    m_rows->addWidget(card);
  }
}
