/*
 * Lists the splash as the public screen of "/", because it shows before any session has been
 * restored.
 */
#include "features/splash/splash_screens.h"

#include "features/splash/presentation/splash_page.h"

std::vector<AppScreen> splashScreens() {
  return {
      {.path = "/",
       .name = "splash",
       .title = {"Lumora", "Lumora"},
       .icon = AppIcons::home,
       .access = {.isPublic = true},
       .transition = kit::Transition::fade(),
       .build = pageOf<SplashPage>()},
  };
}
