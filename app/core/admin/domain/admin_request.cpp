#include "core/admin/domain/admin_request.h"

#include "core/admin/domain/document_fields.h"

#include "cloud/value.h"

using namespace document_fields;

QString AdminRequestStatusX::name(AdminRequestStatus status) {
  switch (status) {
    case AdminRequestStatus::pending: return QStringLiteral("pending");
    case AdminRequestStatus::approved: return QStringLiteral("approved");
    case AdminRequestStatus::rejected: return QStringLiteral("rejected");
    case AdminRequestStatus::cancelled: return QStringLiteral("cancelled");
  }
  return QStringLiteral("pending");
}

AdminRequestStatus AdminRequestStatusX::fromString(const std::optional<QString>& text) {
  for (AdminRequestStatus s : {AdminRequestStatus::pending, AdminRequestStatus::approved,
                               AdminRequestStatus::rejected, AdminRequestStatus::cancelled}) {
    if (text && name(s) == *text) return s;
  }
  return AdminRequestStatus::pending;
}

namespace {

UserRole roleOr(const cloud::Map& d, const QString& key, UserRole fallback) {
  const auto text = optionalText(d, key);
  return text ? UserRoleX::tryFromName(*text).value_or(fallback) : fallback;
}

}  // namespace

AdminRequest AdminRequest::fromFirestore(const QString& id, const cloud::Map& d) {
  AdminRequest r;
  r.id = id;
  r.targetName = optionalText(d, "targetName").value_or(QString());
  r.targetEmail = optionalText(d, "targetEmail").value_or(QString());
  r.requestedRole = roleOr(d, "requestedRole", UserRole::teacher);
  r.schoolId = optionalText(d, "schoolId").value_or(QString());
  r.ngoId = optionalText(d, "ngoId");
  r.className = optionalText(d, "className");
  r.assignedClasses = textList(d, "assignedClasses");
  r.requestedByUid = optionalText(d, "requestedByUid").value_or(QString());
  r.requestedByName = optionalText(d, "requestedByName").value_or(QString());
  r.requestedByRole = roleOr(d, "requestedByRole", UserRole::principal);
  r.status = AdminRequestStatusX::fromString(optionalText(d, "status"));
  r.reviewedByUid = optionalText(d, "reviewedByUid");
  r.reviewedByName = optionalText(d, "reviewedByName");
  r.reviewNote = optionalText(d, "reviewNote");
  r.targetUid = optionalText(d, "targetUid");
  (void)optionalTimestamp(d, "createdAt");
  (void)optionalTimestamp(d, "reviewedAt");
  return r;
}

cloud::Map AdminRequest::toFirestore() const {
  cloud::Map m{{"targetName", targetName},
               {"targetEmail", targetEmail},
               {"requestedRole", UserRoleX::name(requestedRole)},
               {"schoolId", schoolId}};
  if (ngoId) m.insert("ngoId", *ngoId);
  if (className) m.insert("className", *className);
  m.insert("assignedClasses", textArray(assignedClasses));
  m.insert("requestedByUid", requestedByUid);
  m.insert("requestedByName", requestedByName);
  m.insert("requestedByRole", UserRoleX::name(requestedByRole));
  m.insert("status", AdminRequestStatusX::name(status));
  if (reviewedByUid) m.insert("reviewedByUid", *reviewedByUid);
  if (reviewedByName) m.insert("reviewedByName", *reviewedByName);
  if (reviewNote) m.insert("reviewNote", *reviewNote);
  if (targetUid) m.insert("targetUid", *targetUid);
  m.insert("createdAt", cloud::FieldValue::serverTimestamp());
  return m;
}
