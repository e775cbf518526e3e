/*
 * Turns the read of the reachable users into a value that carries either the list or a text for
 * the failure, and compares two profiles by the fields listed here.
 */
#include "features/admin/presentation/admin_user_reads.h"

#include "core/admin/services/user_management_service.h"
#include "features/admin/presentation/admin_refusal.h"
#include "kit/provider.h"

namespace AdminUserReads {

QCoro::Task<Result> reachable(kit::ProviderContainer& container, AppUser actor) {
  UserManagementService& users = container.read(userManagementServiceProvider);
  Result out;
  try {
    out.users = co_await users.fetchAllUsers(actor);
  } catch (...) {
    // `users` stays empty on this path, so callers need `failure` to tell it from an empty reach.
    out.failure = AdminRefusal::text(std::current_exception());
  }
  co_return out;
}

bool sameActor(const AppUser& a, const AppUser& b) {
  return a.uid == b.uid && a.role == b.role && a.schoolId == b.schoolId &&
         a.schoolIdDefaulted == b.schoolIdDefaulted && a.ngoId == b.ngoId && a.name == b.name;
}

}  // namespace AdminUserReads
