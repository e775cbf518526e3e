/*
 * Decides staff membership from the phase and role, turning away a session without a user before
 * the role is read.
 */
#include "core/auth/session/staff_session.h"

#include "core/auth/session/auth_session_notifier.h"

bool isStaffSession(const AuthSessionState& session) {
  if (session.phase != AuthPhase::authenticated || !session.user) return false;
  const UserRole role = session.user->role;
  return role != UserRole::student && role != UserRole::publicUser && role != UserRole::parent;
}
