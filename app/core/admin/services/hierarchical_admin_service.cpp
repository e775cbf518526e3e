/*
 * Carries out what administrators do to accounts and to requests for new accounts. Actions on an
 * existing account or request take the copy a screen was showing, load the stored one by its id
 * and decide on that, since the copy may be out of date. Account changes then go through
 * UserManagementService, followed by a claims refresh whose outcome is returned to the caller.
 * Reviews instead gather the request and the account in one batch, so both change or neither does.
 * The two live lists apply the same rules as the actions, so a row that is shown is one the actor
 * could act on when it was listed.
 */
#include "core/admin/services/hierarchical_admin_service.h"

#include "core/admin/domain/state_error.h"
#include "core/admin/services/admin_feed.h"
#include "core/admin/services/user_management_service.h"
#include "core/audit/audit_log_service.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/cloud/cloud_app_provider.h"
#include "core/cloud/document_reader.h"
#include "core/functions/cloud_functions_service.h"

#include "cloud/firestore.h"

#include <memory>

const kit::Provider<HierarchicalAdminService> hierarchicalAdminServiceProvider{
    "hierarchicalAdminServiceProvider", [](kit::Ref& ref) {
      return std::make_shared<HierarchicalAdminService>(
          ref.read(cloudAppProvider).firestore(), ref.read(userManagementServiceProvider),
          ref.read(auditLogServiceProvider), ref.read(cloudFunctionsServiceProvider));
    }};

namespace {

// An account stored under this school id counts as not yet placed in a school when a request is
// reviewed.
const QString kOpenSchoolId = QStringLiteral("lumora_open");

}  // namespace

// The yes-or-no form, used to filter lists and to combine with other conditions; _assertCanManage
// is the form that throws.
bool HierarchicalAdminService::_canManage(const AppUser& actor, const ManagedUser& target) {
  return AdminAccess::mayManage(actor, target);
}

// The requests a reviewer's list may ask for: a list must hold only what the rules let them read.
cloud::Query HierarchicalAdminService::_requestsInReach(cloud::Firestore& db, const AppUser& reviewer) {
  // Narrows by place only. Whether the reviewer may grant the requested role cannot be expressed
  // here and is left to _canReview, document by document.
  const cloud::CollectionReference all = db.collection("admin_requests");
  if (reviewer.role == UserRole::superAdmin) return all;
  if (reviewer.role == UserRole::ngoAdmin) {
    return reviewer.ngoId ? all.whereEqualTo("ngoId", *reviewer.ngoId) : cloud::Query(all);
  }
  return all.whereEqualTo("schoolId", reviewer.schoolId);
}

// Both halves must hold: the reviewer may create the requested role, and may reach the school or
// NGO the request names. The answer depends on the request's own fields, so it has to be asked
// again for a freshly loaded request.
bool HierarchicalAdminService::_canReview(const AppUser& reviewer, const AdminRequest& request) {
  return RoleHierarchy::canCreateRole(reviewer.role, request.requestedRole) &&
         RoleHierarchy::canAccessSchool(reviewer.ngoId, reviewer.role, reviewer.schoolId, request.schoolId,
                                        request.ngoId);
}

void HierarchicalAdminService::_assertCanManage(const AppUser& actor, const ManagedUser& target) {
  AdminAccess::requireMayManage(actor, target);
}

// Wraps the stream of all users and filters each list. The subscription sits behind a shared
// pointer because one hook fills it when listening starts and the other cancels it when listening
// stops. The actor is captured by value, so a changed role or school needs a new stream.
kit::BroadcastStream<QList<ManagedUser>> HierarchicalAdminService::watchManageableUsers(AppUser actor) {
  kit::BroadcastStream<QList<ManagedUser>> source = m_users.watchAllUsers(actor);
  kit::BroadcastStream<QList<ManagedUser>> stream;
  auto subscription = std::make_shared<kit::Subscription>();
  auto publish = stream.sink();
  stream.setHooks(
      [source, actor, subscription, publish]() mutable {
        *subscription = source.listen([actor, publish](const QList<ManagedUser>& users) {
          QList<ManagedUser> kept;
          for (const ManagedUser& u : users) {
            if (_canManage(actor, u)) kept << u;
          }
          publish(kept);
        });
      },
      [subscription] { subscription->cancel(); });
  return stream;
}

