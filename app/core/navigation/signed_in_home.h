#pragma once

#include <QString>

#include <optional>

struct AuthSessionState;
class QWidget;

namespace kit {
class ProviderContainer;
}

// The session of this moment in the current provider container; null when there is no container.
const AuthSessionState* currentSessionState();

// The home of the user signed in to `session`; none when there is no session or nobody is signed in.
std::optional<QString> signedInHome(const AuthSessionState* session);

struct GoHomeOptions {
  kit::ProviderContainer* container = nullptr;  // none: the current one
  std::optional<QString> signedOut;             // where to go with nobody signed in; none: stay
};

// Takes the router of `from` to the home of the user signed in at this moment (not when the page was
// built). Nothing happens without a router, or with nobody signed in and no `signedOut` location.
void goToSignedInHome(QWidget* from, GoHomeOptions options = {});
