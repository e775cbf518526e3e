#include "core/admin/server/embedded_admin_callables.h"

#include "core/admin/server/embedded_write_rules.h"

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/managed_user.h"
#include "core/admin/services/granular_permission_service.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/cloud/document_reader.h"

#include "cloud/cloud_app.h"
#include "cloud/crypto_util.h"
#include "cloud/embedded/embedded_identity.h"

#include <QSet>

#include <cstdio>

namespace {

using cloud::CallContext;
using cloud::CloudException;
using cloud::Map;
using cloud::Value;

const QString kOpenSchool = QStringLiteral("lumora_open");

[[noreturn]] void deny(const QString& why) {
  throw CloudException(QStringLiteral("permission-denied"), why, 403);
}

[[noreturn]] void invalid(const QString& why) {
  throw CloudException(QStringLiteral("invalid-argument"), why, 400);
}

QString textArg(const Value& data, const char* key) {
  const Value v = data.toMap().value(QString::fromLatin1(key));
  return v.isString() ? v.toString() : QString();
}

}  // namespace

QCoro::Task<AppUser> embeddedCaller(const CallContext& ctx) {
  if (!ctx.uid)
    throw CloudException(QStringLiteral("unauthenticated"), QStringLiteral("Login required"), 401);
  const std::optional<cloud::User> account = ctx.app->identityAdmin()->findByUid(*ctx.uid);
  if (!account) deny(QStringLiteral("The calling account no longer exists"));
  // The claims as they stand now, not as the token was issued: a block binds at once.
  AppUser caller =
      callerFromClaims(*ctx.uid, account->email, account->claims, ctx.app->options().masterSuperAdminEmails);
  const cloud::DocumentSnapshot doc =
      co_await ctx.app->serverFirestore().collection("users").doc(*ctx.uid).get();
  if (doc.exists()) {
    const ManagedUser profile = ManagedUser::fromFirestore(*ctx.uid, doc.data());
    caller.name = profile.name;
    if (profile.status == UserAccountStatus::suspended || profile.status == UserAccountStatus::rejected ||
        profile.status == UserAccountStatus::disabled) {
      caller.status = profile.status;
    }
  } else if (caller.role != UserRole::superAdmin) {
    deny(QStringLiteral("The calling account has no profile"));
  }
  if (caller.isBlocked()) deny(QStringLiteral("The calling account is blocked"));
  co_return caller;
}

QCoro::Task<bool> settleNewLogin(cloud::CloudApp& app, QString uid, cloud::Map profile) {
  bool written = false;
  try {
    co_await app.serverFirestore().collection("users").doc(uid).set(profile);
    written = true;
  } catch (...) {
  }
  // A login without its profile would be an orphan nobody can manage.
  if (!written) {
    app.identityAdmin()->deleteAccount(uid);
    co_return false;
  }
  app.identityAdmin()->setCustomClaims(uid, claimsForProfile(profile));
  co_return true;
}

namespace {

// A login account without a profile is placed by the claims it was last given; without a role
// claim nothing places it, so only a super administrator may remove it.
std::optional<ManagedUser> targetFromClaims(const cloud::User& account) {
  const Value role = account.claims.value("role");
  if (!role.isString()) return std::nullopt;
  ManagedUser target;
  target.uid = account.uid;
  target.email = account.email;
  target.name = account.email;
  target.role = roleFromDocument(role.toString());
  target.schoolId = account.claims.value("schoolId").toString();
  target.schoolIdDefaulted = target.schoolId.trimmed().isEmpty();
  if (account.claims.value("ngoId").isString()) target.ngoId = account.claims.value("ngoId").toString();
  return target;
}

}  // namespace

Map claimsForProfile(const Map& data) {
  const auto role = DocumentReader(data).text("role").value_or(QStringLiteral("student"));
  const auto base = DocumentReader(data).text("baseRole").value_or(role);
  Map claims{{"role", UserRoleX::name(roleFromDocument(role))},
             {"schoolId", DocumentReader(data).text("schoolId").value_or(QString())},
             {"status", UserAccountStatusX::name(
                            UserAccountStatusX::fromFirestore(DocumentReader(data).text("status")))}};
  if (const auto ngo = DocumentReader(data).text("ngoId")) claims.insert("ngoId", *ngo);
  const PermissionSet keys = GranularPermissionService::effectivePermissionsOf(roleFromDocument(base), data);
  claims.insert("permissions", textArray(keys.keys()));
  // The rules let a parent or student read the records of the children linked to them.
  const QStringList linked = DocumentReader(data).textList("linkedStudentIds");
  if (!linked.isEmpty()) claims.insert("linkedStudentIds", textArray(linked));
  return claims;
}

