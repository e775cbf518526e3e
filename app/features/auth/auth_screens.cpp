#include "features/auth/auth_screens.h"

#include "features/auth/presentation/login_page.h"

std::vector<AppScreen> authScreens() {
  return {
      {.path = "/login",
       .name = "login",
       .access = {.isPublic = true},
       .transition = kit::Transition::fade(),
       .build = pageOf<LoginPage>()},
  };
}
