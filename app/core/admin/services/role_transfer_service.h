#pragma once

#include "core/auth/domain/app_user.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QString>

namespace cloud {
class Firestore;
}
class AuditLogService;
class UserManagementService;

// Hands a school's principal rights from one user to another in one all-or-nothing write.
class RoleTransferService {
 public:
  RoleTransferService(cloud::Firestore& db, UserManagementService& users, AuditLogService& audit)
      : m_db(db), m_users(users), m_audit(audit) {}

  // Refuses ("Not authorized for principal transfer") anyone but a super or NGO administrator or
  // the outgoing principal; refuses a "from" user who is not the school's principal and a "to"
  // user of another school.
  QCoro::Task<> transferPrincipalRights(AppUser actor, QString fromUid, QString schoolId, QString toUid);

 private:
  cloud::Firestore& m_db;
  UserManagementService& m_users;
  AuditLogService& m_audit;
};

extern const kit::Provider<RoleTransferService> roleTransferServiceProvider;
