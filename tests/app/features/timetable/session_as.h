/*
 * Puts a container's session straight into the authenticated state, with no login step: signInAs
 * builds an approved user through timetableUser and sets it on the session notifier, replacing the
 * session held before.
 */
#pragma once

#include "core/auth/session/auth_session_notifier.h"
#include "kit/provider.h"

namespace lumora::test {

// A signed-in user of the default school in `role`.
inline AppUser timetableUser(UserRole role) {
  AppUser u;
  u.uid = QStringLiteral("u1");
  u.name = QStringLiteral("Asha Verma");
  u.role = role;
  u.schoolId = QStringLiteral("school_001");
  u.status = UserAccountStatus::approved;
  return u;
}

inline void signInAs(kit::ProviderContainer& container, UserRole role) {
  container.read(authSessionProvider)
      .setState(AuthSessionState{AuthPhase::authenticated, timetableUser(role), false});
}

}  // namespace lumora::test
