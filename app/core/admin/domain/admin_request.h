#pragma once

#include "core/admin/domain/managed_user.h"
#include "core/auth/domain/user_role.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {
class Map;
}

enum class AdminRequestStatus { pending, approved, rejected, cancelled };

class AdminRequestStatusX {
 public:
  static QString name(AdminRequestStatus status);
  // The status of exactly that name; anything else, and none, is `pending`.
  static AdminRequestStatus fromString(const std::optional<QString>& text);
};

// A request to create an account of a given role, a document of "admin_requests".
struct AdminRequest {
  QString id;
  QString targetName;
  QString targetEmail;
  UserRole requestedRole = UserRole::teacher;
  QString schoolId;
  std::optional<QString> ngoId;
  std::optional<QString> className;
  QStringList assignedClasses;
  QString requestedByUid;
  QString requestedByName;
  UserRole requestedByRole = UserRole::principal;
  AdminRequestStatus status = AdminRequestStatus::pending;
  std::optional<QString> reviewedByUid;
  std::optional<QString> reviewedByName;
  std::optional<QString> reviewNote;
  std::optional<QString> targetUid;

  bool operator==(const AdminRequest&) const = default;

  // Throws std::invalid_argument when a field holds a value of another type.
  static AdminRequest fromFirestore(const QString& id, const cloud::Map& data);
  // The stored keys; "createdAt" is the server's time of the write.
  cloud::Map toFirestore() const;
};

// One level of the hierarchy tree: a role and its users in their input order.
struct HierarchyTreeNode {
  UserRole role;
  QList<ManagedUser> users;
};
