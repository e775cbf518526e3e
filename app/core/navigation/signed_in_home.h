#pragma once

#include <QString>

#include <optional>

struct AuthSessionState;
class QWidget;

namespace kit {
class ProviderContainer;
}

// The session of this moment in `container`.
const AuthSessionState& sessionState(kit::ProviderContainer& container);

// The home of the user signed in to `session`; none when there is no session or nobody is signed in.
std::optional<QString> signedInHome(const AuthSessionState* session);

struct GoHomeOptions {
  std::optional<QString> signedOut;  // where to go with nobody signed in; none: stay
};

// Takes the router of `from` to the home of the user signed in to `container` at this moment (not when
// the page was built). Nothing happens without a router, or with nobody signed in and no `signedOut`
// location.
void goToSignedInHome(QWidget* from, kit::ProviderContainer& container, GoHomeOptions options = {});
