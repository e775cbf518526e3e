/*
 * Models keys lent to a user for a limited time: the kinds of loan, the durations on offer, the
 * stored document and the status at a given moment. Kinds and statuses are stored by name, and a
 * name that is not recognised reads as custom or pending. defaultPermissions takes the keys of a
 * kind from PermissionTemplates, but a grant carries its own key list, so later changes to a
 * bundle leave stored grants as they are. The stored status can lag behind the clock; statusAt
 * combines it with endDate to give the one in force.
 */
#include "core/admin/domain/temporary_access_grant.h"

#include "core/admin/domain/permission_templates.h"
#include "core/cloud/document_reader.h"

#include "cloud/value.h"

// Built once on first use and shared by reference afterwards. fromName searches this list, so a
// type missing here could be written but would read back as custom.
const QList<TemporaryRoleType>& TemporaryRoleTypeX::values() {
  static const QList<TemporaryRoleType> all{
      TemporaryRoleType::teacherAdmin,   TemporaryRoleType::examAdmin,    TemporaryRoleType::attendanceAdmin,
      TemporaryRoleType::libraryAdmin,   TemporaryRoleType::financeAdmin, TemporaryRoleType::hostelAdmin,
      TemporaryRoleType::transportAdmin, TemporaryRoleType::custom};
  return all;
}

// These texts are the stored form of "roleType". Renaming one would make existing documents with
// the old text read as custom.
QString TemporaryRoleTypeX::name(TemporaryRoleType type) {
  switch (type) {
    case TemporaryRoleType::teacherAdmin: return QStringLiteral("teacherAdmin");
    case TemporaryRoleType::examAdmin: return QStringLiteral("examAdmin");
    case TemporaryRoleType::attendanceAdmin: return QStringLiteral("attendanceAdmin");
    case TemporaryRoleType::libraryAdmin: return QStringLiteral("libraryAdmin");
    case TemporaryRoleType::financeAdmin: return QStringLiteral("financeAdmin");
    case TemporaryRoleType::hostelAdmin: return QStringLiteral("hostelAdmin");
    case TemporaryRoleType::transportAdmin: return QStringLiteral("transportAdmin");
    case TemporaryRoleType::custom: return QStringLiteral("custom");
  }
  return QStringLiteral("custom");
}

// The comparison is exact and case-sensitive: "examAdmin" is found, while the template id
// "exam_admin" gives custom.
TemporaryRoleType TemporaryRoleTypeX::fromName(const QString& text) {
  for (TemporaryRoleType t : values()) {
    if (name(t) == text) return t;
  }
  return TemporaryRoleType::custom;
}

// Gives the keys a type stands for. A custom type has no bundle, so its set is empty and its keys
// must come from elsewhere.
PermissionSet TemporaryRoleTypeX::defaultPermissions(TemporaryRoleType type) {
  switch (type) {
    case TemporaryRoleType::teacherAdmin: {
      // The template is returned by value, so adding to this set leaves the bundle itself
      // unchanged. The union holds 16 keys: 4 for attendance, 7 for exams and 5 for the library,
      // with none in common.
      PermissionSet keys = PermissionTemplates::attendanceAdmin().permissions;
      keys.insertAll(PermissionTemplates::examAdmin().permissions);
      keys.insertAll(PermissionTemplates::libraryAdmin().permissions);
      return keys;
    }
    case TemporaryRoleType::examAdmin: return PermissionTemplates::examAdmin().permissions;
    case TemporaryRoleType::attendanceAdmin: return PermissionTemplates::attendanceAdmin().permissions;
    case TemporaryRoleType::libraryAdmin: return PermissionTemplates::libraryAdmin().permissions;
    case TemporaryRoleType::financeAdmin: return PermissionTemplates::financeAdmin().permissions;
    case TemporaryRoleType::hostelAdmin: return PermissionTemplates::hostelAdmin().permissions;
    case TemporaryRoleType::transportAdmin: return PermissionTemplates::transportAdmin().permissions;
    case TemporaryRoleType::custom: return {};
  }
  return {};
}

