#pragma once

#include "core/auth/domain/user_account_status.h"
#include "core/auth/domain/user_role.h"
#include "kit/date_time.h"
#include "kit/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace cloud {
class Map;
}

// One user as the administration screens list it.
struct ManagedUser {
  QString uid;
  QString name = QStringLiteral("User");
  QString email;
  UserRole role = UserRole::student;
  UserAccountStatus status = UserAccountStatus::pending;
  // "school_001" is shown for a document that names no school; schoolIdDefaulted says so, and such a
  // user is in no school when reach is checked.
  QString schoolId = QStringLiteral("school_001");
  bool schoolIdDefaulted = false;
  std::optional<QString> ngoId;
  std::optional<QString> className;
  QStringList assignedClasses;
  std::optional<QString> approvedBy;
  std::optional<QString> createdByUid;
  std::optional<kit::LocalDateTime> createdAt;
  QString mobile;
  // The kind of work of a login made for a staff record ("peon", "accountant", ...), by its stored name.
  std::optional<QString> staffType;

  bool operator==(const ManagedUser&) const = default;

  // The school the document names: none when it names none (or only blanks).
  std::optional<QString> storedSchoolId() const;

  // A user document or a cache entry ("createdAt" a timestamp or ISO-8601 text). Throws
  // std::invalid_argument when a field holds a value of another type.
  static ManagedUser fromFirestore(const QString& uid, const cloud::Map& data);
  // The cache form, members in their fixed order, absent optionals (and a school never stored) as null.
  kit::OrderedMap toJson() const;

  // Newest first; a user without a creation time counts as 1 January 2000, 00:00 local time.
  static void sortNewestFirst(QList<ManagedUser>& users);
};
