#include "features/profile/profile_screens.h"

#include "features/profile/presentation/profile_page.h"

std::vector<AppScreen> profileScreens() {
  return {
      {.path = "/profile",
       .name = "profile",
       .transition = kit::Transition::fade(),
       .build = pageOf<ProfilePage>()},
  };
}
