/*
 * Works out which permission keys a user holds, and stores the templates and custom roles that
 * administrators hand out. Both ways of asking for keys end in effectivePermissionsOf, which
 * combines a role with the lists in a user document: the providers reach it through
 * signedInUserKeys, other callers through loadEffectivePermissionsForUser. The two writing methods
 * finish their checks before the first write and add the audit entry last, so a refused or failed
 * write leaves no entry. Assigning a template also resynchronises the target's claims between
 * those two steps.
 */
#include "core/admin/services/granular_permission_service.h"

#include "core/admin/domain/permission_templates.h"
#include "core/admin/domain/state_error.h"
#include "core/admin/services/admin_feed.h"
#include "core/admin/services/user_management_service.h"
#include "core/audit/audit_log_service.h"
#include "core/auth/domain/rbac/permission_resolver.h"
#include "core/auth/domain/rbac/role_inheritance.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/auth/session/auth_session_notifier.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/functions/cloud_functions_service.h"

#include "cloud/firestore.h"

#include <memory>

const kit::Provider<GranularPermissionService> granularPermissionServiceProvider{
    "granularPermissionServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<GranularPermissionService>(
          ref.read(cloudAppProvider).firestore(), ref.read(auditLogServiceProvider),
          ref.read(cloudFunctionsServiceProvider), ref.read(userManagementServiceProvider));
    }};

namespace {

// Falls back to the bare role keys when nobody is signed in or the user has no stored document.
// Otherwise the stored role is preferred to the session's, because the session's user may lag
// behind the document.
QCoro::Task<PermissionSet> signedInUserKeys(AppUser user, bool signedIn, cloud::Firestore* db) {
  if (!signedIn) co_return RoleInheritance::permissionsForRole(user.role);
  const cloud::DocumentSnapshot doc = co_await db->collection("users").doc(user.uid).get();
  if (!doc.exists()) co_return RoleInheritance::permissionsForRole(user.role);
  const cloud::Map& data = doc.data();
  QString roleText = UserRoleX::name(user.role);
  // The first field present decides: "baseRole", then "role", then the session's role. A present
  // "baseRole" that names no known role leads straight to the session's role; "role" is not tried
  // after it.
  if (auto base = DocumentReader(data).text("baseRole")) {
    roleText = *base;
  } else if (auto role = DocumentReader(data).text("role")) {
    roleText = *role;
  }
  const UserRole role = UserRoleX::tryFromName(roleText).value_or(user.role);
  co_return GranularPermissionService::effectivePermissionsOf(role, data);
}

// Turns an empty list into nullopt, so the resolver is handed an absent source and not an empty
// set of keys.
std::optional<PermissionSet> nonEmpty(const QStringList& keys) {
  if (keys.isEmpty()) return std::nullopt;
  return PermissionSet::fromList(keys);
}

}  // namespace

const kit::Provider<kit::AsyncNotifier<PermissionSet>> effectivePermissionsAsyncProvider =
    kit::futureProvider<PermissionSet>("effectivePermissionsAsyncProvider", [](kit::Ref& ref) {
      // Watching both the user and the session makes the document be read again when either
      // changes. The cloud app is only read, so it does not trigger a reload.
      const AppUser user = ref.watch(currentUserProvider);
      const bool signedIn = ref.watch(authSessionProvider).state().user.has_value();
      return signedInUserKeys(user, signedIn, &ref.read(cloudAppProvider).firestore());
    });

const kit::Provider<PermissionSet> effectivePermissionsProvider{
    "effectivePermissionsProvider", [](kit::Ref& ref) {
      // Watched even when loaded keys win below, so the fallback follows a change of user without
      // waiting for the document.
      const AppUser& user = ref.watch(currentUserProvider);
      const auto& loaded = ref.watch(effectivePermissionsAsyncProvider).state();
      if (const PermissionSet* keys = loaded.value()) return std::make_shared<PermissionSet>(*keys);
      return std::make_shared<PermissionSet>(RoleInheritance::permissionsForRole(user.role));
    }};

