/*
 * Hands the tile section and the signed-in user's role to the shared tile grid, and sends a tapped
 * tile's route to the router.
 */
#include "features/smart_campus/presentation/pages/smart_campus_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/page_column.h"

const RouteTileSection& SmartCampusPage::tileSection() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The four routes are also the paths registered in smartCampusScreens(); change both
  // together.
  static const RouteTileSection section{
      "smartCampus",
      BiText("Smart Campus", "स्मार्ट परिसर"),
      AppIcons::sensors,
      std::nullopt,
      {{BiText("Energy Management", "ऊर्जा प्रबंधन"), AppIcons::flashOn, "/energy"_screen},
       {BiText("AI Security Assistant", "AI सुरक्षा"), AppIcons::security, "/ai_security"_screen},
       {BiText("IoT Integration", "IoT एकीकरण"), AppIcons::hub, "/iot"_screen},
       {BiText("Device Health", "डिवाइस स्वास्थ्य"), AppIcons::speed, "/device_health"_screen}}};
  return section;
}

SmartCampusPage::SmartCampusPage(kit::ProviderContainer& container, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SmartCampusPage"));
  auto* column = new PageColumn(
      {.width = PageColumn::Width::dashboard, .spacing = AppSpace::l, .name = QStringLiteral("smartCampusColumn")});
  RouteTileGrid::addSections(column, {tileSection()}, [this](const QString& route) { _push(route); },
                             container.read(currentUserProvider).role);
  // The stretch takes the height left over and keeps the tiles at the top.
  column->addStretch(1);
  AppPageScaffold::fill(this, container, BiText("Smart Campus", "स्मार्ट परिसर"), column);
}

void SmartCampusPage::_push(const QString& route) {
  // Without a router for this widget, a tap does nothing.
  if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push(route);
}
