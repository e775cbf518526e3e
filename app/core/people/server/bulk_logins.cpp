/*
 * Turns checked logins into accounts and profiles, and sorts each into made or failed. The
 * accounts are created in one call, then the profiles are settled one after another in the order
 * of pending. Failures found here are appended to those the caller passes in.
 */
#include "core/people/server/bulk_logins.h"

#include "core/admin/server/embedded_admin_callables.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"

QCoro::Task<BulkLoginsOutcome> makeBulkLogins(cloud::CloudApp& app, const char* idKey, std::vector<PendingLogin> pending,
                                              cloud::Array failed) {
  using cloud::Map;
  const QString key = QString::fromLatin1(idKey);
  std::vector<cloud::EmbeddedIdentity::NewAccount> accounts;
  accounts.reserve(pending.size());
  for (const PendingLogin& login : pending)
    accounts.push_back({login.email, login.password, login.profile.value("name").toString()});
  const std::vector<std::optional<QString>> uids =
      co_await app.identityAdmin()->createAccounts(std::move(accounts));
  BulkLoginsOutcome out;
  out.failed = std::move(failed);
  // uids runs parallel to pending: uids[i] answers pending[i], and an empty one means that no
  // account was made.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    PendingLogin& login = pending[i];
    if (!uids[i]) {
      out.failed.push_back(Map{{key, login.recordId}, {"error", QStringLiteral("A login with this ID already exists")}});
      continue;
    }
    // The login is reported only after its profile is written, so a temporary password is not
    // handed out for an entry that failed.
    const bool written = co_await settleNewLogin(app, *uids[i], login.profile);
    if (!written) {
      out.failed.push_back(Map{{key, login.recordId}, {"error", QStringLiteral("The profile could not be written")}});
      continue;
    }
    out.logins.push_back(
        Map{{key, login.recordId}, {"email", login.email}, {"uid", *uids[i]}, {"temporaryPassword", login.password}});
  }
  co_return out;
}
