/*
 * Lends a teacher extra permission keys until an end time and takes them back. A grant lives under
 * its school, while the user's document carries a copy of the keys, type and expiry of the grant
 * named in activeTempGrantId. grantAccess stores a grant and either activates it in the same batch
 * or leaves it pending for approveGrant; revokeAccess closes either kind. Approval and revocation
 * re-read the grant first, so the caller's copy serves only to find it. Changes to the grant and
 * the user go into one batch, and user claims are synced after the commit.
 */
#include "core/admin/services/temporary_access_service.h"

#include "core/admin/domain/state_error.h"
#include "core/admin/services/admin_feed.h"
#include "core/admin/services/user_management_service.h"
#include "core/audit/audit_log_service.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/functions/cloud_functions_service.h"

#include "cloud/firestore.h"

#include <chrono>
#include <memory>

const kit::Provider<TemporaryAccessService> temporaryAccessServiceProvider{
    "temporaryAccessServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<TemporaryAccessService>(
          ref.read(cloudAppProvider).firestore(), ref.read(auditLogServiceProvider),
          ref.read(cloudFunctionsServiceProvider), ref.read(userManagementServiceProvider));
    }};

namespace {

cloud::Value expiryStamp(const kit::LocalDateTime& t) {
  // The local time is converted to UTC microseconds, so the stored expiry is an absolute instant
  // that means the same in any time zone.
  return cloud::Timestamp::fromMicros(t.toUtcMicros());
}

// An absent document becomes an empty optional, which the activation and deactivation helpers test
// before they read any field.
std::optional<cloud::Map> dataOf(const cloud::DocumentSnapshot& doc) {
  if (!doc.exists()) return std::nullopt;
  return doc.data();
}

// Besides opening grantAccess, this decides whether a past grantor may still revoke: someone since
// moved to plain teacher no longer passes.
bool mayGrant(UserRole role) {
  return role == UserRole::superAdmin || role == UserRole::ngoAdmin || role == UserRole::principal ||
         role == UserRole::teacherAdmin;
}

}  // namespace

cloud::CollectionReference TemporaryAccessService::_grants(const QString& schoolId) const {
  return m_db.collection("schools").doc(schoolId).collection("temporary_access");
}

kit::LocalDateTime TemporaryAccessService::endDateFromDuration(TempAccessDuration duration,
                                                               const kit::LocalDateTime& start) {
  // Days are counted as blocks of 24 hours, so 7 days add 168 hours to the start. The limit in
  // grantAccess uses the same unit.
  return start + std::chrono::hours(24) * TempAccessDurationX::days(duration);
}

kit::BroadcastStream<AdminFeed<TemporaryAccessGrant>> TemporaryAccessService::watchSchoolGrants(
    QString schoolId) {
  // The limit applies after the sort, so the oldest grants are the ones cut off: with 130 stored,
  // the 30 oldest are left out.
  return watchAdminFeed<TemporaryAccessGrant>(
      _grants(schoolId).orderBy("createdAt", /*descending=*/true).limit(kListLimit),
      [](const cloud::DocumentSnapshot& doc) {
        return TemporaryAccessGrant::fromFirestore(doc.id(), doc.data());
      });
}

void TemporaryAccessService::_activateGrant(cloud::WriteBatch& batch, const QString& grantId,
                                            const TemporaryAccessGrant& grant,
                                            const std::optional<cloud::Map>& userData) const {
  cloud::Map change;
  const std::optional<QString> role = userData ? DocumentReader(*userData).text("role") : std::nullopt;
  const bool hasBaseRole = userData && DocumentReader(*userData).text("baseRole").has_value();
  // baseRole is saved only once. If grant B is activated while grant A is still in force, the role
  // remembered at A is kept, so ending B can still restore it. Without user data or a stored role
  // there is nothing to remember.
  if (role && !hasBaseRole) change.insert("baseRole", *role);
  // This overwrites the id of an earlier grant, so the temporary fields now belong to the new one
  // and ending the earlier grant no longer clears them.
  change.insert("activeTempGrantId", grantId);
  change.insert("tempPermissions", textArray(grant.permissions.keys()));
  change.insert("tempRoleType", TemporaryRoleTypeX::name(grant.roleType));
  change.insert("tempExpiresAt", expiryStamp(grant.endDate));
  batch.set(m_db.collection("users").doc(grant.targetUid), change, cloud::SetOptions::merged());
}

