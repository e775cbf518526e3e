#pragma once

#include "core/admin/domain/managed_user.h"
#include "core/auth/domain/app_user.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace kit {
class ProviderContainer;
}

// What the administration screens read of the users before they offer some in a dialog.
namespace AdminUserReads {

struct Result {
  QList<ManagedUser> users;
  // The refusal's or failed read's text, to be shown in red.
  std::optional<QString> failure;
};

// Every user the actor reaches, newest account first.
QCoro::Task<Result> reachable(kit::ProviderContainer& container, AppUser actor);

// Whether two profiles of the signed-in user build an administration screen alike; other changes of
// the profile leave the screen as it is.
bool sameActor(const AppUser& a, const AppUser& b);

}  // namespace AdminUserReads