QCoro::Task<QString> HierarchicalAdminService::createAdminRequest(AppUser actor, UserRole requestedRole,
                                                                  QString targetEmail, QString targetName) {
  if (!RoleHierarchy::canCreateRole(actor.role, requestedRole)) {
    throw StateError(QStringLiteral("Cannot create role ") + UserRoleX::label(requestedRole));
  }
  AdminRequest request;
  request.targetName = targetName;
  request.targetEmail = targetEmail;
  request.requestedRole = requestedRole;
  // School and NGO are taken from the actor and not from parameters, so a request is filed under
  // the requester's own place. _requestsInReach and _canReview later use these two fields to
  // decide who sees it.
  request.schoolId = actor.schoolId;
  request.ngoId = actor.ngoId;
  request.requestedByUid = actor.uid;
  request.requestedByName = actor.name;
  request.requestedByRole = actor.role;
  const cloud::DocumentReference ref = m_db.collection("admin_requests").doc();
  co_await ref.set(request.toFirestore());
  const QVariantMap metadata{{"targetEmail", targetEmail},
                             {"requestedRole", UserRoleX::name(requestedRole)},
                             {"schoolId", actor.schoolId}};
  co_await m_audit.log("admin_request_created", actor, ref.id(), "admin_request", metadata);
  co_return ref.id();
}

kit::BroadcastStream<AdminFeed<AdminRequest>> HierarchicalAdminService::watchPendingRequests(
    AppUser reviewer) {
  // Equality filters combined with an order on another field need a composite index in Firestore,
  // one for each combination _requestsInReach can produce. Requests without "createdAt" do not
  // appear, because ordering by a field leaves out documents lacking it.
  return watchAdminFeed<AdminRequest>(
      _requestsInReach(m_db, reviewer)
          .whereEqualTo("status", AdminRequestStatusX::name(AdminRequestStatus::pending))
          .orderBy("createdAt", /*descending=*/true),
      [reviewer](const cloud::DocumentSnapshot& doc) -> std::optional<AdminRequest> {
        AdminRequest request = AdminRequest::fromFirestore(doc.id(), doc.data());
        // Leaves the request out silently; only a document that fails to parse becomes the feed's
        // error.
        if (!_canReview(reviewer, request)) return std::nullopt;
        return request;
      });
}

QCoro::Task<ManagedUser> HierarchicalAdminService::_currentTarget(QString uid) {
  const std::optional<ManagedUser> user = co_await m_users.fetchUser(uid);
  if (!user) throw StateError(QStringLiteral("User not found"));
  co_return *user;
}

QCoro::Task<AdminRequest> HierarchicalAdminService::_pendingRequest(QString id) {
  const cloud::DocumentSnapshot doc = co_await m_db.collection("admin_requests").doc(id).get();
  if (!doc.exists()) throw StateError(QStringLiteral("Request not found"));
  AdminRequest request = AdminRequest::fromFirestore(doc.id(), doc.data());
  // Makes the second of two successive reviews fail: once an approval is stored, a later rejection
  // of the same request from an old list stops here.
  if (request.status != AdminRequestStatus::pending) {
    throw StateError(QStringLiteral("Request is no longer pending"));
  }
  co_return request;
}

// Has three outcomes: the account, nullopt when no such account exists, or an exception with the
// caller's wording when the reviewer may not decide on it. A missing account is left to the caller
// because approval and rejection treat it differently.
QCoro::Task<std::optional<ManagedUser>> HierarchicalAdminService::_reviewTarget(AppUser reviewer, QString uid,
                                                                                QString refusal) {
  const std::optional<ManagedUser> target = co_await m_users.fetchUser(uid);
  // Tested before the missing-account case, so reviewers are refused their own id whether or not
  // it has a stored account.
  if (uid == reviewer.uid) throw StateError(refusal);
  if (!target) co_return std::nullopt;
  // Someone who has just registered belongs to no school, so the usual reach test has nothing to
  // go by. Being unplaced replaces only that test; the role test below still applies. For example,
  // an account with no stored school passes on place, while one stored in another school passes
  // only if AdminAccess::reaches says so.
  const bool unplaced = !target->storedSchoolId() || target->schoolId == kOpenSchoolId;
  const bool reachable = unplaced || AdminAccess::reaches(reviewer, *target);
  if (!RoleHierarchy::canManageRole(reviewer.role, target->role) || !reachable) throw StateError(refusal);
  co_return target;
}