namespace {

// The NGO that runs a school, from the school's own record (none: no such school or no NGO).
QCoro::Task<std::optional<QString>> ngoOfSchool(const CallContext& ctx, std::optional<QString> schoolId) {
  if (!schoolId || schoolId->trimmed().isEmpty() || schoolId->contains(QLatin1Char('/'))) co_return std::nullopt;
  const cloud::DocumentSnapshot school = co_await ctx.app->serverFirestore().collection("schools").doc(*schoolId).get();
  co_return school.exists() ? DocumentReader(school.data()).text("ngoId") : std::nullopt;
}

// What an administrator decided for a user, as their change left it in the profile: taken only where
// the administrator could have decided it. The user as the server placed them (their claims) must be
// one the administrator manages, and so must the user the change makes: a role the administrator may
// give (or the one the user has), in a school and NGO the administrator reaches, the NGO being the one
// the school's record names. Anything else refuses, and the claims stay as they were.
QCoro::Task<Map> decidedClaims(const CallContext& ctx, const AppUser& caller, std::optional<ManagedUser> placed,
                               const cloud::DocumentSnapshot& doc) {
  const ManagedUser proposed = ManagedUser::fromFirestore(doc.id(), doc.data());
  if (placed) {
    ManagedUser now = *placed;
    now.name = proposed.name;
    const std::optional<QString> placedSchool = now.storedSchoolId();
    const std::optional<QString> placedNgo = co_await ngoOfSchool(ctx, placedSchool);
    if (placedNgo) now.ngoId = placedNgo;
    if (!AdminAccess::mayManage(caller, now)) deny(QStringLiteral("Not authorized to manage ") + proposed.name);
  }
  const bool sameRole = placed && placed->role == proposed.role;
  if (!sameRole && !RoleHierarchy::canCreateRole(caller.role, proposed.role))
    deny(QStringLiteral("Cannot assign ") + UserRoleX::label(proposed.role));
  ManagedUser after = proposed;
  const std::optional<QString> proposedSchool = proposed.storedSchoolId();
  const std::optional<QString> schoolNgo = co_await ngoOfSchool(ctx, proposedSchool);
  if (schoolNgo) after.ngoId = schoolNgo;
  if (!AdminAccess::mayManage(caller, after)) deny(QStringLiteral("Not authorized to manage ") + proposed.name);
  // A school member's NGO is their school's, whatever the profile says.
  Map decided = doc.data();
  if (after.ngoId) decided.insert("ngoId", *after.ngoId);
  co_return claimsForProfile(decided);
}

// An administrator's resync sets the claims the administrator's change decided; a user's own resync
// keeps the placing claims and refreshes only the permission keys, which only administrators write.
QCoro::Task<Map> syncUserClaims(const CallContext& ctx, const Value& data) {
  const QString uid = textArg(data, "uid");
  if (uid.isEmpty()) invalid(QStringLiteral("uid is required"));
  const AppUser caller = co_await embeddedCaller(ctx);
  const cloud::DocumentSnapshot doc = co_await ctx.app->serverFirestore().collection("users").doc(uid).get();
  if (!doc.exists()) co_return Map{{"synced", false}};
  const ManagedUser target = ManagedUser::fromFirestore(uid, doc.data());
  cloud::EmbeddedIdentity* identity = ctx.app->identityAdmin();
  const std::optional<cloud::User> account = identity->findByUid(uid);
  // Judged by where the server placed the user, not by what the profile says now. A public user in no
  // school is nobody's yet: the administrator who takes them in is judged by the placement alone.
  std::optional<ManagedUser> placed = account ? targetFromClaims(*account) : std::nullopt;
  if (placed && placed->role == UserRole::publicUser && !placed->storedSchoolId()) placed.reset();
  // A principal who handed the school over may refresh its new principal: the school's record, which
  // only such a transfer lets a principal change, names the two of them.
  bool handedOver = false;
  if (caller.uid != uid && target.storedSchoolId()) {
    const cloud::DocumentSnapshot school =
        co_await ctx.app->serverFirestore().collection("schools").doc(*target.storedSchoolId()).get();
    handedOver = school.exists() && target.role == UserRole::principal &&
                 school.data().value("principalUid") == Value(uid) &&
                 school.data().value("previousPrincipalUid") == Value(caller.uid);
  }
  if (handedOver) {
    if (!account) co_return Map{{"synced", false}};
    identity->setCustomClaims(uid, claimsForProfile(doc.data()));
    co_return Map{{"synced", true}};
  }
  if (caller.uid != uid && AdminAccess::mayManage(caller, placed.value_or(target))) {
    if (!account) co_return Map{{"synced", false}};
    const Map claims = co_await decidedClaims(ctx, caller, placed, doc);
    identity->setCustomClaims(uid, claims);
    co_return Map{{"synced", true}};
  }
  if (caller.uid != uid) deny(QStringLiteral("Not authorized to manage ") + target.name);
  // A self-registered account has no claims to refresh.
  if (!account || !account->claims.contains("role")) co_return Map{{"synced", false}};
  Map own = doc.data();
  for (const char* key : {"role", "schoolId", "ngoId", "status", "baseRole"})
    own.remove(QString::fromLatin1(key));
  for (const char* key : {"role", "schoolId", "ngoId", "status"}) {
    if (account->claims.contains(QString::fromLatin1(key)))
      own.insert(QString::fromLatin1(key), account->claims.value(key));
  }
  // Stepping down is always allowed: a role below the claimed one (a principal who handed the school
  // over) is taken from the profile, which only an administrator or that transfer could lower.
  const UserRole stored = target.role;
  const UserRole claimed = roleFromDocument(account->claims.value("role").toString());
  if (RoleHierarchy::levelOf(stored) > RoleHierarchy::levelOf(claimed))
    own.insert("role", UserRoleX::name(stored));
  Map claims = claimsForProfile(own);
  if (!account->claims.contains("schoolId")) claims.remove("schoolId");
  identity->setCustomClaims(uid, claims);
  co_return Map{{"synced", true}};
}

// The desktop has no push channel: the grant is checked and the answer says nothing was delivered.
QCoro::Task<Map> sendTempAccessNotification(const CallContext& ctx, const Value& data) {
  const QString schoolId = textArg(data, "schoolId");
  const QString grantId = textArg(data, "grantId");
  if (schoolId.isEmpty() || grantId.isEmpty()) invalid(QStringLiteral("schoolId and grantId are required"));
  const AppUser caller = co_await embeddedCaller(ctx);
  const cloud::DocumentSnapshot grant = co_await ctx.app->serverFirestore()
                                            .collection("schools")
                                            .doc(schoolId)
                                            .collection("temporary_access")
                                            .doc(grantId)
                                            .get();
  if (!grant.exists())
    throw CloudException(QStringLiteral("not-found"), QStringLiteral("Grant not found"), 404);
  const bool grantor = grant.data().value("grantedByUid").toString() == caller.uid;
  const bool schoolAdmin =
      RoleHierarchy::canAccessHierarchicalAdmin(caller.role) &&
      RoleHierarchy::canAccessSchool(caller.ngoId, caller.role, caller.schoolId, schoolId);
  if (!grantor && !schoolAdmin) deny(QStringLiteral("Not authorized to notify about this grant"));
  std::fprintf(stdout, "[CloudFunctions] temporary access %s for grant %s: no push channel on this server\n",
               qPrintable(textArg(data, "event")), qPrintable(grantId));
  co_return Map{{"delivered", 0}};
}

bool isProtectedAccount(const CallContext& ctx, const QString& email) {
  const QString protectedEmail = ctx.app->options().protectedDemoAccountEmail.trimmed().toLower();
  return !protectedEmail.isEmpty() && email.trimmed().toLower() == protectedEmail;
}

// The student list removes a student's login together with the record: a teacher, teacher
// administrator or principal may remove the login (<code>@<school>.student.local) of a student of
// their own school, which the hierarchy alone does not let a teacher manage.
bool mayRemoveStudentLogin(const AppUser& caller, const ManagedUser& target, const QString& email) {
  if (caller.role != UserRole::teacher && caller.role != UserRole::teacherAdmin &&
      caller.role != UserRole::principal) {
    return false;
  }
  const std::optional<QString> callerSchool = caller.storedSchoolId();
  const std::optional<QString> targetSchool = target.storedSchoolId();
  if (target.role != UserRole::student || !callerSchool || !targetSchool || *callerSchool != *targetSchool) {
    return false;
  }
  const QString login = email.trimmed().toLower();
  return login.endsWith(QLatin1Char('@') + targetSchool->toLower() + QStringLiteral(".student.local"));
}

// Removes the login account and the profile of a user the caller may manage. `requestedEmail` is the
// address a removal by e-mail named (empty for one by uid).
QCoro::Task<Map> deleteUser(const CallContext& ctx, AppUser caller, std::optional<cloud::User> account,
                            cloud::DocumentSnapshot profile, QString requestedEmail = {}) {
  // The deployment's demonstration account stays, whoever asks and by whichever of its addresses.
  const QString profileEmail =
      profile.exists() ? DocumentReader(profile.data()).text("email", QString()) : QString();
  if ((account && isProtectedAccount(ctx, account->email)) || isProtectedAccount(ctx, profileEmail)) {
    deny(QStringLiteral("This demo account is protected"));
  }
  std::optional<ManagedUser> target;
  // The target's rank and place are the ones the server gave the login, not what its profile says,
  // which its owner writes; the profile only names them.
  if (const std::optional<ManagedUser> claimed = account ? targetFromClaims(*account) : std::nullopt; claimed) {
    target = claimed;
    if (profile.exists()) target->name = ManagedUser::fromFirestore(profile.id(), profile.data()).name;
  } else if (profile.exists()) {
    target = ManagedUser::fromFirestore(profile.id(), profile.data());
  } else if (account) {
    target = targetFromClaims(*account);
    if (!target && (caller.role != UserRole::superAdmin || caller.uid == account->uid)) {
      deny(QStringLiteral("Not authorized to manage ") + account->email);
    }
  } else {
    throw CloudException(QStringLiteral("not-found"), QStringLiteral("No such user"), 404);
  }
  if (target && !AdminAccess::mayManage(caller, *target) &&
      !mayRemoveStudentLogin(caller, *target, requestedEmail)) {
    deny(QStringLiteral("Not authorized to manage ") + target->name);
  }
  if (profile.exists()) co_await profile.reference().remove();
  if (account) ctx.app->identityAdmin()->deleteAccount(account->uid);
  co_return Map{{"deleted", true}, {"uid", account ? account->uid : profile.id()}};
}

QCoro::Task<Map> deleteUserByEmail(const CallContext& ctx, const Value& data) {
  const QString email = textArg(data, "email").trimmed().toLower();
  if (email.isEmpty()) invalid(QStringLiteral("email is required"));
  const AppUser caller = co_await embeddedCaller(ctx);
  const std::optional<cloud::User> account = ctx.app->identityAdmin()->findByEmail(email);
  cloud::DocumentSnapshot profile;
  if (account) {
    profile = co_await ctx.app->serverFirestore().collection("users").doc(account->uid).get();
  } else {
    const cloud::QuerySnapshot found =
        co_await ctx.app->serverFirestore().collection("users").whereEqualTo("email", email).limit(1).get();
    if (!found.empty()) profile = found.docs().front();
  }
  co_return co_await deleteUser(ctx, caller, account, profile, email);
}

QCoro::Task<Map> deleteUserAccount(const CallContext& ctx, const Value& data) {
  const QString uid = textArg(data, "uid");
  if (uid.isEmpty()) invalid(QStringLiteral("uid is required"));
  const AppUser caller = co_await embeddedCaller(ctx);
  const std::optional<cloud::User> account = ctx.app->identityAdmin()->findByUid(uid);
  const cloud::DocumentSnapshot profile =
      co_await ctx.app->serverFirestore().collection("users").doc(uid).get();
  co_return co_await deleteUser(ctx, caller, account, profile);
}

bool isSchoolRole(UserRole role) {
  return role == UserRole::principal || role == UserRole::teacherAdmin || role == UserRole::teacher ||
         role == UserRole::parent || role == UserRole::student;
}

// Removes every school member whose school document no longer exists.
QCoro::Task<Map> cleanupOrphanUsers(const CallContext& ctx, const Value&) {
  const AppUser caller = co_await embeddedCaller(ctx);
  if (caller.role != UserRole::superAdmin)
    deny(QStringLiteral("Only a super administrator may clean up users"));
  cloud::Firestore& db = ctx.app->serverFirestore();
  const cloud::QuerySnapshot users = co_await db.collection("users").get();
  QHash<QString, bool> schoolExists;
  QSet<QString> purged;
  qint64 deleted = 0;
  for (const cloud::DocumentSnapshot& doc : users.docs()) {
    const QString schoolId = doc.data().value("schoolId").toString();
    if (doc.id() == caller.uid || schoolId.trimmed().isEmpty() || schoolId == kOpenSchool) continue;
    if (!isSchoolRole(roleFromDocument(DocumentReader(doc.data()).text("role")))) continue;
    if (!schoolExists.contains(schoolId)) {
      const cloud::DocumentSnapshot school = co_await db.collection("schools").doc(schoolId).get();
      schoolExists.insert(schoolId, school.exists());
    }
    if (schoolExists.value(schoolId)) continue;
    co_await doc.reference().remove();
    if (ctx.app->identityAdmin()->findByUid(doc.id())) ctx.app->identityAdmin()->deleteAccount(doc.id());
    ++deleted;
    purged.insert(schoolId);
  }
  co_return Map{{"usersDeleted", deleted}, {"schoolsPurged", qint64(purged.size())}};
}

// A teacher's login in the caller's school, with a one-time password to be changed at first sign-in.
QCoro::Task<Map> createTeacherAccount(const CallContext& ctx, const Value& data) {
  const QString name = textArg(data, "name").trimmed();
  const QString subject = textArg(data, "subject").trimmed();
  if (name.isEmpty()) invalid(QStringLiteral("name is required"));
  const QString email = cloud::normalizeEmail(textArg(data, "email")).toLower();
  const AppUser caller = co_await embeddedCaller(ctx);
  if (!RoleHierarchy::canCreateRole(caller.role, UserRole::teacher)) {
    deny(QStringLiteral("Not authorized to create teacher accounts"));
  }
  // The profile read fills a missing school with the demo school: only a school stored on the caller's
  // own record is a real one.
  const QString storedSchool = caller.storedSchoolId().value_or(QString()).trimmed();
  if (storedSchool.isEmpty() || storedSchool == kOpenSchool) {
    invalid(QStringLiteral("The calling account has no school"));
  }
  cloud::EmbeddedIdentity* identity = ctx.app->identityAdmin();
  if (identity->findByEmail(email)) {
    throw CloudException(QStringLiteral("already-exists"),
                         QStringLiteral("An account with this e-mail already exists"), 409);
  }
  const QString password = cloud::crypto::randomPassword(12);
  const QString uid = co_await identity->createAccount(email, password, name);
  Map profile{{"name", name},
              {"email", email},
              {"role", UserRoleX::name(UserRole::teacher)},
              {"status", UserAccountStatusX::name(UserAccountStatus::approved)},
              {"schoolId", storedSchool}};
  if (caller.ngoId) profile.insert("ngoId", *caller.ngoId);
  if (!subject.isEmpty()) profile.insert("subject", subject);
  profile.insert("createdByUid", caller.uid);
  profile.insert("approvedBy", caller.uid);
  profile.insert("mustChangePassword", true);
  profile.insert("createdAt", cloud::FieldValue::serverTimestamp());
  const bool written = co_await settleNewLogin(*ctx.app, uid, profile);
  if (!written) {
    throw CloudException(QStringLiteral("unavailable"), QStringLiteral("The profile could not be written"),
                         503);
  }
  co_return Map{{"uid", uid}, {"email", email}, {"temporaryPassword", password}};
}

}  // namespace

void registerEmbeddedAdminCallables(cloud::CloudApp& app) {
  if (!app.identityAdmin()) return;
  app.functions().registerHandler("syncUserClaims", syncUserClaims);
  app.functions().registerHandler("sendTempAccessNotification", sendTempAccessNotification);
  app.functions().registerHandler("deleteUserByEmail", deleteUserByEmail);
  app.functions().registerHandler("deleteUserAccount", deleteUserAccount);
  app.functions().registerHandler("cleanupOrphanUsers", cleanupOrphanUsers);
  app.functions().registerHandler("createTeacherAccount", createTeacherAccount);
}
