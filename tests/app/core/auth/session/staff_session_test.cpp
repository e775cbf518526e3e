/*
 * Checks that a session counts as staff only when it is authenticated and its user's role is not
 * student, parent or public user.
 */
#include "core/auth/session/staff_session.h"

#include "core/auth/session/auth_session_notifier.h"

#include <gtest/gtest.h>

namespace {

TEST(StaffSessionTest, SignedInStaffOnly) {
  for (UserRole role : UserRoleX::values()) {
    AppUser user;
    user.role = role;
    // Staff is defined by exclusion, so a role added to the enum is expected to count as staff.
    const bool staff = role != UserRole::student && role != UserRole::parent && role != UserRole::publicUser;
    SCOPED_TRACE(UserRoleX::name(role).toStdString());
    EXPECT_EQ(isStaffSession(AuthSessionState{AuthPhase::authenticated, user, false}), staff);
    EXPECT_EQ(isStaffSession(AuthSessionState{AuthPhase::authenticated, user, true}), staff);  // offline
    // A user left over while the session restores or after it ended is nobody signed in.
    EXPECT_FALSE(isStaffSession(AuthSessionState{AuthPhase::loading, user, false}));
    EXPECT_FALSE(isStaffSession(AuthSessionState{AuthPhase::unauthenticated, user, false}));
  }
  // Without a user there is no role to judge.
  EXPECT_FALSE(isStaffSession(AuthSessionState{AuthPhase::authenticated, std::nullopt, false}));
  EXPECT_FALSE(isStaffSession(AuthSessionState::signedOut()));
}

}  // namespace
