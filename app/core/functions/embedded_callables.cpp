#include "core/functions/embedded_callables.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/school_context/server/embedded_school_callables.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"

namespace {

// A 10-digit mobile number of an existing profile gives that account's sign-in e-mail.
QCoro::Task<cloud::Map> resolveLoginEmail(const cloud::CallContext& ctx, const cloud::Value& data) {
  const QString mobile = data.toMap().value("mobile").toString();
  if (mobile.size() != 10) throw cloud::CloudException("invalid-argument", "mobile must have 10 digits");
  const cloud::QuerySnapshot found =
      co_await ctx.app->firestore().collection("users").whereEqualTo("mobile", mobile).limit(1).get();
  if (found.empty()) co_return cloud::Map{};
  co_return cloud::Map{{"email", found.docs().front().data().value("email")}};
}

// Frees an e-mail held by an identity account that never got a profile (a sign-up that
// failed half-way), so that sign-up can be tried again.
QCoro::Task<cloud::Map> releaseOrphanEmail(const cloud::CallContext& ctx, const cloud::Value& data) {
  const QString email = data.toMap().value("email").toString().trimmed().toLower();
  cloud::EmbeddedIdentity* identity = ctx.app->identityAdmin();
  if (!identity || email.isEmpty()) co_return cloud::Map{{"released", false}};
  const auto account = identity->findByEmail(email);
  if (!account) co_return cloud::Map{{"released", false}};
  const cloud::DocumentSnapshot profile = co_await ctx.app->firestore().doc("users/" + account->uid).get();
  if (profile.exists()) co_return cloud::Map{{"released", false}};
  identity->deleteAccount(account->uid);
  co_return cloud::Map{{"released", true}};
}

}  // namespace

void registerEmbeddedCallables(cloud::CloudApp& app) {
  if (!app.identityAdmin()) return;  // a real project's functions are deployed on its server
  app.functions().registerHandler("resolveLoginEmail", resolveLoginEmail);
  app.functions().registerHandler("releaseOrphanEmail", releaseOrphanEmail);
  registerEmbeddedAdminCallables(app);
  registerEmbeddedSchoolCallables(app);
}
