#include "features/auth/auth_screens.h"

#include "core/routing/route_guard.h"
#include "features/auth/presentation/login_page.h"
#include "features/auth/presentation/set_password_page.h"

std::vector<AppScreen> authScreens() {
  return {
      {.path = "/login",
       .name = "login",
       .title = {"Login", "लॉगिन"},
       .icon = AppIcons::personLock,
       .access = {.isPublic = true},
       .transition = kit::Transition::fade(),
       .build = pageOf<LoginPage>()},
      // Where a login made with a temporary password is held until its user sets their own.
      {.path = RouteGuard::kSetPasswordPath,
       .name = "setPassword",
       .title = {"Set your password", "पासवर्ड बनाएँ"},
       .icon = AppIcons::password,
       .transition = kit::Transition::fade(),
       .build = pageOf<SetPasswordPage>()},
  };
}
