/*
 * Turns the entries of a staff import into logins in two stages. The school id and the caller's
 * right to that school are checked first, and a failure there ends the whole request with an
 * exception. Each entry then becomes either a planned login or a line in the failed list, so an
 * entry refused by these checks does not stop the others. The loop creates no login; the planned
 * ones go to makeBulkLogins together, and its outcome becomes the answer.
 */
#include "core/people/server/embedded_staff_callables.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/cloud/document_reader.h"
#include "core/people/server/bulk_logins.h"

#include "cloud/cloud_app.h"
#include "cloud/crypto_util.h"
#include "cloud/embedded/embedded_identity.h"

#include <QRegularExpression>
#include <QSet>

namespace {

using cloud::CallContext;
using cloud::CloudException;
using cloud::Map;
using cloud::Value;

[[noreturn]] void refuseStaffLogins(const QString& why) {
  throw CloudException(QStringLiteral("permission-denied"), why, 403);
}

// A value that is missing or not a string reads as empty text, so a number sent as employeeId is
// refused by isLoginPart rather than converted.
QString staffEntryText(const Map& entry, const char* key) {
  const Value v = entry.value(QString::fromLatin1(key));
  return v.isString() ? v.toString().trimmed() : QString();
}

// An employee number or school id becomes part of an e-mail address: anything but letters, digits and
// ". _ -" could make it name another address.
bool isLoginPart(const QString& text) {
  static const QRegularExpression kPart(QStringLiteral("^[A-Za-z0-9._-]+$"));
  // The pattern alone would let "." and ".." through, which are path steps rather than names once
  // an id stands in a document path.
  return kPart.match(text).hasMatch() && text != QLatin1String(".") && text != QLatin1String("..");
}

// Returns for a caller who may act for the school and throws permission-denied otherwise, so it
// must be awaited before any entry is looked at. A case that breaks instead of returning ends at
// the refusal below the switch.
QCoro::Task<> requireStaffAdministrator(const CallContext& ctx, const AppUser& caller,
                                        const QString& schoolId) {
  switch (caller.role) {
    case UserRole::superAdmin: co_return;
    case UserRole::principal:
    case UserRole::teacherAdmin:
      if (caller.storedSchoolId() == schoolId) co_return;
      break;
    case UserRole::ngoAdmin: {
      const cloud::DocumentSnapshot school =
          co_await ctx.app->serverFirestore().doc("schools/" + schoolId).get();
      const std::optional<QString> ngo =
          school.exists() ? DocumentReader(school.data()).text("ngoId") : std::nullopt;
      if (RoleHierarchy::canAccessSchool(caller.ngoId, caller.role, caller.schoolId, schoolId, ngo))
        co_return;
      break;
    }
    default: break;
  }
  refuseStaffLogins(QStringLiteral("Not authorized to create staff logins for this school"));
}

// The answer: "provisioned" (logins made), "temporaryPassword" (the one login's, when the request
// named one entry), "logins" (staffId, email, uid and temporaryPassword of each login made) and
// "failed" (staffId and error of each entry left without one). Passwords are in the answer only.
QCoro::Task<Map> provisionStaffBulkImportLogins(const CallContext& ctx, const Value& data) {
  const QString schoolId = data.toMap().value("schoolId").toString().trimmed();
  // Checked before anything else because the id goes into document paths and into every address
  // built below.
  if (!isLoginPart(schoolId))
    throw CloudException(QStringLiteral("invalid-argument"), QStringLiteral("schoolId is required"), 400);
  const AppUser caller = co_await embeddedCaller(ctx);
  co_await requireStaffAdministrator(ctx, caller, schoolId);

  const cloud::Array entries = data.toMap().value("staff").toArray();
  cloud::EmbeddedIdentity* identity = ctx.app->identityAdmin();
  cloud::Array failed;
  std::vector<PendingLogin> pending;
  // Addresses planned earlier in this request. Their logins do not exist yet, so findByEmail
  // cannot see them: without this set, entries with the ids T01 and t01 would both be planned for
  // the same lower-case address.
  QSet<QString> planned;
  for (const Value& item : entries) {
    const Map entry = item.toMap();
    const QString staffId = staffEntryText(entry, "staffId");
    const QString employeeId = staffEntryText(entry, "employeeId");
    const auto fail = [&failed, &staffId](const QString& why) {
      failed.push_back(Map{{"staffId", staffId}, {"error", why}});
    };
    if (!isLoginPart(employeeId)) {
      fail(QStringLiteral("The employee id cannot name a login"));
      continue;
    }
    const QString email =
        (employeeId + QLatin1Char('@') + schoolId + QStringLiteral(".staff.local")).toLower();
    if (planned.contains(email) || identity->findByEmail(email)) {
      fail(QStringLiteral("A login with this ID already exists"));
      continue;
    }
    planned.insert(email);
    // No school role for other staff: nothing grants one (least privilege).
    const UserRole role =
        staffEntryText(entry, "kind") == QLatin1String("teacher") ? UserRole::teacher : UserRole::publicUser;
    // The kind of work the staff record names, so that the login is listed by it; read from the record
    // itself, not from the caller.
    std::optional<QString> staffType;
    // The staff id becomes a path segment here. One that does not fit only leaves staffType out;
    // the login is still planned.
    if (isLoginPart(staffId)) {
      const cloud::DocumentSnapshot member =
          co_await ctx.app->serverFirestore().doc("schools/" + schoolId + "/staff/" + staffId).get();
      if (member.exists()) staffType = DocumentReader(member.data()).text("type");
    }
    Map profile{{"name", staffEntryText(entry, "name")},
                {"email", email},
                {"role", UserRoleX::name(role)},
                {"status", UserAccountStatusX::name(UserAccountStatus::approved)},
                {"schoolId", schoolId},
                {"staffId", staffId},
                {"employeeId", employeeId},
                {"staffIdCode", staffEntryText(entry, "staffIdCode")},
                {"createdByUid", caller.uid},
                {"approvedBy", caller.uid},
                {"mustChangePassword", true},
                {"createdAt", cloud::FieldValue::serverTimestamp()}};
    if (const std::optional<QString> ngo = caller.ngoId) profile.insert("ngoId", *ngo);
    if (staffType) profile.insert("staffType", *staffType);
    pending.push_back({staffId, email, cloud::crypto::randomPassword(12), std::move(profile)});
  }
  // The entries refused above are handed over as well, so that the answer has one failed list for
  // both stages.
  const BulkLoginsOutcome made = co_await makeBulkLogins(*ctx.app, "staffId", std::move(pending), std::move(failed));
  Map answer{{"provisioned", qint64(made.logins.size())}, {"logins", made.logins}, {"failed", made.failed}};
  // Both counts matter: when one of two entries fails, one login is made, but its password then
  // stands only in "logins".
  if (entries.size() == 1 && made.logins.size() == 1)
    answer.insert("temporaryPassword", made.logins.front().toMap().value("temporaryPassword"));
  co_return answer;
}

}  // namespace

void registerEmbeddedStaffCallables(cloud::CloudApp& app) {
  // The handler uses identityAdmin() without a null check, so it must not be registered when there
  // is none.
  if (!app.identityAdmin()) return;
  app.functions().registerHandler("provisionStaffBulkImportLogins", provisionStaffBulkImportLogins);
}
