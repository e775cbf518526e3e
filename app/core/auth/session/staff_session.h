#pragma once

struct AuthSessionState;

// Whether the session is a member of staff signed in: authenticated, with a user who is neither a
// student, a parent nor a public user. The demo profile shown while nobody is signed in is not staff.
bool isStaffSession(const AuthSessionState& session);