PermissionSet GranularPermissionService::effectivePermissionsOf(UserRole role, const cloud::Map& data) {
  PermissionExtras extras;
  extras.templateKeys = nonEmpty(DocumentReader(data).textList("templatePermissions"));
  extras.customKeys = nonEmpty(DocumentReader(data).textList("customPermissions"));
  extras.overrideKeys = nonEmpty(DocumentReader(data).textList("permissionOverrides"));
  // A lent bundle ends exactly at its stored end, with no grace period.
  const auto expiresAt = DocumentReader(data).timestamp("tempExpiresAt");
  // Without a stored end the lent keys count with no time limit. The comparison is strict: with an
  // end of 12:00:00 they count at 11:59:59 and are gone at 12:00:00. The clock is read once per
  // call, so a result kept for later does not drop them by itself.
  if (!expiresAt || cloud::Timestamp::now() < *expiresAt) {
    extras.temporaryKeys = nonEmpty(DocumentReader(data).textList("tempPermissions"));
  }
  return PermissionResolver::resolve(role, extras);
}

// Reads nothing itself: the answer is as current as the map the caller passes in.
QCoro::Task<PermissionSet> GranularPermissionService::loadEffectivePermissionsForUser(UserRole role,
                                                                                      cloud::Map userData) {
  co_return effectivePermissionsOf(role, userData);
}

QCoro::Task<> GranularPermissionService::assignTemplateToUser(AppUser actor, QString targetUid,
                                                              QString templateId) {
  const std::optional<PermissionTemplate> chosen = PermissionTemplates::byId(templateId);
  if (!chosen) throw StateError(QStringLiteral("Template not found"));
  const std::optional<ManagedUser> target = co_await m_users.fetchUser(targetUid);
  if (!target) throw StateError(QStringLiteral("User not found"));
  AdminAccess::requireMayManage(actor, *target);
  AdminAccess::requireKeysWithin(actor.role, chosen->permissions);

  // The keys are copied into the user document beside the template's id, and
  // effectivePermissionsOf reads only that copy. Changing a template's definition therefore does
  // not alter users who already have it until it is assigned again. The merge leaves the
  // document's other fields alone, while the key list is replaced as a whole.
  const cloud::Map change{{"permissionTemplateId", chosen->id},
                          {"templatePermissions", textArray(chosen->permissions.keys())}};
  co_await m_db.collection("users").doc(targetUid).set(change, cloud::SetOptions::merged());
  co_await m_functions.syncUserClaims(targetUid);
  const QVariantMap metadata{{"templateId", templateId}};
  co_await m_audit.log("permission_template_assigned", actor, targetUid, "user", metadata);
}

// Ordering by "name" also filters: Firestore leaves out documents that lack the field. A role that
// fails to parse turns the whole snapshot into the feed's error and is not skipped.
kit::BroadcastStream<AdminFeed<CustomRole>> GranularPermissionService::watchCustomRoles(QString schoolId) {
  return watchAdminFeed<CustomRole>(
      m_db.collection("schools").doc(schoolId).collection("custom_roles").orderBy("name"),
      [](const cloud::DocumentSnapshot& doc) { return CustomRole::fromFirestore(doc.data()); });
}

QCoro::Task<QString> GranularPermissionService::createCustomRole(AppUser actor, QString schoolId,
                                                                 QString name, PermissionSet keys) {
  if (!RoleHierarchy::canAccessHierarchicalAdmin(actor.role)) {
    throw StateError(QStringLiteral("Not authorized to create custom roles"));
  }
  // Trimming serves only the blank test; the id is checked and stored under exactly as given. No
  // NGO is passed, so reach is judged on the school id alone.
  if (schoolId.trimmed().isEmpty() || !AdminAccess::reaches(actor, schoolId, std::nullopt)) {
    throw StateError(QStringLiteral("Not authorized for school ") + schoolId);
  }
  if (name.trimmed().isEmpty()) throw StateError(QStringLiteral("Custom role name must not be empty"));
  AdminAccess::requireKeysWithin(actor.role, keys);

  CustomRole role;
  role.schoolId = schoolId;
  role.name = name;
  role.permissions = keys;
  role.createdByUid = actor.uid;
  // doc() without a name picks a fresh id locally, so the id is known before the write and can be
  // used for the audit entry and the return value.
  const cloud::DocumentReference ref =
      m_db.collection("schools").doc(schoolId).collection("custom_roles").doc();
  co_await ref.set(role.toFirestore());
  // Records how many keys the role has, not which ones.
  const QVariantMap metadata{{"name", name}, {"permissions", qint64(keys.size())}};
  co_await m_audit.log("custom_role_created", actor, ref.id(), "custom_role", metadata);
  co_return ref.id();
}