void TemporaryAccessService::_deactivateUserTempAccess(cloud::WriteBatch& batch, const QString& targetUid,
                                                       const QString& grantId,
                                                       const std::optional<cloud::Map>& userData) const {
  // Keys lent by a later grant stay until that grant itself ends.
  if (!userData || DocumentReader(*userData).text("activeTempGrantId") != grantId) return;
  // Suppose grant A is active and B is activated after it, so activeTempGrantId names B. Ending A
  // returns above without touching the user, while ending B clears all five fields here. A user
  // with no activeTempGrantId also returns above, because an empty optional never equals a string.
  cloud::Map change{{"activeTempGrantId", cloud::FieldValue::deleteField()},
                    {"tempPermissions", cloud::FieldValue::deleteField()},
                    {"tempRoleType", cloud::FieldValue::deleteField()},
                    {"tempExpiresAt", cloud::FieldValue::deleteField()},
                    {"baseRole", cloud::FieldValue::deleteField()}};
  // The value comes from the document as read before this batch, so deleting baseRole in the same
  // update does not lose it.
  if (const auto baseRole = DocumentReader(*userData).text("baseRole")) change.insert("role", *baseRole);
  batch.update(m_db.collection("users").doc(targetUid), change);
}

QCoro::Task<TemporaryAccessGrant> TemporaryAccessService::_reload(const TemporaryAccessGrant& grant) {
  const cloud::DocumentSnapshot doc = co_await _grants(grant.schoolId).doc(grant.id).get();
  if (!doc.exists()) throw StateError(QStringLiteral("Grant not found"));
  co_return TemporaryAccessGrant::fromFirestore(doc.id(), doc.data());
}

QCoro::Task<QString> TemporaryAccessService::grantAccess(AppUser actor, QString schoolId, QString targetUid,
                                                         QString targetName, TemporaryRoleType roleType,
                                                         kit::LocalDateTime start, kit::LocalDateTime end) {
  if (!mayGrant(actor.role)) throw StateError(QStringLiteral("Not authorized to grant temporary access"));
  if (schoolId.trimmed().isEmpty() || !AdminAccess::reaches(actor, schoolId, std::nullopt)) {
    throw StateError(QStringLiteral("Not authorized for school ") + schoolId);
  }
  if (!(start < end)) throw StateError(QStringLiteral("The grant must end after it starts"));
  // Exactly 365 days, or 8760 hours, still passes, because only an end beyond that point is
  // refused.
  if (start + std::chrono::hours(24) * kMaxGrantDays < end) {
    throw StateError(QStringLiteral("A grant may last at most %1 days").arg(kMaxGrantDays));
  }
  // The keys follow from the role type alone; the caller has no way to pass a list of their own.
  const PermissionSet keys = TemporaryRoleTypeX::defaultPermissions(roleType);
  const bool requiresApproval =
      actor.role == UserRole::principal && roleType == TemporaryRoleType::teacherAdmin;

  const cloud::DocumentSnapshot userDoc = co_await m_db.collection("users").doc(targetUid).get();
  if (!userDoc.exists()) throw StateError(QStringLiteral("User not found"));
  const ManagedUser target = ManagedUser::fromFirestore(targetUid, userDoc.data());
  // A user with no stored school is refused too, because an empty optional never equals schoolId.
  if (target.role != UserRole::teacher || target.storedSchoolId() != schoolId) {
    throw StateError(target.name + QStringLiteral(" is not a teacher of this school"));
  }
  AdminAccess::requireMayManage(actor, target);
  // A bundle that waits for approval is checked against the approver's keys instead.
  if (!requiresApproval) AdminAccess::requireKeysWithin(actor.role, keys);

  TemporaryAccessGrant grant;
  grant.schoolId = schoolId;
  grant.targetUid = targetUid;
  grant.targetName = targetName;
  grant.grantedByUid = actor.uid;
  grant.grantedByName = actor.name;
  grant.roleType = roleType;
  grant.permissions = keys;
  grant.startDate = start;
  grant.endDate = end;
  grant.status = requiresApproval ? TemporaryAccessStatus::pending : TemporaryAccessStatus::active;
  grant.requiresApproval = requiresApproval;

  // doc() chooses the id before anything is written, so the user's document can name the grant
  // within the same batch.
  const cloud::DocumentReference ref = _grants(schoolId).doc();
  cloud::WriteBatch batch = m_db.batch();
  batch.set(ref, grant.toFirestore());
  if (!requiresApproval) _activateGrant(batch, ref.id(), grant, dataOf(userDoc));
  co_await batch.commit();
  // A pending grant leaves the user's document alone, so there are no new claims to sync until
  // approveGrant runs.
  if (!requiresApproval) co_await m_functions.syncUserClaims(targetUid);

  // The permissions entry holds the number of keys, not their names.
  const QVariantMap metadata{{"targetUid", targetUid},
                             {"roleType", TemporaryRoleTypeX::name(roleType)},
                             {"start", start.toIso8601()},
                             {"end", end.toIso8601()},
                             {"permissions", qint64(keys.size())}};
  co_await m_audit.log("temp_access_granted", actor, ref.id(), "temporary_access", metadata);
  co_await m_functions.sendTempAccessNotification(schoolId, ref.id());
  co_return ref.id();
}

