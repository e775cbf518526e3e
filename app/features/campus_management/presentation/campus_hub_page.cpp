/*
 * Builds a page of navigation tiles from a fixed table of two sections and opens a tile's route
 * when it is tapped. The constructor hands the table, the user's role and a callback to
 * RouteTileGrid, which creates the tiles inside m_column. The callback leads to _open, and
 * shownTiles later reads the result back from the widgets in that same column, not from the table.
 */
#include "features/campus_management/presentation/campus_hub_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "kit/router.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/route_tile_grid.h"

CampusHubPage::CampusHubPage(kit::ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("campusHubPage"));
  // Read once, so the tiles keep to the role the user had when the page was built.
  const UserRole role = container.read(currentUserProvider).role;

  const QList<RouteTileSection> sections = {
      {QStringLiteral("office"),
       BiText("Campus Office", "परिसर कार्यालय"),
       AppIcons::apartment,
       std::nullopt,
       {{BiText("Canteen", "कैंटीन"), AppIcons::restaurant, "/canteen"_screen},
        {BiText("Lost & Found", "खोया-पाया"), AppIcons::search, "/lost_found"_screen},
        {BiText("Document Vault", "दस्तावेज़ तिजोरी"), AppIcons::lock, "/document_vault"_screen},
        {BiText("Smart Alerts", "स्मार्ट अलर्ट"), AppIcons::notifications, "/smart_alerts"_screen},
        {BiText("Disaster Recovery", "आपदा पुनर्प्राप्ति"), AppIcons::backup, "/disaster_recovery"_screen},
        {BiText("Audit Trail", "ऑडिट ट्रेल"), AppIcons::history, "/audit_trail"_screen},
        {BiText("CSR Management", "CSR प्रबंधन"), AppIcons::business, "/csr_campus"_screen}}},
      {QStringLiteral("smart"),
       BiText("Smart Campus", "स्मार्ट परिसर"),
       AppIcons::sensors,
       std::nullopt,
       {{BiText("Smart Campus", "स्मार्ट परिसर"), AppIcons::sensors, "/smart_campus"_screen},
        {BiText("CCTV", "सीसीटीवी"), AppIcons::videoCamera, "/cctv"_screen},
        {BiText("AI Security", "AI सुरक्षा"), AppIcons::security, "/ai_security"_screen},
        {BiText("Energy", "ऊर्जा"), AppIcons::lightbulb, "/energy"_screen},
        {BiText("IoT Hub", "IoT हब"), AppIcons::hub, "/iot"_screen},
        {BiText("Device Health", "डिवाइस स्वास्थ्य"), AppIcons::devices, "/device_health"_screen},
        {BiText("Inventory", "इन्वेंटरी"), AppIcons::inventory, "/inventory"_screen},
        {BiText("Hostel", "छात्रावास"), AppIcons::bed, "/hostel"_screen}}},
  };

  // Kept as a member because shownTiles searches it for the tiles.
  m_column =
      new PageColumn({.width = PageColumn::Width::dashboard, .name = QStringLiteral("campusHubColumn")});
  // Only the screens this role may open; the grid leaves out those not built yet.
  RouteTileGrid::addSections(m_column, sections, [this](const QString& route) { _open(route); }, role);
  m_column->addStretch();
  AppPageScaffold::fill(this, container, BiText("Campus Hub", "परिसर हब"), m_column);
}

QStringList CampusHubPage::shownTiles() const {
  QStringList shown;
  // findChildren also looks below the direct children, so tiles nested inside the sections are
  // found.
  for (const QWidget* tile : m_column->findChildren<QWidget*>()) {
    // The object name carries the route after the five characters of "tile:", so "tile:/canteen"
    // gives "/canteen". The prefix has to match the name the grid gives its tiles.
    if (tile->objectName().startsWith(QStringLiteral("tile:"))) shown << tile->objectName().mid(5);
  }
  return shown;
}

void CampusHubPage::_open(const QString& route) {
  // The router is looked up at the tap and not kept; on a page without one the tap does nothing.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
}