QCoro::Task<bool> HierarchicalAdminService::approveRequest(AdminRequest given, AppUser reviewer,
                                                       std::optional<QString> givenUid) {
  const QString refusal = QStringLiteral("Not authorized to approve this request");
  // Checked on the caller's copy first, which spares a read when the answer is already no, and
  // again on the stored request, whose role or school may differ. Only the second check covers the
  // values that get written.
  if (!_canReview(reviewer, given)) throw StateError(refusal);
  const AdminRequest request = co_await _pendingRequest(given.id);
  if (!_canReview(reviewer, request)) throw StateError(refusal);

  // A given id wins over the one in the request, even when it is empty. An empty id means no
  // account: with givenUid "" and a request naming "u1", hasTarget is false, "u1" is left alone
  // and only the request is marked approved.
  const std::optional<QString> targetUid = givenUid ? givenUid : request.targetUid;
  const bool hasTarget = targetUid && !targetUid->isEmpty();
  // Collects changes without sending them. The exceptions thrown below therefore leave the store
  // untouched, and nothing is visible until commit.
  cloud::WriteBatch batch = m_db.batch();
  if (hasTarget) {
    const std::optional<ManagedUser> target = co_await _reviewTarget(reviewer, *targetUid, refusal);
    // Approving by a bare id would otherwise create a users document for whatever was typed, or
    // hand the requested role to someone other than the person the request names.
    if (!target) throw StateError(QStringLiteral("No account has the user ID ") + *targetUid);
    if (target->email.trimmed().compare(request.targetEmail.trimmed(), Qt::CaseInsensitive) != 0) {
      throw StateError(QStringLiteral("The account's e-mail is not the one the request names"));
    }
    // Role, school, NGO and classes come from the stored request and not from the caller's copy,
    // so what is granted is what was checked by the second _canReview.
    m_users.approveUserIn(batch, reviewer.uid, request.ngoId, request.requestedRole, request.schoolId,
                          *targetUid, request.assignedClasses, request.className, request.requestedByUid);
  }
  cloud::Map change{{"status", AdminRequestStatusX::name(AdminRequestStatus::approved)},
                    {"reviewedByUid", reviewer.uid},
                    {"reviewedByName", reviewer.name}};
  if (targetUid) change.insert("targetUid", *targetUid);
  change.insert("reviewedAt", cloud::FieldValue::serverTimestamp());
  batch.update(m_db.collection("admin_requests").doc(request.id), change);
  co_await batch.commit();
  // Without an account there are no claims that could lag behind, so the answer stays true.
  bool claimed = true;
  // Has to follow the commit: before it, the account's new role and school are not stored yet.
  if (hasTarget) claimed = co_await m_functions.syncUserClaims(*targetUid);

  // QVariant::fromValue(nullptr) records an explicit null, so the "targetUid" entry is present
  // even when no account was involved.
  const QVariantMap metadata{{"targetEmail", request.targetEmail},
                             {"role", UserRoleX::name(request.requestedRole)},
                             {"targetUid", hasTarget ? QVariant(*targetUid) : QVariant::fromValue(nullptr)}};
  co_await m_audit.log("admin_request_approved", reviewer, request.id, "admin_request", metadata);
  co_return claimed;
}

