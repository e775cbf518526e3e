#include "core/admin/server/embedded_write_rules.h"

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/managed_user.h"
#include "core/admin/services/user_management_service.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/school_context/data/school_firestore_service.h"

#include <QSet>

namespace {

using cloud::DocumentChange;
using cloud::Map;
using cloud::Value;

const QString kSelfRegisteredSchool = QStringLiteral("lumora_open");

// What a person edits about themself (the photo of the profile page), the times a save stamps and
// the push token and last sync time of the device.
const QSet<QString> kSelfEditable{"photoData", "updatedAt", "createdAt",   "uid",
                                  "fcmToken",  "fcmPlatform", "fcmUpdatedAt", "lastSyncAt"};
// Fields a person's own save may carry only as they stand (or, for the placing fields, as the
// account's claims say); only an administrator changes them.
const QSet<QString> kPlacing{"role", "schoolId", "ngoId", "status"};
// A temporary grant's traces, which its holder may see removed when it ends.
const QSet<QString> kGrantTraces{"activeTempGrantId", "tempPermissions", "tempRoleType", "tempExpiresAt",
                                 "baseRole"};
// A missing key and an explicit null read alike: a merge that writes null over nothing changes nothing.
Value ruleField(const std::optional<Map>& doc, const QString& key) {
  return doc ? doc->value(key) : Value();
}

bool sameField(const std::optional<Map>& a, const std::optional<Map>& b, const QString& key) {
  return ruleField(a, key) == ruleField(b, key);
}

QSet<QString> changedFieldsOf(const DocumentChange& c) {
  QSet<QString> keys;
  for (const std::optional<Map>* doc : {&c.before, &c.after}) {
    if (!*doc) continue;
    for (const QString& key : (*doc)->keys()) {
      if (!sameField(c.before, c.after, key)) keys.insert(key);
    }
  }
  return keys;
}

QStringList ruledPathSegments(const QString& path) {
  return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

const DocumentChange* commitChangeOf(const std::vector<DocumentChange>& commit, const QString& path) {
  for (const DocumentChange& c : commit) {
    if (c.path == path) return &c;
  }
  return nullptr;
}

// A principal hands the school to another member in one commit: the school names the new principal,
// the old one steps down to teacher.
bool isPrincipalTransfer(const AppUser& caller, const std::vector<DocumentChange>& commit) {
  if (caller.role != UserRole::principal || !caller.storedSchoolId()) return false;
  const DocumentChange* school = commitChangeOf(commit, QStringLiteral("schools/") + caller.schoolId);
  const DocumentChange* own = commitChangeOf(commit, QStringLiteral("users/") + caller.uid);
  if (!school || !school->after || !own || !own->after) return false;
  const Value next = school->after->value("principalUid");
  if (!next.isString() || next.toString() == caller.uid ||
      own->after->value("role") != Value(UserRoleX::name(UserRole::teacher))) {
    return false;
  }
  // The new principal is already a member of the school and is made principal in the same commit.
  const DocumentChange* heir = commitChangeOf(commit, QStringLiteral("users/") + next.toString());
  const Value ownSchool = Value(caller.schoolId);
  return heir && heir->before && heir->after && heir->before->value("schoolId") == ownSchool &&
         heir->after->value("schoolId") == ownSchool &&
         heir->after->value("role") == Value(UserRoleX::name(UserRole::principal));
}

// The value the account's claims give a placing field (null where they give none).
Value claimedValue(const AppUser& caller, const QString& key) {
  if (key == QLatin1String("role")) return UserRoleX::name(caller.role);
  if (key == QLatin1String("status")) return UserAccountStatusX::name(caller.status);
  if (key == QLatin1String("ngoId")) return caller.ngoId ? Value(*caller.ngoId) : Value();
  if (caller.schoolIdDefaulted) return caller.role == UserRole::publicUser ? Value(kSelfRegisteredSchool) : Value();
  return caller.schoolId;
}

QString onlyAdministratorText(const QString& key) {
  return QStringLiteral("Only an administrator may change \"%1\" of an account").arg(key);
}

std::optional<QString> ownProfileRefusal(const AppUser& caller, const DocumentChange& c,
                                         const std::vector<DocumentChange>& commit) {
  if (!c.after) return QStringLiteral("A user may not delete their own profile");
  const bool creating = !c.before;
  for (const QString& key : changedFieldsOf(c)) {
    const Value after = ruleField(c.after, key);
    if (kSelfEditable.contains(key)) continue;
    // Nobody ranks above a super administrator: only the placing fields stay bound to the claims.
    if (caller.role == UserRole::superAdmin && !kPlacing.contains(key)) continue;
    if (key == QLatin1String("mustChangePassword")) {
      if (after.isNull() || after == Value(false)) continue;
      return QStringLiteral("Only an administrator may require a password change");
    }
    // Whatever the claims say, the owner only names them when the profile is made; later only an
    // administrator changes them (and the principal stepping down in a transfer, their role).
    if (kPlacing.contains(key)) {
      if (creating && after == claimedValue(caller, key)) continue;
      if (key == QLatin1String("role") && isPrincipalTransfer(caller, commit)) continue;
      return onlyAdministratorText(key);
    }
    // Stepping down in a transfer records the principal as the one who changed the role.
    if (key == QLatin1String("approvedBy") && after == Value(caller.uid) && isPrincipalTransfer(caller, commit)) {
      continue;
    }
    // A grant's traces go all together: the lent keys never outlive their end time.
    if (kGrantTraces.contains(key)) {
      if (after.isNull() && ruleField(c.after, QStringLiteral("tempPermissions")).isNull()) continue;
      return onlyAdministratorText(key);
    }
    // A self-registered user names their name, class and mobile when the profile is made.
    if (creating && caller.role == UserRole::publicUser &&
        (key == QLatin1String("name") || key == QLatin1String("email") || key == QLatin1String("mobile") ||
         key == QLatin1String("className") || key == QLatin1String("approvedBy") ||
         key == QLatin1String("mustChangePassword"))) {
      continue;
    }
    if (creating && (key == QLatin1String("name") || key == QLatin1String("email"))) continue;
    // An empty list where none was stored links nobody: a whole-profile save writes one.
    if (key == QLatin1String("linkedStudentIds") && after.isArray() && after.toArray().empty() &&
        ruleField(c.before, key).isNull()) {
      continue;
    }
    if (key == QLatin1String("linkedStudentIds") && !creating) return onlyAdministratorText(key);
    if (key == QLatin1String("linkedStudentIds") && after.isArray() && after.toArray().empty()) continue;
    // A whole-profile save drops keys other parts of the system added; dropping lowers nothing.
    if (after.isNull() && key != QLatin1String("linkedStudentIds") && key != QLatin1String("className")) continue;
    return QStringLiteral("A user may not change \"%1\" of their own profile").arg(key);
  }
  return std::nullopt;
}

std::optional<QString> otherProfileRefusal(const AppUser& caller, const QString& uid, const DocumentChange& c,
                                           const std::vector<DocumentChange>& commit) {
  if (!RoleHierarchy::canAccessHierarchicalAdmin(caller.role) || caller.isBlocked()) {
    return QStringLiteral("Only an administrator may change another user's profile");
  }
  const bool transfer = isPrincipalTransfer(caller, commit);
  if (c.before) {
    const ManagedUser before = ManagedUser::fromFirestore(uid, *c.before);
    if (!AdminAccess::mayManage(caller, before) && !UserManagementService::isUnplacedApplicant(before)) {
      return QStringLiteral("Not authorized to manage ") + before.name;
    }
  }
  if (!c.after) return std::nullopt;
  const ManagedUser after = ManagedUser::fromFirestore(uid, *c.after);
  const bool roleChanged = !sameField(c.before, c.after, QStringLiteral("role"));
  const bool newPrincipal = transfer && after.role == UserRole::principal &&
                            after.storedSchoolId() == caller.storedSchoolId() &&
                            commitChangeOf(commit, QStringLiteral("schools/") + caller.schoolId)
                                    ->after->value("principalUid") == Value(uid);
  if (newPrincipal) return std::nullopt;
  if (roleChanged && !RoleHierarchy::canCreateRole(caller.role, after.role)) {
    return QStringLiteral("Cannot assign ") + UserRoleX::label(after.role);
  }
  if (!AdminAccess::mayManage(caller, after)) return QStringLiteral("Not authorized to manage ") + after.name;
  return std::nullopt;
}

std::optional<QString> schoolRefusal(const AppUser& caller, const QString& schoolId, const DocumentChange& c,
                                     const std::vector<DocumentChange>& commit) {
  if (caller.isBlocked()) return QStringLiteral("The account is blocked");
  if (caller.role == UserRole::superAdmin) return std::nullopt;
  const bool ownPrincipal = caller.role == UserRole::principal && caller.storedSchoolId() == schoolId;
  if (!ownPrincipal || !c.before || !c.after) {
    return QStringLiteral("Only a super administrator may create or change this school");
  }
  const bool transfer = isPrincipalTransfer(caller, commit);
  for (const QString& key : changedFieldsOf(c)) {
    if (SchoolFirestoreService::principalEditableFields().contains(key)) continue;
    if (transfer && (key == QLatin1String("principalUid") || key == QLatin1String("previousPrincipalUid"))) {
      continue;
    }
    return QStringLiteral("A principal may not change \"%1\" of the school").arg(key);
  }
  return std::nullopt;
}

}  // namespace

AppUser callerFromClaims(const QString& uid, const QString& email, const Map& claims,
                         const QStringList& masterEmails) {
  AppUser caller;
  caller.uid = uid;
  caller.email = email;
  const Value role = claims.value("role");
  const std::optional<UserRole> claimedRole = role.isString() ? UserRoleX::tryFromName(role.toString()) : std::nullopt;
  caller.role = claimedRole.value_or(UserRole::publicUser);
  const QString school = claims.value("schoolId").isString() ? claims.value("schoolId").toString() : QString();
  caller.schoolIdDefaulted = school.trimmed().isEmpty();
  if (!caller.schoolIdDefaulted) caller.schoolId = school;
  if (claims.value("ngoId").isString()) caller.ngoId = claims.value("ngoId").toString();
  const Value status = claims.value("status");
  caller.status = claimedRole ? UserAccountStatusX::fromFirestore(status.isString() ? std::optional<QString>(status.toString())
                                                                                   : std::nullopt)
                              : UserAccountStatus::approved;
  for (const QString& e : masterEmails) {
    if (!e.trimmed().isEmpty() && e.trimmed().compare(email.trimmed(), Qt::CaseInsensitive) == 0) {
      caller.role = UserRole::superAdmin;
      caller.status = UserAccountStatus::approved;
    }
  }
  return caller;
}

std::optional<QString> embeddedWriteRefusal(const AppUser& caller, const DocumentChange& change,
                                            const std::vector<DocumentChange>& commit) {
  const QStringList segments = ruledPathSegments(change.path);
  if (segments.size() != 2) return std::nullopt;
  if (segments[0] == QLatin1String("users")) {
    if (segments[1] == caller.uid) return ownProfileRefusal(caller, change, commit);
    return otherProfileRefusal(caller, segments[1], change, commit);
  }
  if (segments[0] == QLatin1String("schools")) return schoolRefusal(caller, segments[1], change, commit);
  return std::nullopt;
}
