/*
 * Lists the smart-campus screens with path, titles, icon, access rule and page builder. The hub is
 * the one with a drawer entry, and the others are offered as tiles on its page.
 */
#include "features/smart_campus/smart_campus_screens.h"

#include "features/smart_campus/presentation/pages/ai_security_assistant_page.h"
#include "features/smart_campus/presentation/pages/device_health_page.h"
#include "features/smart_campus/presentation/pages/energy_management_page.h"
#include "features/smart_campus/presentation/pages/iot_integration_page.h"
#include "features/smart_campus/presentation/pages/smart_campus_page.h"

std::vector<AppScreen> smartCampusScreens() {
  using R = UserRole;
  // Designated initialisers must follow the order in which AppScreen declares its fields, and a
  // field left out takes its default: the hub sets no access rule here. The four other screens
  // need a school and admit the principal; device health admits teachers too. A new screen also
  // needs a tile in SmartCampusPage::tileSection() to appear on the hub.
  return {
      {.path = "/smart_campus",
       .name = "smartCampus",
       .title = {"Smart Campus", "स्मार्ट परिसर"},
       .icon = AppIcons::sensors,
       .drawer = {{.group = DrawerGroupId::campus, .order = 20}},
       .build = pageOf<SmartCampusPage>()},
      {.path = "/energy",
       .name = "energyManagement",
       .title = {"Energy Management", "ऊर्जा प्रबंधन"},
       .icon = AppIcons::flashOn,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true},
       .build = pageOf<EnergyManagementPage>()},
      {.path = "/ai_security",
       .name = "aiSecurityAssistant",
       .title = {"AI Security Assistant", "AI सुरक्षा"},
       .icon = AppIcons::security,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true},
       .build = pageOf<AiSecurityAssistantPage>()},
      {.path = "/iot",
       .name = "iotIntegration",
       .title = {"IoT Integration", "IoT एकीकरण"},
       .icon = AppIcons::hub,
       .access = {.roles = RoleSet::of({R::principal}), .needsSchool = true},
       .build = pageOf<IotIntegrationPage>()},
      {.path = "/device_health",
       .name = "deviceHealth",
       .title = {"Device Health", "डिवाइस स्वास्थ्य"},
       .icon = AppIcons::speed,
       .access = {.roles = RoleSet::of({R::principal, R::teacher}), .needsSchool = true},
       .build = pageOf<DeviceHealthPage>()},
  };
}
