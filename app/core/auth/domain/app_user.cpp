#include "core/auth/domain/app_user.h"

#include <QMetaType>

#include <cmath>
#include <stdexcept>

namespace {

bool isText(const QVariant& v) {
  return v.typeId() == QMetaType::QString;
}

// An absent value becomes an explicit null entry, which isText rejects on reading, so it comes
// back as absent.
QVariant optionalText(const std::optional<QString>& v) {
  return v ? QVariant(*v) : QVariant::fromValue(nullptr);
}

QString readText(const QVariantMap& o, const char* key) {
  const QVariant v = o.value(QLatin1String(key));
  return isText(v) ? v.toString() : QString();
}

std::optional<QString> readOptional(const QVariantMap& o, const char* key) {
  const QVariant v = o.value(QLatin1String(key));
  if (isText(v)) return v.toString();
  return std::nullopt;
}

// Only a QVariantList is read; a QStringList variant has another type id and gives an empty list.
// Items that are not texts are dropped: ["5A", 3, "5B"] gives 5A and 5B.
QStringList readList(const QVariantMap& o, const char* key) {
  QStringList out;
  const QVariant v = o.value(QLatin1String(key));
  if (v.typeId() != QMetaType::QVariantList) return out;
  for (const QVariant& item : v.toList()) {
    if (isText(item)) out << item.toString();
  }
  return out;
}

}  // namespace

kit::OrderedMap AppUser::toJson() const {
  return kit::OrderedMap{
      {"uid", uid},
      {"name", name},
      {"email", email},
      {"role", UserRoleX::name(role)},
      {"schoolId", schoolIdDefaulted ? QVariant::fromValue(nullptr) : QVariant(schoolId)},
      {"className", optionalText(className)},
      {"ngoId", optionalText(ngoId)},
      {"assignedClasses", assignedClasses},
      {"createdByUid", optionalText(createdByUid)},
      {"status", UserAccountStatusX::name(status)},
      {"approvedBy", optionalText(approvedBy)},
      {"mustChangePassword", mustChangePassword},
      {"linkedStudentIds", linkedStudentIds},
      {"mobile", mobile},
  };
}

// Both identity fields are checked before anything is built, so no profile without them leaves
// this method. An empty text still passes, since only the type is tested.
AppUser AppUser::fromJson(const QVariantMap& o) {
  if (!isText(o.value("uid")) || !isText(o.value("name"))) {
    throw std::invalid_argument("profile copy without uid or name");
  }
  AppUser u;
  u.uid = o.value("uid").toString();
  u.name = o.value("name").toString();
  u.email = readText(o, "email");
  const QVariant role = o.value("role");
  const int roleType = role.typeId();
  if (roleType == QMetaType::LongLong || roleType == QMetaType::ULongLong || roleType == QMetaType::Double) {
    // A role kept by its position in the list; a position with a fraction names none.
    const double d = role.toDouble();
    // A position stored as 2.0 is read as 2, while 2.5 yields none and is refused below. The
    // isfinite test is needed because infinity equals its own trunc, and casting it to qint64
    // would be undefined.
    const auto r = roleType != QMetaType::Double ? UserRoleX::fromIndex(role.toLongLong())
                                                 : (std::isfinite(d) && d == std::trunc(d)
                                                        ? UserRoleX::fromIndex(static_cast<qint64>(d))
                                                        : std::nullopt);
    if (!r) throw std::invalid_argument("profile copy with a role position outside the list");
    u.role = *r;
  } else if (isText(role)) {
    u.role = UserRoleX::fromName(role.toString());
  } else {
    // A role that is missing, null or of another type falls back to student instead of failing.
    u.role = UserRole::student;
  }
  // The flag is set from the stored type, not from the id, so a profile that really names
  // "school_001" stays distinct from one that names no school.
  u.schoolIdDefaulted = !isText(o.value("schoolId"));
  u.schoolId = u.schoolIdDefaulted ? QStringLiteral("school_001") : o.value("schoolId").toString();
  u.className = readOptional(o, "className");
  u.ngoId = readOptional(o, "ngoId");
  u.assignedClasses = readList(o, "assignedClasses");
  u.createdByUid = readOptional(o, "createdByUid");
  u.status = UserAccountStatusX::fromFirestore(readOptional(o, "status"));
  u.approvedBy = readOptional(o, "approvedBy");
  const QVariant mustChange = o.value("mustChangePassword");
  // The type is tested first because QVariant would also convert texts and numbers to bool; only a
  // real true sets the flag.
  u.mustChangePassword = mustChange.typeId() == QMetaType::Bool && mustChange.toBool();
  u.linkedStudentIds = readList(o, "linkedStudentIds");
  u.mobile = readText(o, "mobile");
  return u;
}

// Blanks are trimmed only for the test; an id with other characters is returned exactly as stored.
std::optional<QString> AppUser::storedSchoolId() const {
  if (schoolIdDefaulted || schoolId.trimmed().isEmpty()) return std::nullopt;
  return schoolId;
}

QString AppUser::toJsonText() const {
  return kit::encodeJson(QVariant::fromValue(toJson()));
}

// Text that does not decode to an object, and an object that fromJson refuses, both give nullopt,
// so callers need not catch the exception.
std::optional<AppUser> AppUser::fromJsonText(const QString& text) {
  try {
    const std::optional<QVariant> parsed = kit::decodeJson(text);
    if (!parsed || parsed->typeId() != QMetaType::QVariantMap) return std::nullopt;
    return fromJson(parsed->toMap());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool AppUser::isBlocked() const {
  switch (status) {
    case UserAccountStatus::suspended:
    case UserAccountStatus::rejected:
    case UserAccountStatus::disabled:
    case UserAccountStatus::deactivated: return true;
    // A status not listed above, pending among them, does not count as blocked; a new status that
    // must be kept out has to be added to the list.
    default: return false;
  }
}

// An absent text is treated as "student", and the loop compares it with each role name, ignoring
// case. Unlike a bad numeric role in fromJson, an unknown text does not throw.
UserRole roleFromDocument(const std::optional<QString>& stored) {
  const QString text = stored.value_or(QStringLiteral("student"));
  for (UserRole r : UserRoleX::values()) {
    if (UserRoleX::name(r).compare(text, Qt::CaseInsensitive) == 0) return r;
  }
  return UserRole::student;
}
