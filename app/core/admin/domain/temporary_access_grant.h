#pragma once

#include "core/auth/domain/rbac/permission_set.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <optional>

namespace cloud {
class Map;
}

// The bundles that can be lent for a while.
enum class TemporaryRoleType {
  teacherAdmin,
  examAdmin,
  attendanceAdmin,
  libraryAdmin,
  financeAdmin,
  hostelAdmin,
  transportAdmin,
  custom
};

class TemporaryRoleTypeX {
 public:
  static const QList<TemporaryRoleType>& values();
  static QString name(TemporaryRoleType type);
  // The member of exactly that name, else `custom`.
  static TemporaryRoleType fromName(const QString& name);
  static PermissionSet defaultPermissions(TemporaryRoleType type);
  // What the screens call the type (English in both languages).
  static QString label(TemporaryRoleType type);
};

enum class TemporaryAccessStatus { pending, active, expired, revoked, rejected };

class TemporaryAccessStatusX {
 public:
  static QString name(TemporaryAccessStatus status);
  // The member of exactly that name, else `pending`.
  static TemporaryAccessStatus fromName(const QString& name);
};

enum class TempAccessDuration { oneDay, threeDays, sevenDays, fifteenDays, thirtyDays, custom };

class TempAccessDurationX {
 public:
  static const QList<TempAccessDuration>& values();
  // Whole days of the duration; a custom range counts 7.
  static int days(TempAccessDuration duration);
  static QString labelEn(TempAccessDuration duration);
  static QString labelHi(TempAccessDuration duration);
};

// One loan of keys, a document of the school's "temporary_access".
struct TemporaryAccessGrant {
  QString id;
  QString schoolId;
  QString targetUid;
  QString targetName;
  QString grantedByUid;
  QString grantedByName;
  TemporaryRoleType roleType = TemporaryRoleType::custom;
  PermissionSet permissions;
  kit::LocalDateTime startDate;
  kit::LocalDateTime endDate;
  TemporaryAccessStatus status = TemporaryAccessStatus::pending;
  bool requiresApproval = false;
  std::optional<QString> approvedByUid;
  std::optional<QString> revokedByUid;
  std::optional<QString> deviceInfo;
  std::optional<QString> ipAddress;

  bool operator==(const TemporaryAccessGrant&) const = default;

  // The status as it stands at `now`: a grant still pending or active once its end has passed has
  // expired, whatever is stored (nothing rewrites the stored status when the end comes).
  TemporaryAccessStatus statusAt(const kit::LocalDateTime& now) const;

  // Missing dates read as the current time. Throws std::invalid_argument on a value of another type.
  static TemporaryAccessGrant fromFirestore(const QString& id, const cloud::Map& data);
  // The stored keys; "createdAt" is the server's time of the write.
  cloud::Map toFirestore() const;
};
