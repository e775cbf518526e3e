/*
 * Reads the session when called, maps its user's role to a home location through RouteGuard and
 * sends the router found from a widget there.
 */
#include "core/navigation/signed_in_home.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/routing/route_guard.h"
#include "kit/provider.h"
#include "kit/router.h"

const AuthSessionState& sessionState(kit::ProviderContainer& container) {
  return container.read(authSessionProvider).state();
}

std::optional<QString> signedInHome(const AuthSessionState* session) {
  if (!session || !session->user) return std::nullopt;
  return RouteGuard::homeFor(session->user->role);
}

void goToSignedInHome(QWidget* from, kit::ProviderContainer& container, GoHomeOptions options) {
  kit::AppRouter* router = from ? kit::AppRouter::of(from) : nullptr;
  if (!router) return;
  // The session pointer is never null here, so an empty target means that nobody is signed in.
  std::optional<QString> target = signedInHome(&sessionState(container));
  if (!target) target = options.signedOut;
  if (target) router->go(*target);
}
