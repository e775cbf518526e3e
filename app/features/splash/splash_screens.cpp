#include "features/splash/splash_screens.h"

#include "features/splash/presentation/splash_page.h"

std::vector<AppScreen> splashScreens() {
  return {
      {.path = "/",
       .name = "splash",
       .access = {.isPublic = true},
       .transition = kit::Transition::fade(),
       .build = [](kit::ProviderContainer& c, const kit::RouterState&) -> QWidget* { return new SplashPage(&c); }},
  };
}
