#include "core/auth/domain/app_user.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <stdexcept>

namespace {

QJsonValue optionalText(const std::optional<QString>& v) {
  return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

std::optional<QString> readOptional(const QJsonObject& o, const char* key) {
  const QJsonValue v = o.value(QLatin1String(key));
  if (v.isString()) return v.toString();
  return std::nullopt;
}

QStringList readList(const QJsonObject& o, const char* key) {
  QStringList out;
  for (const QJsonValue& v : o.value(QLatin1String(key)).toArray()) {
    if (v.isString()) out << v.toString();
  }
  return out;
}

}  // namespace

QJsonObject AppUser::toJson() const {
  QJsonObject o;
  o.insert("uid", uid);
  o.insert("name", name);
  o.insert("email", email);
  o.insert("role", UserRoleX::name(role));
  o.insert("schoolId", schoolId);
  o.insert("className", optionalText(className));
  o.insert("ngoId", optionalText(ngoId));
  o.insert("assignedClasses", QJsonArray::fromStringList(assignedClasses));
  o.insert("createdByUid", optionalText(createdByUid));
  o.insert("status", UserAccountStatusX::name(status));
  o.insert("approvedBy", optionalText(approvedBy));
  o.insert("mustChangePassword", mustChangePassword);
  o.insert("linkedStudentIds", QJsonArray::fromStringList(linkedStudentIds));
  o.insert("mobile", mobile);
  return o;
}

AppUser AppUser::fromJson(const QJsonObject& o) {
  if (!o.value("uid").isString() || !o.value("name").isString()) {
    throw std::invalid_argument("profile copy without uid or name");
  }
  AppUser u;
  u.uid = o.value("uid").toString();
  u.name = o.value("name").toString();
  u.email = o.value("email").toString();
  const QJsonValue role = o.value("role");
  if (role.isDouble()) {
    const double d = role.toDouble();
    const auto r = d == static_cast<double>(static_cast<qint64>(d))
                       ? UserRoleX::fromIndex(static_cast<qint64>(d))
                       : std::nullopt;
    if (!r) throw std::invalid_argument("profile copy with a role position outside the list");
    u.role = *r;
  } else if (role.isString()) {
    u.role = UserRoleX::fromName(role.toString());
  } else {
    u.role = UserRole::student;
  }
  u.schoolId = o.contains("schoolId") && o.value("schoolId").isString() ? o.value("schoolId").toString()
                                                                        : QStringLiteral("school_001");
  u.className = readOptional(o, "className");
  u.ngoId = readOptional(o, "ngoId");
  u.assignedClasses = readList(o, "assignedClasses");
  u.createdByUid = readOptional(o, "createdByUid");
  u.status = UserAccountStatusX::fromFirestore(readOptional(o, "status"));
  u.approvedBy = readOptional(o, "approvedBy");
  u.mustChangePassword = o.value("mustChangePassword").toBool(false);
  u.linkedStudentIds = readList(o, "linkedStudentIds");
  u.mobile = o.value("mobile").toString();
  return u;
}

QString AppUser::toJsonText() const {
  return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

std::optional<AppUser> AppUser::fromJsonText(const QString& text) {
  QJsonParseError err{};
  const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  try {
    return fromJson(doc.object());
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
    default: return false;
  }
}

UserRole roleFromDocument(const std::optional<QString>& stored) {
  const QString text = stored.value_or(QStringLiteral("student"));
  for (UserRole r : UserRoleX::values()) {
    if (UserRoleX::name(r).compare(text, Qt::CaseInsensitive) == 0) return r;
  }
  return UserRole::student;
}
