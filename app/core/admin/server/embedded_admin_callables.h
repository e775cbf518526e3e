#pragma once

#include "core/auth/domain/app_user.h"

#include "cloud/functions.h"

#include <QCoroTask>

namespace cloud {
class CloudApp;
}

// The calling account as the server trusts it: its own profile document, never the request (a master
// e-mail counts as a super administrator). Fails "unauthenticated" without a signed-in caller and
// "permission-denied" for an account without a profile or a blocked one.
QCoro::Task<AppUser> embeddedCaller(const cloud::CallContext& ctx);

// The server side of the administration callables, answered in process by the embedded backend
// with the same checks of the caller that the administration services make.
void registerEmbeddedAdminCallables(cloud::CloudApp& app);