QCoro::Task<> HierarchicalAdminService::rejectRequest(AdminRequest given, AppUser reviewer) {
  const QString refusal = QStringLiteral("Not authorized to reject this request");
  if (!_canReview(reviewer, given)) throw StateError(refusal);
  const AdminRequest request = co_await _pendingRequest(given.id);
  if (!_canReview(reviewer, request)) throw StateError(refusal);

  cloud::WriteBatch batch = m_db.batch();
  const cloud::Map change{{"status", AdminRequestStatusX::name(AdminRequestStatus::rejected)},
                          {"reviewedByUid", reviewer.uid},
                          {"reviewedByName", reviewer.name},
                          {"reviewedAt", cloud::FieldValue::serverTimestamp()}};
  batch.update(m_db.collection("admin_requests").doc(request.id), change);
  // Unlike approval, a missing account does not stop a rejection: the request is still closed and
  // only the account's part is left out of the batch. An account the reviewer may not decide on
  // still throws here, before the commit, so the request then stays pending.
  if (request.targetUid && !request.targetUid->isEmpty()) {
    const std::optional<ManagedUser> target = co_await _reviewTarget(reviewer, *request.targetUid, refusal);
    if (target) m_users.rejectUserIn(batch, reviewer.uid, *request.targetUid);
  }
  co_await batch.commit();
  const QVariantMap metadata{{"targetEmail", request.targetEmail}, {"note", QVariant::fromValue(nullptr)}};
  co_await m_audit.log("admin_request_rejected", reviewer, request.id, "admin_request", metadata);
}

QCoro::Task<bool> HierarchicalAdminService::assignRoleWithHierarchy(AppUser actor, UserRole newRole,
                                                                ManagedUser given) {
  const ManagedUser target = co_await _currentTarget(given.uid);
  // Two separate rights are needed: to hand out the new role, and to manage the account in the
  // role and school it has now. Holding only the first would let an actor change someone outside
  // their reach.
  if (!RoleHierarchy::canCreateRole(actor.role, newRole) || !_canManage(actor, target)) {
    throw StateError(QStringLiteral("Cannot assign ") + UserRoleX::label(newRole));
  }
  co_await m_users.assignRole(actor, newRole, target.uid);
  const bool claimed = co_await m_functions.syncUserClaims(target.uid);
  // "from" is the role loaded just before the change, so the entry holds even if the list the
  // actor clicked in showed an older one.
  const QVariantMap metadata{{"from", UserRoleX::name(target.role)}, {"to", UserRoleX::name(newRole)}};
  co_await m_audit.log("role_assigned", actor, target.uid, "user", metadata);
  co_return claimed;
}

QCoro::Task<bool> HierarchicalAdminService::approveUserWithHierarchy(AppUser actor, UserRole role,
                                                                 std::optional<QString> ngoId,
                                                                 std::optional<QString> schoolId,
                                                                 ManagedUser given) {
  const ManagedUser target = co_await _currentTarget(given.uid);
  _assertCanManage(actor, target);
  // Keeping the account's present role needs no right to create it; being allowed to manage the
  // account is enough. The right is asked for only when approval would also change the role.
  if (role != target.role && !RoleHierarchy::canCreateRole(actor.role, role)) {
    throw StateError(QStringLiteral("Cannot assign ") + UserRoleX::label(role));
  }
  UserManagementService::requireRealSchool(role, schoolId);
  // A blank school is treated as none: "  " trims to "", the reach test is skipped and givenSchool
  // stays empty. Otherwise the trimmed id is the one checked and passed on.
  const QString school = schoolId.value_or(QString()).trimmed();
  if (!school.isEmpty()) {
    // An NGO administrator reaches a school by the NGO its record names.
    std::optional<QString> schoolNgo;
    // Only an NGO administrator's reach depends on the school's record, so other actors are spared
    // the read. If the record is missing, schoolNgo stays empty and AdminAccess::reaches decides
    // without it.
    if (actor.role == UserRole::ngoAdmin) {
      const cloud::DocumentSnapshot doc = co_await m_db.collection("schools").doc(school).get();
      if (doc.exists()) schoolNgo = DocumentReader(doc.data()).text("ngoId");
    }
    if (!AdminAccess::reaches(actor, school, schoolNgo)) {
      throw StateError(QStringLiteral("Not authorized for school ") + school);
    }
  }
  const QString ngo = ngoId.value_or(QString()).trimmed();
  // Without an NGO an NGO administrator would reach every school.
  if (role == UserRole::ngoAdmin && ngo.isEmpty()) {
    throw ArgumentError(QStringLiteral("approveUser: an NGO administrator needs an NGO ID"));
  }
  // Locals, not temporaries: GCC 12 destroys the temporaries of an awaited call's conditionals twice.
  std::optional<QString> givenNgo;
  if (!ngo.isEmpty()) givenNgo = ngo;
  std::optional<QString> givenSchool;
  if (!school.isEmpty()) givenSchool = school;
  // Reached only after every check above has passed. It receives the trimmed ids, with nullopt in
  // place of a blank one.
  co_await m_users.approveUser(actor, givenNgo, role, givenSchool, target.uid);
  co_return co_await m_functions.syncUserClaims(target.uid);
}

