/*
 * Translates account requests between stored documents and AdminRequest. On reading, absent
 * required fields get defaults, while optional ones stay empty; on writing, empty optionals are
 * left out of the map. Both directions share the status names of AdminRequestStatusX, so a written
 * status reads back as the same member. The id is not part of the map and has to be supplied by
 * the caller of fromFirestore.
 */
#include "core/admin/domain/admin_request.h"

#include "core/cloud/document_reader.h"

#include "cloud/value.h"

QString AdminRequestStatusX::name(AdminRequestStatus status) {
  switch (status) {
    case AdminRequestStatus::pending: return QStringLiteral("pending");
    case AdminRequestStatus::approved: return QStringLiteral("approved");
    case AdminRequestStatus::rejected: return QStringLiteral("rejected");
    case AdminRequestStatus::cancelled: return QStringLiteral("cancelled");
  }
  // Reached only by a value outside the enum. The switch has no default label, so compilers can
  // warn when a new status lacks a case.
  return QStringLiteral("pending");
}

AdminRequestStatus AdminRequestStatusX::fromString(const std::optional<QString>& text) {
  // This list is written out by hand: a status missing from it would be stored under its name but
  // read back as pending.
  for (AdminRequestStatus s : {AdminRequestStatus::pending, AdminRequestStatus::approved,
                               AdminRequestStatus::rejected, AdminRequestStatus::cancelled}) {
    if (text && name(s) == *text) return s;
  }
  return AdminRequestStatus::pending;
}

namespace {

// An absent field and a role name that tryFromName does not know both give the fallback, so an
// unfamiliar role does not fail the record.
UserRole roleOr(const cloud::Map& d, const QString& key, UserRole fallback) {
  const auto text = DocumentReader(d).text(key);
  return text ? UserRoleX::tryFromName(*text).value_or(fallback) : fallback;
}

}  // namespace

// The struct has no member for "createdAt" or "reviewedAt"; both are read and dropped so that a
// damaged date still fails the record.
AdminRequest AdminRequest::fromFirestore(const QString& id, const cloud::Map& d) {
  const DocumentReader in(d);
  AdminRequest r;
  r.id = id;
  r.targetName = in.text("targetName").value_or(QString());
  r.targetEmail = in.text("targetEmail").value_or(QString());
  r.requestedRole = roleOr(d, "requestedRole", UserRole::teacher);
  r.schoolId = in.text("schoolId").value_or(QString());
  r.ngoId = in.text("ngoId");
  r.className = in.text("className");
  r.assignedClasses = in.textList("assignedClasses");
  r.requestedByUid = in.text("requestedByUid").value_or(QString());
  r.requestedByName = in.text("requestedByName").value_or(QString());
  r.requestedByRole = roleOr(d, "requestedByRole", UserRole::principal);
  r.status = AdminRequestStatusX::fromString(in.text("status"));
  r.reviewedByUid = in.text("reviewedByUid");
  r.reviewedByName = in.text("reviewedByName");
  r.reviewNote = in.text("reviewNote");
  r.targetUid = in.text("targetUid");
  (void)in.timestamp("createdAt");
  (void)in.timestamp("reviewedAt");
  return r;
}

cloud::Map AdminRequest::toFirestore() const {
  cloud::Map m{{"targetName", targetName},
               {"targetEmail", targetEmail},
               {"requestedRole", UserRoleX::name(requestedRole)},
               {"schoolId", schoolId}};
  // An absent optional leaves its key out of the map instead of storing a null.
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
  // A marker that the server replaces with its own clock, so the time does not depend on the
  // device.
  m.insert("createdAt", cloud::FieldValue::serverTimestamp());
  return m;
}
