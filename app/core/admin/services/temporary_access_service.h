#pragma once

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/temporary_access_grant.h"
#include "core/auth/domain/app_user.h"
#include "kit/date_time.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QString>

namespace cloud {
class CollectionReference;
class Firestore;
class Map;
class WriteBatch;
}  // namespace cloud
class AuditLogService;
class CloudFunctionsService;
class UserManagementService;

// Lends a user a bundle of keys for a while: grants in the school's "temporary_access", their
// keys copied onto the user's document while active.
class TemporaryAccessService {
 public:
  static constexpr int kListLimit = 100;

  TemporaryAccessService(cloud::Firestore& db, AuditLogService& audit, CloudFunctionsService& functions,
                         UserManagementService& users)
      : m_db(db), m_audit(audit), m_functions(functions), m_users(users) {}

  // The school's 100 newest grants.
  kit::BroadcastStream<AdminFeed<TemporaryAccessGrant>> watchSchoolGrants(QString schoolId);

  // The longest a grant may run.
  static constexpr int kMaxGrantDays = 365;

  // The new grant's id, stored under `schoolId` (the school the administrator works in). A
  // principal lending the teacher-administrator bundle creates a pending grant that waits for a
  // higher administrator; any other grant is active at once. Refuses a school outside the actor's
  // reach, a target who is not a teacher of that school, and an end that is not after the start or
  // lies more than a year after it.
  QCoro::Task<QString> grantAccess(AppUser actor, QString schoolId, QString targetUid, QString targetName,
                                   TemporaryRoleType roleType, kit::LocalDateTime start,
                                   kit::LocalDateTime end);
  // Activates a pending grant; only super and NGO administrators approve.
  QCoro::Task<> approveGrant(AppUser approver, TemporaryAccessGrant grant);
  // Ends a pending or active grant and removes its keys from the user.
  QCoro::Task<> revokeAccess(TemporaryAccessGrant grant, AppUser revoker);

  static kit::LocalDateTime endDateFromDuration(TempAccessDuration duration, const kit::LocalDateTime& start);

 private:
  cloud::CollectionReference _grants(const QString& schoolId) const;
  // Adds the activation of `grant` to `batch`; `userData` is the target's current document.
  void _activateGrant(cloud::WriteBatch& batch, const QString& grantId, const TemporaryAccessGrant& grant,
                      const std::optional<cloud::Map>& userData) const;
  // Adds the removal of the user's temporary keys, when they came from `grantId`.
  void _deactivateUserTempAccess(cloud::WriteBatch& batch, const QString& targetUid, const QString& grantId,
                                 const std::optional<cloud::Map>& userData) const;
  QCoro::Task<TemporaryAccessGrant> _reload(const TemporaryAccessGrant& grant);

  cloud::Firestore& m_db;
  AuditLogService& m_audit;
  CloudFunctionsService& m_functions;
  UserManagementService& m_users;
};

extern const kit::Provider<TemporaryAccessService> temporaryAccessServiceProvider;
