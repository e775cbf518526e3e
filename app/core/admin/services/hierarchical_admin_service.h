#pragma once

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/admin_request.h"
#include "core/admin/domain/managed_user.h"
#include "core/auth/domain/app_user.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace cloud {
class Firestore;
}
class AuditLogService;
class CloudFunctionsService;
class UserManagementService;

// What an administrator may do to the users below them and to requests for new accounts. Every
// refusal is a StateError raised before anything is written.
class HierarchicalAdminService {
 public:
  HierarchicalAdminService(cloud::Firestore& db, UserManagementService& users, AuditLogService& audit,
                           CloudFunctionsService& functions)
      : m_db(db), m_users(users), m_audit(audit), m_functions(functions) {}

  // Each list of watchAllUsers, keeping the users the actor may manage.
  kit::BroadcastStream<QList<ManagedUser>> watchManageableUsers(AppUser actor);
  QCoro::Task<QString> createAdminRequest(AppUser actor, UserRole requestedRole, QString targetEmail,
                                          QString targetName);
  // Pending requests the reviewer may review, newest first.
  kit::BroadcastStream<AdminFeed<AdminRequest>> watchPendingRequests(AppUser reviewer);
  // Acts only on a request that is still pending; the user and the request are written together.
  // An account named by `targetUid` (else by the request) must exist, carry the request's e-mail
  // (trimmed, any case) and be one the reviewer may take in; otherwise nothing is written.
  // The changes that resynchronise claims answer whether the account's claims took the change: false
  // means it is written but does not bind the account yet, which the screen that made it says.
  QCoro::Task<bool> approveRequest(AdminRequest request, AppUser reviewer,
                                   std::optional<QString> targetUid = std::nullopt);
  QCoro::Task<> rejectRequest(AdminRequest request, AppUser reviewer);
  QCoro::Task<bool> assignRoleWithHierarchy(AppUser actor, UserRole newRole, ManagedUser target);
  // Approves the account as stored now with `role`: refuses an account the actor may not manage, a role
  // other than its own that the actor may not create ("Cannot assign " and the label), a school the
  // actor may not reach ("Not authorized for school " and the id) and an NGO administrator without an
  // NGO; a principal or teacher administrator without a real school is UserManagementService's
  // ArgumentError. The account's claims are refreshed after.
  QCoro::Task<bool> approveUserWithHierarchy(AppUser actor, UserRole role, std::optional<QString> ngoId,
                                             std::optional<QString> schoolId, ManagedUser target);
  // Rejects an account the actor may manage, then refreshes its claims.
  QCoro::Task<bool> rejectUserWithHierarchy(AppUser actor, ManagedUser target);
  QCoro::Task<bool> suspendUser(AppUser actor, ManagedUser target);
  QCoro::Task<bool> disableUser(AppUser actor, ManagedUser target);
  QCoro::Task<bool> reactivateUser(AppUser actor, ManagedUser target);

  static QList<HierarchyTreeNode> buildHierarchyTree(const QList<ManagedUser>& users);

  static bool _canManage(const AppUser& actor, const ManagedUser& target);
  static cloud::Query _requestsInReach(cloud::Firestore& db, const AppUser& reviewer);
  static bool _canReview(const AppUser& reviewer, const AdminRequest& request);
  static void _assertCanManage(const AppUser& actor, const ManagedUser& target);

 private:
  // The target as stored now (a listed user may be out of date); "User not found" when gone.
  QCoro::Task<ManagedUser> _currentTarget(QString uid);
  // The request as stored now; refuses one that is no longer pending.
  QCoro::Task<AdminRequest> _pendingRequest(QString id);
  // The account a review decides on: never the reviewer, never a user above the reviewer, and only
  // from a school the reviewer may reach or not yet placed in one.
  QCoro::Task<std::optional<ManagedUser>> _reviewTarget(AppUser reviewer, QString uid, QString refusal);
  QCoro::Task<bool> _setStatus(AppUser actor, ManagedUser target, UserAccountStatus status, QString action,
                               std::optional<QVariantMap> metadata);

  cloud::Firestore& m_db;
  UserManagementService& m_users;
  AuditLogService& m_audit;
  CloudFunctionsService& m_functions;
};

extern const kit::Provider<HierarchicalAdminService> hierarchicalAdminServiceProvider;
