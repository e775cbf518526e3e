/*
 * Registers one screen, the portal page at "/public", as a public home route that fades in and
 * sits in the common drawer group at order 30.
 */
#include "features/public_portal/public_portal_screens.h"

#include "features/public_portal/presentation/public_portal_page.h"

std::vector<AppScreen> publicPortalScreens() {
  return {
      {.path = "/public",
       .name = "publicPortal",
       .title = {"Help", "सहायता"},
       .icon = AppIcons::helpOutline,
       .access = {.isPublic = true, .homeRoute = true},
       .drawer = {{.group = DrawerGroupId::common, .order = 30, .tone = DrawerTone::muted}},
       .transition = kit::Transition::fade(),
       .build = pageOf<PublicPortalPage>()},
  };
}