QCoro::Task<> TemporaryAccessService::approveGrant(AppUser approver, TemporaryAccessGrant given) {
  if (!RoleHierarchy::isHigherThan(approver.role, UserRole::principal)) {
    throw StateError(QStringLiteral("Higher admin approval required"));
  }
  // The status may have changed since the caller loaded the grant. One that was approved or
  // revoked meanwhile stops at the next check instead of being activated again.
  const TemporaryAccessGrant grant = co_await _reload(given);
  if (grant.status != TemporaryAccessStatus::pending) {
    throw StateError(QStringLiteral("Only pending grants can be approved"));
  }
  // A grant whose end equals the present moment already counts as ended.
  if (kit::LocalDateTime::now() >= grant.endDate)
    throw StateError(QStringLiteral("This grant has already ended"));
  const cloud::DocumentSnapshot userDoc = co_await m_db.collection("users").doc(grant.targetUid).get();
  if (!userDoc.exists()) throw StateError(QStringLiteral("User not found"));
  AdminAccess::requireMayManage(approver, ManagedUser::fromFirestore(grant.targetUid, userDoc.data()));
  // Only a principal's teacher-administrator bundle waits for approval, and it holds keys (exam.export)
  // that no role below the super administrator may hand on itself. Approving is the higher
  // administrator's decision on that fixed bundle, so keys from the bundle of the grant's own type
  // pass; a stored grant carrying any other key is still held to what the approver may give.
  AdminAccess::requireKnownKeys(grant.permissions);
  const PermissionSet bundle = TemporaryRoleTypeX::defaultPermissions(grant.roleType);
  bool onlyBundleKeys = true;
  // One foreign key is enough to clear the flag. With a bundle of {a, b}, a grant for {a, b}
  // passes, while {a, c} goes on to the approver's own limit. A grant without keys leaves the flag
  // true.
  for (const QString& key : grant.permissions) onlyBundleKeys = onlyBundleKeys && bundle.contains(key);
  if (!onlyBundleKeys) AdminAccess::requireKeysWithin(approver.role, grant.permissions);

  // The status and the user's fields must land together; otherwise a grant could be marked active
  // while the user holds none of its keys.
  cloud::WriteBatch batch = m_db.batch();
  const cloud::Map change{{"status", TemporaryAccessStatusX::name(TemporaryAccessStatus::active)},
                          {"approvedByUid", approver.uid}};
  batch.update(_grants(grant.schoolId).doc(grant.id), change);
  _activateGrant(batch, grant.id, grant, dataOf(userDoc));
  co_await batch.commit();
  co_await m_functions.syncUserClaims(grant.targetUid);
  co_await m_audit.log("temp_access_approved", approver, grant.id, "temporary_access");
}

QCoro::Task<> TemporaryAccessService::revokeAccess(TemporaryAccessGrant given, AppUser revoker) {
  const TemporaryAccessGrant grant = co_await _reload(given);
  if (grant.status != TemporaryAccessStatus::pending && grant.status != TemporaryAccessStatus::active) {
    throw StateError(QStringLiteral("Only pending or active grants can be revoked"));
  }
  const cloud::DocumentSnapshot userDoc = co_await m_db.collection("users").doc(grant.targetUid).get();
  const std::optional<cloud::Map> userData = dataOf(userDoc);
  // Having made the grant is enough to end it even where mayManage would refuse, provided the
  // grantor's present role may still grant.
  const bool isGrantor = revoker.uid == grant.grantedByUid && mayGrant(revoker.role);
  bool allowed = false;
  if (userData) {
    const ManagedUser target = ManagedUser::fromFirestore(grant.targetUid, *userData);
    allowed = target.uid != revoker.uid && (isGrantor || AdminAccess::mayManage(revoker, target));
  } else {
    // With the target's account gone there is no user to pass to mayManage, so access to the
    // grant's school decides instead. In both branches the recipient cannot revoke their own
    // grant.
    allowed = revoker.uid != grant.targetUid &&
              (isGrantor ||
               (mayGrant(revoker.role) && RoleHierarchy::canAccessSchool(revoker.ngoId, revoker.role,
                                                                         revoker.schoolId, grant.schoolId)));
  }
  if (!allowed) throw StateError(QStringLiteral("Not authorized to revoke this grant"));

  cloud::WriteBatch batch = m_db.batch();
  const cloud::Map change{{"status", TemporaryAccessStatusX::name(TemporaryAccessStatus::revoked)},
                          {"revokedByUid", revoker.uid}};
  batch.update(_grants(grant.schoolId).doc(grant.id), change);
  // This queues nothing when the grant was never activated, since activeTempGrantId does not name
  // it, or when the user's document is gone. Updating a missing document would make the whole
  // batch fail and leave the grant open.
  _deactivateUserTempAccess(batch, grant.targetUid, grant.id, userData);
  co_await batch.commit();
  co_await m_audit.log("temp_access_revoked", revoker, grant.id, "temporary_access");
  co_await m_functions.syncUserClaims(grant.targetUid);
}
