/*
 * Registers the settings page as one screen at "/settings", with a title in two languages and a
 * muted drawer entry.
 */
#include "features/settings/settings_screens.h"

#include "features/settings/presentation/settings_page.h"

std::vector<AppScreen> settingsScreens() {
  return {
      {.path = "/settings",
       .name = "settings",
       .title = {"Settings", "सेटिंग्स"},
       .icon = AppIcons::settings,
       .drawer = {{.group = DrawerGroupId::common, .order = 20, .tone = DrawerTone::muted}},
       .build = pageOf<SettingsPage>()},
  };
}
