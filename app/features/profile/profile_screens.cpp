/*
 * Supplies the single screen at "/profile", built as a ProfilePage and shown with a fade.
 */
#include "features/profile/profile_screens.h"

#include "features/profile/presentation/profile_page.h"

std::vector<AppScreen> profileScreens() {
  return {
      {.path = "/profile",
       .name = "profile",
       .title = {"My Profile", "मेरी प्रोफ़ाइल"},
       .icon = AppIcons::person,
       .transition = kit::Transition::fade(),
       .build = pageOf<ProfilePage>()},
  };
}