// Also the stored form, here of "status"; fromName compares against these same texts.
QString TemporaryAccessStatusX::name(TemporaryAccessStatus status) {
  switch (status) {
    case TemporaryAccessStatus::pending: return QStringLiteral("pending");
    case TemporaryAccessStatus::active: return QStringLiteral("active");
    case TemporaryAccessStatus::expired: return QStringLiteral("expired");
    case TemporaryAccessStatus::revoked: return QStringLiteral("revoked");
    case TemporaryAccessStatus::rejected: return QStringLiteral("rejected");
  }
  return QStringLiteral("pending");
}

TemporaryAccessStatus TemporaryAccessStatusX::fromName(const QString& text) {
  // A new status has to be added to this list as well as to name(), or its stored text would read
  // as pending.
  for (TemporaryAccessStatus s :
       {TemporaryAccessStatus::pending, TemporaryAccessStatus::active, TemporaryAccessStatus::expired,
        TemporaryAccessStatus::revoked, TemporaryAccessStatus::rejected}) {
    if (name(s) == text) return s;
  }
  // Text that is not recognised therefore does not turn a grant active.
  return TemporaryAccessStatus::pending;
}

// Display text only: nothing here reads a label back, so the wording can change without touching
// stored grants.
QString TemporaryRoleTypeX::label(TemporaryRoleType type) {
  switch (type) {
    case TemporaryRoleType::teacherAdmin: return QStringLiteral("Temporary Teacher Admin");
    case TemporaryRoleType::examAdmin: return QStringLiteral("Temporary Exam Admin");
    case TemporaryRoleType::attendanceAdmin: return QStringLiteral("Temporary Attendance Admin");
    case TemporaryRoleType::libraryAdmin: return QStringLiteral("Temporary Library Admin");
    case TemporaryRoleType::financeAdmin: return QStringLiteral("Temporary Finance Admin");
    case TemporaryRoleType::hostelAdmin: return QStringLiteral("Temporary Hostel Admin");
    case TemporaryRoleType::transportAdmin: return QStringLiteral("Temporary Transport Admin");
    case TemporaryRoleType::custom: return QStringLiteral("Custom Permissions");
  }
  return {};
}

// Runs from the shortest duration to the longest, with the custom range last.
const QList<TempAccessDuration>& TempAccessDurationX::values() {
  static const QList<TempAccessDuration> all{TempAccessDuration::oneDay,     TempAccessDuration::threeDays,
                                             TempAccessDuration::sevenDays,  TempAccessDuration::fifteenDays,
                                             TempAccessDuration::thirtyDays, TempAccessDuration::custom};
  return all;
}

// These numbers, labelEn and labelHi are separate tables; a changed or added duration has to be
// entered in all three.
int TempAccessDurationX::days(TempAccessDuration duration) {
  switch (duration) {
    case TempAccessDuration::oneDay: return 1;
    case TempAccessDuration::threeDays: return 3;
    case TempAccessDuration::sevenDays: return 7;
    case TempAccessDuration::fifteenDays: return 15;
    case TempAccessDuration::thirtyDays: return 30;
    // The same number as sevenDays, so the day count alone does not tell a custom range from a
    // week.
    case TempAccessDuration::custom: return 7;
  }
  return 7;
}

namespace {

// A missing date becomes the moment of reading. For a grant without "endDate" that is read as
// active at 10:00, statusAt gives expired from 10:00 on.
kit::LocalDateTime dateOr(const cloud::Map& d, const QString& key) {
  const auto ts = DocumentReader(d).timestamp(key);
  return ts ? kit::LocalDateTime::fromMicrosSinceEpoch(ts->micros) : kit::LocalDateTime::now();
}

// Stores the local time as an instant in UTC microseconds, the form dateOr turns back into local
// time. The end of a grant is thus the same moment in every time zone.
cloud::Value stamp(const kit::LocalDateTime& t) {
  return cloud::Timestamp::fromMicros(t.toUtcMicros());
}

}  // namespace

