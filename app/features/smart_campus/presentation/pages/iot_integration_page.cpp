/*
 * Builds three fixed cards with the hub's base addresses and, below them, one card for each device
 * the store's stream delivers. A feed goes to _render(), which keeps the devices in m_shown and
 * rebuilds the rows. A row's button calls testDevice() with the device id; that finds the device
 * in m_shown and starts a detached coroutine, which pings it through the hub and reports in a
 * snack bar. Unlike the list, the three fixed cards are made once in the constructor.
 */
#include "features/smart_campus/presentation/pages/iot_integration_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/smart_campus/data/iot_hub_service.h"
#include "features/smart_campus/presentation/smart_campus_look.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/page_column.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Title and lines get object names derived from the card's, such as "mqttCardTitle" and
// "mqttCardLines". A null trailing widget is left out, as on the protocol cards.
QWidget* iotCard(AppIcon icon, QRgb iconColour, const QString& title, const QString& lines, QWidget* trailing,
                 const QString& name) {
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat, .name = name});
  auto* row = new QHBoxLayout;
  row->setSpacing(AppSpace::m);
  row->addWidget(new AppIconView(icon, QColor::fromRgba(iconColour), {.size = 28}), 0, Qt::AlignVCenter);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(AppSpace::xxs);
  texts->addWidget(SmartCampusLook::plain(title, {.role = AppType::bodyLarge.weighted(700), .name = name + "Title"}));
  texts->addWidget(SmartCampusLook::plain(
      lines, {.role = AppType::caption, .color = AppColors::secondaryText, .name = name + "Lines"}));
  row->addLayout(texts, 1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  card->column()->addLayout(row);
  return card;
}

// The device is taken by value because a feed may replace m_shown during the ping; a reference
// into that list would dangle. The hub is only referenced and must outlive the call.
QCoro::Task<> iotRunTest(QPointer<IotIntegrationPage> page, IotHubService& hub, IotDevice device) {
  const IotConnectionResult result = co_await hub.pingDevice(device);
  // The page may be closed before the ping returns, and the snack bar needs it to show on, so the
  // result is then dropped.
  if (!page) co_return;
  AppSnackBar::show(page, IotIntegrationPage::resultText(result));
}

}  // namespace

IotIntegrationPage::IotIntegrationPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_hub(container.read(iotHubServiceProvider)) {
  setObjectName(QStringLiteral("IotIntegrationPage"));
  const AppUser user = container.read(currentUserProvider);
  const QString schoolId = container.read(effectiveSchoolIdProvider).value_or(user.schoolId);
  auto* column = new PageColumn({.spacing = AppSpace::m, .name = QStringLiteral("iotColumn")});
  column->add(new AppText(BiText("Future-ready architecture supporting RFID, GPS, Sensors, Smart Meters, Biometric "
                                 "devices via MQTT, REST APIs, and WebSockets.",
                                 "MQTT, REST API और WebSocket के माध्यम से RFID, GPS, सेंसर, स्मार्ट मीटर और बायोमेट्रिक "
                                 "डिवाइस समर्थन।"),
                          {.color = AppColors::secondaryText, .name = QStringLiteral("iotIntro")}));
  column->add(iotCard(AppIcons::cloud, AppColors::primary, "MQTT", m_hub.baseAddress(IotProtocol::mqtt), nullptr,
                      QStringLiteral("mqttCard")));
  column->add(iotCard(AppIcons::api, AppColors::primary, "REST API", m_hub.baseAddress(IotProtocol::restApi), nullptr,
                      QStringLiteral("restCard")));
  column->add(iotCard(AppIcons::swapHoriz, AppColors::primary, "WebSocket", m_hub.baseAddress(IotProtocol::webSocket),
                      nullptr, QStringLiteral("webSocketCard")));
  column->add(new AppDivider);
  // rowsHost() sets m_rows, which is null until here. It has to run before the subscription below,
  // whose callback fills that layout.
  column->add(SmartCampusLook::rowsHost(m_rows));
  column->addStretch(1);
  AppPageScaffold::fill(this, container, BiText("IoT Integration", "IoT एकीकरण"), column);

  SmartCampusFirestoreService& store = container.read(smartCampusFirestoreServiceProvider);
  m_stream = store.watchIotDevices(schoolId);
  m_subscription = m_stream.listen([this](const SmartCampusFeed<IotDevice>& feed) {
    // A failed feed counts as an empty list, so the old cards go away, and their devices can no
    // longer be tested.
    _render(feed.error ? QList<IotDevice>() : feed.items);
  });
  // Runs from the event loop after construction, and not at all if the page is destroyed before
  // that.
  QTimer::singleShot(0, this, [&store, schoolId] {
    store.startSeed(SmartCampusFirestoreService::SampleRows::iot, schoolId);
  });
}

QString IotIntegrationPage::resultText(const IotConnectionResult& result) {
  // A result without a latency is written as 0 ms.
  return result.message + QStringLiteral(" (") + QString::number(result.latencyMs.value_or(0)) +
         QStringLiteral(" ms)");
}

void IotIntegrationPage::testDevice(const QString& id) {
  for (const IotDevice& d : m_shown) {
    // The first device with this id is tested; an id that is not shown does nothing.
    if (d.id != id) continue;
    kit::detached(iotRunTest(QPointer<IotIntegrationPage>(this), m_hub, d), QStringLiteral("IotIntegrationPage"));
    return;
  }
}

void IotIntegrationPage::_render(const QList<IotDevice>& devices) {
  m_shown = devices;
  SmartCampusLook::clearRows(m_rows);
  for (const IotDevice& d : devices) {
    // The button keeps its own copy of the id, since d refers to an element of the feed's list and
    // is gone after this call.
    const QString id = d.id;
    auto* test = new IconButton(AppIcons::networkCheck, BiText("Test"), [this, id] { testDevice(id); },
                                {.color = AppColors::primary, .name = QStringLiteral("testButton_") + id});
    // The second text holds two lines: category and protocol, then the address the hub gives for
    // this device.
    m_rows->addWidget(iotCard(d.isConnected ? AppIcons::link : AppIcons::linkOff,
                              d.isConnected ? AppColors::success : AppColors::danger, d.name,
                              SmartCampusNames::of(d.category) + QStringLiteral(" · ") +
                                  SmartCampusNames::of(d.protocol) + u'\n' + m_hub.endpointFor(d),
                              test, QStringLiteral("iotDevice_") + id));
  }
}
