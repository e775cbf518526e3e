/*
 * Builds ManagedUser from a user document or a cache entry, writes the cache form and sorts lists
 * for display. The flag schoolIdDefaulted, set while reading, tells a stored school from the
 * substitute; storedSchoolId and toJson consult it so that the substitute is not passed on as
 * stored. toJson writes the creation time as ISO text, which createdAtOf accepts beside real
 * timestamps.
 */
#include "core/admin/domain/managed_user.h"

#include "core/auth/domain/app_user.h"
#include "core/cloud/document_reader.h"

#include <QVariantList>

#include <algorithm>
#include <stdexcept>

namespace {

QString textOr(const cloud::Map& d, const QString& key, const QString& fallback) {
  return DocumentReader(d).text(key).value_or(fallback);
}

// Tries a timestamp first and text second. Absent or null gives no time, but text that cannot be
// parsed reaches the throw below, just as a value of a wrong type does.
std::optional<kit::LocalDateTime> createdAtOf(const cloud::Map& d) {
  const cloud::Value* v = d.find(QStringLiteral("createdAt"));
  if (!v || v->isNull()) return std::nullopt;
  if (const auto ts = v->toTimestamp()) return kit::LocalDateTime::fromMicrosSinceEpoch(ts->micros);
  if (v->isString()) {
    if (auto parsed = kit::LocalDateTime::parseLenient(v->toString())) return parsed;
  }
  throw std::invalid_argument("field \"createdAt\" is not a timestamp");
}

// Uses an explicit null value so that the member stays in the JSON when there is nothing to write.
QVariant nullable(const std::optional<QString>& v) {
  return v ? QVariant(*v) : QVariant::fromValue(nullptr);
}

}  // namespace

ManagedUser ManagedUser::fromFirestore(const QString& uid, const cloud::Map& d) {
  const DocumentReader in(d);
  ManagedUser u;
  u.uid = uid;
  u.name = textOr(d, "name", QStringLiteral("User"));
  u.email = textOr(d, "email", {});
  u.role = roleFromDocument(in.text("role"));
  u.status = UserAccountStatusX::fromFirestore(in.text("status"));
  const std::optional<QString> school = in.text("schoolId");
  u.schoolId = school.value_or(QStringLiteral("school_001"));
  // Only absence sets the flag: a document that itself stores "school_001" counts as placed in
  // that school.
  u.schoolIdDefaulted = !school;
  u.ngoId = in.text("ngoId");
  u.className = in.text("className");
  u.assignedClasses = in.textList("assignedClasses");
  u.approvedBy = in.text("approvedBy");
  u.createdByUid = in.text("createdByUid");
  u.createdAt = createdAtOf(d);
  u.mobile = textOr(d, "mobile", {});
  u.staffType = in.text("staffType");
  return u;
}

std::optional<QString> ManagedUser::storedSchoolId() const {
  // Trimming serves the blank test only; a school id with surrounding spaces is returned
  // unchanged.
  if (schoolIdDefaulted || schoolId.trimmed().isEmpty()) return std::nullopt;
  return schoolId;
}

kit::OrderedMap ManagedUser::toJson() const {
  return kit::OrderedMap{
      {"uid", uid},
      {"name", name},
      {"email", email},
      {"role", UserRoleX::name(role)},
      {"status", UserAccountStatusX::name(status)},
      {"schoolId", schoolIdDefaulted ? QVariant::fromValue(nullptr) : QVariant(schoolId)},
      {"ngoId", nullable(ngoId)},
      {"className", nullable(className)},
      {"assignedClasses", QVariant(assignedClasses)},
      {"approvedBy", nullable(approvedBy)},
      {"createdByUid", nullable(createdByUid)},
      {"mobile", mobile},
      {"createdAt", createdAt ? QVariant(createdAt->toIso8601()) : QVariant::fromValue(nullptr)},
      {"staffType", nullable(staffType)},
  };
}

void ManagedUser::sortNewestFirst(QList<ManagedUser>& users) {
  const kit::LocalDateTime missing(2000, 1, 1);
  // The stable sort keeps users with equal times in input order, and the comparison must stay
  // strict (> and not >=) for the sort to be valid. A user created in 2024 comes before one
  // without a time, and one from 1999 comes after it.
  std::stable_sort(users.begin(), users.end(), [&missing](const ManagedUser& a, const ManagedUser& b) {
    return a.createdAt.value_or(missing) > b.createdAt.value_or(missing);
  });
}