TemporaryAccessGrant TemporaryAccessGrant::fromFirestore(const QString& id, const cloud::Map& d) {
  const DocumentReader in(d);
  TemporaryAccessGrant g;
  g.id = id;
  g.schoolId = in.text("schoolId").value_or(QString());
  g.targetUid = in.text("targetUid").value_or(QString());
  g.targetName = in.text("targetName").value_or(QString());
  g.grantedByUid = in.text("grantedByUid").value_or(QString());
  g.grantedByName = in.text("grantedByName").value_or(QString());
  g.roleType = TemporaryRoleTypeX::fromName(in.text("roleType").value_or(QString()));
  // Takes the keys stored with the grant and does not fill them in from defaultPermissions,
  // whatever the role type.
  g.permissions = PermissionSet::fromList(in.textList("permissions"));
  g.startDate = dateOr(d, "startDate");
  g.endDate = dateOr(d, "endDate");
  g.status = TemporaryAccessStatusX::fromName(in.text("status").value_or(QString()));
  // A document without this field counts as needing no approval.
  g.requiresApproval = in.boolean("requiresApproval").value_or(false);
  g.approvedByUid = in.text("approvedByUid");
  g.revokedByUid = in.text("revokedByUid");
  g.deviceInfo = in.text("deviceInfo");
  g.ipAddress = in.text("ipAddress");
  (void)in.timestamp("createdAt");
  return g;
}

// The id is left out of the map, since fromFirestore receives it separately.
cloud::Map TemporaryAccessGrant::toFirestore() const {
  cloud::Map m{{"schoolId", schoolId},
               {"targetUid", targetUid},
               {"targetName", targetName},
               {"grantedByUid", grantedByUid},
               {"grantedByName", grantedByName},
               {"roleType", TemporaryRoleTypeX::name(roleType)},
               {"permissions", textArray(permissions.keys())},
               {"startDate", stamp(startDate)},
               {"endDate", stamp(endDate)},
               {"status", TemporaryAccessStatusX::name(status)},
               {"requiresApproval", requiresApproval}};
  // These four keys appear only when they have a value; the fields above are written every time,
  // even when empty.
  if (approvedByUid) m.insert("approvedByUid", *approvedByUid);
  if (revokedByUid) m.insert("revokedByUid", *revokedByUid);
  if (deviceInfo) m.insert("deviceInfo", *deviceInfo);
  if (ipAddress) m.insert("ipAddress", *ipAddress);
  m.insert("createdAt", cloud::FieldValue::serverTimestamp());
  return m;
}

QString TempAccessDurationX::labelEn(TempAccessDuration duration) {
  switch (duration) {
    case TempAccessDuration::oneDay: return QStringLiteral("1 Day");
    case TempAccessDuration::threeDays: return QStringLiteral("3 Days");
    case TempAccessDuration::sevenDays: return QStringLiteral("7 Days");
    case TempAccessDuration::fifteenDays: return QStringLiteral("15 Days");
    case TempAccessDuration::thirtyDays: return QStringLiteral("30 Days");
    case TempAccessDuration::custom: return QStringLiteral("Custom Range");
  }
  return {};
}

// Mirrors labelEn case by case and keeps the same digits, so the two have to be changed together.
QString TempAccessDurationX::labelHi(TempAccessDuration duration) {
  switch (duration) {
    case TempAccessDuration::oneDay: return QStringLiteral("1 दिन");
    case TempAccessDuration::threeDays: return QStringLiteral("3 दिन");
    case TempAccessDuration::sevenDays: return QStringLiteral("7 दिन");
    case TempAccessDuration::fifteenDays: return QStringLiteral("15 दिन");
    case TempAccessDuration::thirtyDays: return QStringLiteral("30 दिन");
    case TempAccessDuration::custom: return QStringLiteral("कस्टम तिथि");
  }
  return {};
}

TemporaryAccessStatus TemporaryAccessGrant::statusAt(const kit::LocalDateTime& now) const {
  // Only these two states can run out. Revoked and rejected are final and stay as stored even
  // after the end date.
  const bool running = status == TemporaryAccessStatus::pending || status == TemporaryAccessStatus::active;
  // The end itself is already outside the grant: with an end at 18:00, an active grant is active
  // at 17:59 and expired at 18:00 exactly. Only the returned value changes; the stored status
  // stays untouched.
  return running && now >= endDate ? TemporaryAccessStatus::expired : status;
}