QCoro::Task<bool> HierarchicalAdminService::rejectUserWithHierarchy(AppUser actor, ManagedUser given) {
  const std::optional<ManagedUser> current = co_await m_users.fetchUser(given.uid);
  // Uses the name from the caller's copy, because there is no stored account left to take one
  // from.
  if (!current) throw StateError(QStringLiteral("Not authorized to manage ") + given.name);
  _assertCanManage(actor, *current);
  co_await m_users.rejectUser(actor, current->uid);
  co_return co_await m_functions.syncUserClaims(current->uid);
}

// Shared path of suspending, disabling and reactivating: load, check, store the status, refresh
// claims, log. The claims result is returned and does not stop the log entry, since the status has
// already been stored by then.
QCoro::Task<bool> HierarchicalAdminService::_setStatus(AppUser actor, ManagedUser given, UserAccountStatus status,
                                                   QString action, std::optional<QVariantMap> metadata) {
  const std::optional<ManagedUser> current = co_await m_users.fetchUser(given.uid);
  // Refused in the listed user's name, so an account that has gone says who it was.
  if (!current) throw StateError(QStringLiteral("Not authorized to manage ") + given.name);
  _assertCanManage(actor, *current);
  co_await m_users.updateStatus(actor, status, current->uid);
  const bool claimed = co_await m_functions.syncUserClaims(current->uid);
  co_await m_audit.log(action, actor, current->uid, "user", std::move(metadata));
  co_return claimed;
}

QCoro::Task<bool> HierarchicalAdminService::suspendUser(AppUser actor, ManagedUser target) {
  // The logged role is that of the listed user passed in, whereas permission is judged on the
  // account _setStatus loads. The reason is an explicit null, as no reason is asked for here.
  const QVariantMap metadata{{"reason", QVariant::fromValue(nullptr)},
                             {"role", UserRoleX::name(target.role)}};
  co_return co_await _setStatus(actor, target, UserAccountStatus::suspended, "user_suspended", metadata);
}

QCoro::Task<bool> HierarchicalAdminService::disableUser(AppUser actor, ManagedUser target) {
  const QVariantMap metadata{{"reason", QVariant::fromValue(nullptr)}};
  co_return co_await _setStatus(actor, target, UserAccountStatus::disabled, "user_disabled", metadata);
}

QCoro::Task<bool> HierarchicalAdminService::reactivateUser(AppUser actor, ManagedUser target) {
  // Not a coroutine itself: it hands back the task of _setStatus. Moving the arguments is fine
  // because _setStatus takes them by value and keeps them in its own frame.
  return _setStatus(std::move(actor), std::move(target), UserAccountStatus::approved, "user_reactivated",
                    std::nullopt);
}

// Groups users by role in the order hierarchyOrder gives, keeping their incoming order within a
// group. With roles A, B, C and users c1, a1, c2 the result is A with a1, then C with c1 and c2; B
// has no users and gets no node. A user whose role is not in hierarchyOrder appears nowhere, so a
// new role must be added there to be shown.
QList<HierarchyTreeNode> HierarchicalAdminService::buildHierarchyTree(const QList<ManagedUser>& users) {
  QList<HierarchyTreeNode> nodes;
  for (UserRole role : RoleHierarchy::hierarchyOrder()) {
    HierarchyTreeNode node{role, {}};
    for (const ManagedUser& u : users) {
      if (u.role == role) node.users << u;
    }
    if (!node.users.isEmpty()) nodes << std::move(node);
  }
  return nodes;
}
