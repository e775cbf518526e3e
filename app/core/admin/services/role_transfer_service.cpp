/*
 * Swaps a school's principal: the outgoing user becomes a teacher, the incoming one principal, and
 * the school document and a transfer record are written in the same batch. transferPrincipalRights
 * checks the actor's role first, then reads and checks the school, the outgoing user and the
 * incoming user. The role writes come from UserManagementService::assignRoleIn, which only queues
 * them, so nothing is stored until the commit. Claims sync and the audit entry follow once the
 * commit is done.
 */
#include "core/admin/services/role_transfer_service.h"

#include "core/admin/domain/managed_user.h"
#include "core/admin/domain/state_error.h"
#include "core/admin/services/user_management_service.h"
#include "core/audit/audit_log_service.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/functions/cloud_functions_service.h"

#include "cloud/firestore.h"

#include <memory>

const kit::Provider<RoleTransferService> roleTransferServiceProvider{
    "roleTransferServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<RoleTransferService>(
          ref.read(cloudAppProvider).firestore(), ref.read(userManagementServiceProvider),
          ref.read(auditLogServiceProvider), ref.read(cloudFunctionsServiceProvider));
    }};

QCoro::Task<> RoleTransferService::transferPrincipalRights(AppUser actor, QString fromUid, QString schoolId,
                                                           QString toUid) {
  const bool entitled = actor.role == UserRole::superAdmin || actor.role == UserRole::ngoAdmin ||
                        (actor.role == UserRole::principal && actor.uid == fromUid);
  if (!entitled) throw StateError(QStringLiteral("Not authorized for principal transfer"));
  if (fromUid == toUid) throw StateError(QStringLiteral("The new principal must be another user"));

  const cloud::DocumentReference schoolRef = m_db.collection("schools").doc(schoolId);
  const cloud::DocumentSnapshot school = co_await schoolRef.get();
  if (!school.exists()) throw StateError(QStringLiteral("School not found"));
  const std::optional<QString> schoolNgo = DocumentReader(school.data()).text("ngoId");
  // The role check above says nothing about this school for an administrator, so reach is tested
  // separately, using the NGO stored on the school rather than one supplied by the caller.
  if (!RoleHierarchy::canAccessSchool(actor.ngoId, actor.role, actor.schoolId, schoolId, schoolNgo)) {
    throw StateError(QStringLiteral("Not authorized for principal transfer"));
  }

  const std::optional<ManagedUser> from = co_await m_users.fetchUser(fromUid);
  // The school's own principalUid decides when it is present; the user's role is the fallback for
  // a school without it. With principalUid "u1", a from user "u2" is refused even if the role of
  // u2 is principal.
  const std::optional<QString> principalUid = DocumentReader(school.data()).text("principalUid");
  const bool isCurrentPrincipal =
      from && from->schoolId == schoolId &&
      (principalUid ? *principalUid == fromUid : from->role == UserRole::principal);
  if (!isCurrentPrincipal) throw StateError(QStringLiteral("The user is not this school's principal"));

  const std::optional<ManagedUser> to = co_await m_users.fetchUser(toUid);
  if (!to || to->schoolId != schoolId) {
    throw StateError(QStringLiteral("The new principal must belong to this school"));
  }
  if (!RoleHierarchy::canManageRole(actor.role, to->role)) {
    throw StateError(QStringLiteral("Not authorized to manage ") + to->name);
  }

  // One batch: a failure can never leave the school with two principals or none.
  cloud::WriteBatch batch = m_db.batch();
  // assignRoleIn checks no permissions, so the checks above must stay ahead of these calls. Both
  // queue updates, and an update to a missing user document makes the whole batch fail.
  m_users.assignRoleIn(batch, actor.uid, UserRole::teacher, fromUid);
  m_users.assignRoleIn(batch, actor.uid, UserRole::principal, toUid);
  const cloud::Map schoolChange{{"principalUid", toUid},
                                {"previousPrincipalUid", fromUid},
                                {"updatedAt", cloud::FieldValue::serverTimestamp()}};
  // Merging keeps the school's other fields, which a plain set would erase.
  batch.set(schoolRef, schoolChange, cloud::SetOptions::merged());
  const cloud::Map record{{"type", "principalRights"},
                          {"fromUid", fromUid},
                          {"toUid", toUid},
                          {"schoolId", schoolId},
                          {"transferredByUid", actor.uid},
                          {"metadata", nullptr},
                          {"createdAt", cloud::FieldValue::serverTimestamp()}};
  // doc() without a name picks a fresh id, so repeated transfers each keep their own record.
  batch.set(m_db.collection("role_transfers").doc(), record);
  co_await batch.commit();
  co_await m_functions.syncUserClaims(fromUid);
  co_await m_functions.syncUserClaims(toUid);

  const QVariantMap metadata{{"from", fromUid}, {"to", toUid}};
  co_await m_audit.log("principal_rights_transferred", actor, schoolId, "school", metadata);
}
