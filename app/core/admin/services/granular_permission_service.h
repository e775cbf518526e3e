#pragma once

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/custom_role.h"
#include "core/auth/domain/app_user.h"
#include "core/auth/domain/rbac/permission_set.h"
#include "kit/provider.h"
#include "kit/stream.h"

#include "cloud/value.h"

#include <QCoroTask>
#include <QString>

namespace cloud {
class Firestore;
}
class AuditLogService;
class CloudFunctionsService;
class UserManagementService;

// A user's effective keys, template assignment and the school's custom roles.
class GranularPermissionService {
 public:
  GranularPermissionService(cloud::Firestore& db, AuditLogService& audit, CloudFunctionsService& functions,
                            UserManagementService& users)
      : m_db(db), m_audit(audit), m_functions(functions), m_users(users) {}

  // The role's keys with the user document's template, custom, override and (until their end
  // time) temporary keys.
  static PermissionSet effectivePermissionsOf(UserRole role, const cloud::Map& userData);
  QCoro::Task<PermissionSet> loadEffectivePermissionsForUser(UserRole role, cloud::Map userData);

  // Replaces the target's template. Refuses an unknown template ("Template not found"), a target
  // the actor may not manage, and a template with keys beyond the actor's own.
  QCoro::Task<> assignTemplateToUser(AppUser actor, QString targetUid, QString templateId);

  // The school's custom roles by name.
  kit::BroadcastStream<AdminFeed<CustomRole>> watchCustomRoles(QString schoolId);
  // The new role's document id, stored under `schoolId` (the school the administrator works in).
  // Refuses a non-administrator, a school outside the actor's reach, a blank name, unknown keys and
  // keys beyond the actor's own.
  QCoro::Task<QString> createCustomRole(AppUser actor, QString schoolId, QString name, PermissionSet keys);

 private:
  cloud::Firestore& m_db;
  AuditLogService& m_audit;
  CloudFunctionsService& m_functions;
  UserManagementService& m_users;
};

extern const kit::Provider<GranularPermissionService> granularPermissionServiceProvider;
// The signed-in user's effective keys, read from the user's document whenever the user or the
// session changes.
extern const kit::Provider<kit::AsyncNotifier<PermissionSet>> effectivePermissionsAsyncProvider;
// Never waits: the loaded keys, or the role's own keys while loading and after a failure.
extern const kit::Provider<PermissionSet> effectivePermissionsProvider;
