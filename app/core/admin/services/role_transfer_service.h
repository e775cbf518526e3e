#pragma once

#include "core/auth/domain/app_user.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

namespace cloud {
class Firestore;
}
class AuditLogService;
class CloudFunctionsService;
class UserManagementService;

// Hands a school's principal rights from one user to another in one all-or-nothing write.
class RoleTransferService {
 public:
  RoleTransferService(cloud::Firestore& db, UserManagementService& users, AuditLogService& audit,
                      CloudFunctionsService& functions)
      : m_db(db), m_users(users), m_audit(audit), m_functions(functions) {}

  // Refuses ("Not authorized for principal transfer") anyone but a super or NGO administrator or
  // the outgoing principal; refuses a "from" user who is not the school's principal and a "to"
  // user of another school. Both users' claims are refreshed after, so the old principal loses the
  // role at the server too.
  QCoro::Task<> transferPrincipalRights(AppUser actor, QString fromUid, QString schoolId, QString toUid);

 private:
  cloud::Firestore& m_db;
  UserManagementService& m_users;
  AuditLogService& m_audit;
  CloudFunctionsService& m_functions;
};

extern const kit::Provider<RoleTransferService> roleTransferServiceProvider;
