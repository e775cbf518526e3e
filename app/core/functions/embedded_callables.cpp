#include "core/functions/embedded_callables.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/admin/server/embedded_write_rules.h"
#include "core/cloud/cloud_rule_table.h"
#include "core/donations/server/embedded_donation_callables.h"
#include "core/donations/server/embedded_donation_document_callables.h"
#include "core/auth/domain/app_user.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/branding/server/embedded_branding_callables.h"
#include "core/gallery/server/embedded_gallery_callables.h"
#include "core/messaging/server/embedded_messaging_callables.h"
#include "core/payments/server/embedded_payment_callables.h"
#include "core/people/server/embedded_import_callables.h"
#include "core/people/server/embedded_staff_callables.h"
#include "core/school_context/server/embedded_school_callables.h"

#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"
#include "kit/async.h"

namespace {

bool isMasterAddress(const cloud::CloudApp& app, const QString& email) {
  for (const QString& e : app.options().masterSuperAdminEmails) {
    if (!e.trimmed().isEmpty() && e.trimmed().compare(email.trimmed(), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// A 10-digit mobile number of an existing profile gives that account's sign-in e-mail.
QCoro::Task<cloud::Map> resolveLoginEmail(const cloud::CallContext& ctx, const cloud::Value& data) {
  const QString mobile = data.toMap().value("mobile").toString();
  if (mobile.size() != 10) throw cloud::CloudException("invalid-argument", "mobile must have 10 digits");
  const cloud::QuerySnapshot found =
      co_await ctx.app->serverFirestore().collection("users").whereEqualTo("mobile", mobile).limit(1).get();
  if (found.empty()) co_return cloud::Map{};
  co_return cloud::Map{{"email", found.docs().front().data().value("email")}};
}

// Frees an e-mail held by an identity account that never got a profile (a sign-up that failed
// half-way), so that sign-up can be tried again. Only an administrator may, and never for a master
// address or an account an administrator's handler made (those carry claims): either would hand
// its address, and the rights it stands for, to whoever signs up next.
QCoro::Task<cloud::Map> releaseOrphanEmail(const cloud::CallContext& ctx, const cloud::Value& data) {
  const AppUser caller = co_await embeddedCaller(ctx);
  if (!RoleHierarchy::canAccessHierarchicalAdmin(caller.role)) {
    throw cloud::CloudException(QStringLiteral("permission-denied"),
                                QStringLiteral("Only an administrator may release an e-mail"), 403);
  }
  const QString email = data.toMap().value("email").toString().trimmed().toLower();
  cloud::EmbeddedIdentity* identity = ctx.app->identityAdmin();
  if (email.isEmpty()) co_return cloud::Map{{"released", false}};
  const auto account = identity->findByEmail(email);
  if (!account || isMasterAddress(*ctx.app, account->email) || !account->claims.isEmpty()) {
    co_return cloud::Map{{"released", false}};
  }
  const cloud::DocumentSnapshot profile =
      co_await ctx.app->serverFirestore().doc("users/" + account->uid).get();
  if (profile.exists()) co_return cloud::Map{{"released", false}};
  identity->deleteAccount(account->uid);
  co_return cloud::Map{{"released", true}};
}

// Every master account gets its profile and claims at start, before anyone signs in: a login
// without a profile would look like a half-made sign-up.
void ensureMasterProfiles(cloud::CloudApp& app) {
  cloud::EmbeddedIdentity* identity = app.identityAdmin();
  for (const QString& address : app.options().masterSuperAdminEmails) {
    if (address.trimmed().isEmpty()) continue;
    const std::optional<cloud::User> account = identity->findByEmail(address.trimmed());
    if (!account) continue;
    const cloud::Map profile{
        {"uid", account->uid},
        {"name", account->displayName.isEmpty() ? QStringLiteral("Super Admin") : account->displayName},
        {"email", account->email},
        {"role", UserRoleX::name(UserRole::superAdmin)},
        {"status", UserAccountStatusX::name(UserAccountStatus::approved)},
        {"schoolId", cloud::Value()},
        {"className", cloud::Value()},
        {"ngoId", cloud::Value()},
        {"approvedBy", QStringLiteral("system")},
        {"mustChangePassword", false},
        {"linkedStudentIds", cloud::Array{}}};
    if (account->claims.value("role") != cloud::Value(UserRoleX::name(UserRole::superAdmin))) {
      cloud::Map claims = claimsForProfile(profile);
      claims.remove("schoolId");
      identity->setCustomClaims(account->uid, claims);
    }
    auto write = [](cloud::CloudApp* cloud, QString uid, cloud::Map fields) -> QCoro::Task<> {
      cloud::DocumentReference ref = cloud->serverFirestore().doc(QStringLiteral("users/") + uid);
      const cloud::DocumentSnapshot existing = co_await ref.get();
      if (existing.exists()) co_return;
      fields.insert("createdAt", cloud::FieldValue::serverTimestamp());
      fields.insert("updatedAt", cloud::FieldValue::serverTimestamp());
      co_await ref.set(fields);
    };
    kit::detached(write(&app, account->uid, profile), QStringLiteral("MasterProfile"));
  }
}

// Accounts made before claims carried authority have none, and their administrators would lose
// their rights: once, before anyone signs in under the rules, each takes its claims from its own
// profile. A sign-up still pending approval stays without, as a new sign-up is.
void settleLegacyAccounts(cloud::CloudApp& app) {
  app.settleAccountsWithoutClaims(
      QStringLiteral("users"), [](const cloud::Map& profile) -> std::optional<cloud::Map> {
        const cloud::Value status = profile.value("status");
        if (UserAccountStatusX::fromFirestore(status.isString()
                                                  ? std::optional<QString>(status.toString())
                                                  : std::nullopt) == UserAccountStatus::pending) {
          return std::nullopt;
        }
        cloud::Map claims = claimsForProfile(profile);
        if (claims.value("schoolId").toString().isEmpty()) claims.remove("schoolId");
        return claims;
      });
}

}  // namespace

void registerEmbeddedCallables(cloud::CloudApp& app) {
  if (!app.identityAdmin()) return;  // a real project's functions and rules are deployed on its server
  app.functions().registerHandler("resolveLoginEmail", resolveLoginEmail);
  app.functions().registerHandler("releaseOrphanEmail", releaseOrphanEmail);
  registerEmbeddedAdminCallables(app);
  registerEmbeddedSchoolCallables(app);
  registerEmbeddedStaffCallables(app);
  registerEmbeddedImportCallables(app);
  registerEmbeddedMessagingCallables(app);
  registerEmbeddedPaymentCallables(app);
  registerEmbeddedGalleryCallables(app);
  registerEmbeddedDonationCallables(app);
  registerEmbeddedBrandingCallables(app);
  registerEmbeddedDonationDocumentCallables(app);
  settleLegacyAccounts(app);
  registerCloudRules(app);
  ensureMasterProfiles(app);
}
