#include "core/admin/domain/managed_user.h"

#include "core/admin/domain/document_fields.h"
#include "core/auth/domain/app_user.h"

#include <QVariantList>

#include <algorithm>
#include <stdexcept>

using namespace document_fields;

namespace {

QString textOr(const cloud::Map& d, const QString& key, const QString& fallback) {
  return optionalText(d, key).value_or(fallback);
}

std::optional<kit::LocalDateTime> createdAtOf(const cloud::Map& d) {
  const cloud::Value* v = d.find(QStringLiteral("createdAt"));
  if (!v || v->isNull()) return std::nullopt;
  if (const auto ts = v->toTimestamp()) return kit::LocalDateTime::fromMicrosSinceEpoch(ts->micros);
  if (v->isString()) {
    if (auto parsed = kit::LocalDateTime::parseLenient(v->toString())) return parsed;
  }
  throw std::runtime_error("user field createdAt has the wrong type");
}

QVariant nullable(const std::optional<QString>& v) {
  return v ? QVariant(*v) : QVariant::fromValue(nullptr);
}

}  // namespace

ManagedUser ManagedUser::fromFirestore(const QString& uid, const cloud::Map& d) {
  ManagedUser u;
  u.uid = uid;
  u.name = textOr(d, "name", QStringLiteral("User"));
  u.email = textOr(d, "email", {});
  u.role = roleFromDocument(optionalText(d, "role"));
  u.status = UserAccountStatusX::fromFirestore(optionalText(d, "status"));
  u.schoolId = textOr(d, "schoolId", QStringLiteral("school_001"));
  u.ngoId = optionalText(d, "ngoId");
  u.className = optionalText(d, "className");
  u.assignedClasses = textList(d, "assignedClasses");
  u.approvedBy = optionalText(d, "approvedBy");
  u.createdByUid = optionalText(d, "createdByUid");
  u.createdAt = createdAtOf(d);
  u.mobile = textOr(d, "mobile", {});
  return u;
}

kit::OrderedMap ManagedUser::toJson() const {
  return kit::OrderedMap{
      {"uid", uid},
      {"name", name},
      {"email", email},
      {"role", UserRoleX::name(role)},
      {"status", UserAccountStatusX::name(status)},
      {"schoolId", schoolId},
      {"ngoId", nullable(ngoId)},
      {"className", nullable(className)},
      {"assignedClasses", QVariant(assignedClasses)},
      {"approvedBy", nullable(approvedBy)},
      {"createdByUid", nullable(createdByUid)},
      {"mobile", mobile},
      {"createdAt", createdAt ? QVariant(createdAt->toIso8601()) : QVariant::fromValue(nullptr)},
  };
}

void ManagedUser::sortNewestFirst(QList<ManagedUser>& users) {
  const kit::LocalDateTime missing(2000, 1, 1);
  std::stable_sort(users.begin(), users.end(), [&missing](const ManagedUser& a, const ManagedUser& b) {
    return a.createdAt.value_or(missing) > b.createdAt.value_or(missing);
  });
}
