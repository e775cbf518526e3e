#include "core/navigation/signed_in_home.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/routing/route_guard.h"
#include "kit/provider.h"
#include "kit/router.h"

namespace {

const AuthSessionState* sessionIn(kit::ProviderContainer* container) {
  return container ? &container->read(authSessionProvider).state() : nullptr;
}

}  // namespace

const AuthSessionState* currentSessionState() {
  return sessionIn(kit::ProviderContainer::current());
}

std::optional<QString> signedInHome(const AuthSessionState* session) {
  if (!session || !session->user) return std::nullopt;
  return RouteGuard::homeFor(session->user->role);
}

void goToSignedInHome(QWidget* from, GoHomeOptions options) {
  kit::AppRouter* router = from ? kit::AppRouter::of(from) : nullptr;
  if (!router) return;
  kit::ProviderContainer* container =
      options.container ? options.container : kit::ProviderContainer::current();
  std::optional<QString> target = signedInHome(sessionIn(container));
  if (!target) target = options.signedOut;
  if (target) router->go(*target);
}
