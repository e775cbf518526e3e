#pragma once

#include "core/auth/domain/app_user.h"

#include "cloud/functions.h"

#include <QCoroTask>

namespace cloud {
class CloudApp;
}

// The calling account as the server trusts it: the claims that only the server's handlers set on the
// account, never its profile document, which its owner writes (a master e-mail counts as a super
// administrator; a profile an administrator blocked blocks too). Fails "unauthenticated" without a
// signed-in caller and "permission-denied" for an account without a profile or a blocked one.
QCoro::Task<AppUser> embeddedCaller(const cloud::CallContext& ctx);

// The claims a profile written by an administrator's handler gives its account: role, school, NGO,
// status and the effective permission keys.
cloud::Map claimsForProfile(const cloud::Map& profile);

// Writes the profile of a login a handler has just made and gives the login the claims of it; when the
// profile cannot be written the login is removed again and false comes back.
QCoro::Task<bool> settleNewLogin(cloud::CloudApp& app, QString uid, cloud::Map profile);

// The server side of the administration callables, answered in process by the embedded backend
// with the same checks of the caller that the administration services make.
void registerEmbeddedAdminCallables(cloud::CloudApp& app);
