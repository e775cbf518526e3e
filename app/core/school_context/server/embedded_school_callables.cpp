#include "core/school_context/server/embedded_school_callables.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/app_user.h"
#include "core/school_context/data/school_firestore_service.h"

#include "cloud/auth.h"
#include "cloud/cloud_app.h"
#include "cloud/embedded/embedded_identity.h"
#include "cloud/firestore.h"

#include <functional>

namespace {

using cloud::CloudException;
using cloud::Map;
using cloud::Value;

QString schoolTextArg(const Map& request, const char* key) {
  const Value v = request.value(QString::fromLatin1(key));
  return v.isString() ? v.toString().trimmed() : QString();
}

// The school's document and its principal's login and profile, all or nothing. The school map is
// the caller's; the server adds its own times.
QCoro::Task<Map> createSchoolWithPrincipal(const cloud::CallContext& ctx, const Value& data) {
  const AppUser caller = co_await embeddedCaller(ctx);
  if (caller.role != UserRole::superAdmin) {
    throw CloudException(QStringLiteral("permission-denied"),
                         QStringLiteral("Only a super administrator may create schools"), 403);
  }
  const Map request = data.toMap();
  const QString schoolId = schoolTextArg(request, "schoolId");
  const QString loginId = schoolTextArg(request, "principalLoginId");
  const QString password = request.value(QStringLiteral("temporaryPassword")).toString();
  const Value schoolData = request.value(QStringLiteral("schoolData"));
  if (!SchoolFirestoreService::isSchoolId(schoolId)) {
    throw CloudException(QStringLiteral("invalid-argument"),
                         QStringLiteral("schoolId must be one path segment"), 400);
  }
  if (!schoolData.isMap()) {
    throw CloudException(QStringLiteral("invalid-argument"), QStringLiteral("schoolData must be a map"), 400);
  }
  if (password.isEmpty()) {
    throw CloudException(QStringLiteral("invalid-argument"), QStringLiteral("temporaryPassword is required"),
                         400);
  }
  const QString email =
      cloud::normalizeEmail(request.value(QStringLiteral("principalEmail")).toString()).toLower();

  cloud::Firestore& db = ctx.app->firestore();
  const cloud::DocumentReference schoolRef = db.collection(QStringLiteral("schools")).doc(schoolId);
  const cloud::DocumentSnapshot existing = co_await schoolRef.get();
  if (existing.exists()) {
    throw CloudException(
        QStringLiteral("already-exists"),
        QStringLiteral("already-exists: school ") + schoolId + QStringLiteral(" already registered"), 409);
  }
  cloud::EmbeddedIdentity* identity = ctx.app->identityAdmin();
  if (identity->findByEmail(email)) {
    throw CloudException(QStringLiteral("already-exists"),
                         QStringLiteral("already-exists: e-mail already registered"), 409);
  }

  const Map given = schoolData.toMap();
  const QString principalName = given.value(QStringLiteral("principalName")).toString();
  const QString uid = co_await identity->createAccount(email, password, principalName);

  Map school = given;
  school.insert(QStringLiteral("createdAt"), cloud::FieldValue::serverTimestamp());
  school.insert(QStringLiteral("updatedAt"), cloud::FieldValue::serverTimestamp());
  Map profile{{"name", principalName},
              {"email", email},
              {"role", UserRoleX::name(UserRole::principal)},
              {"status", UserAccountStatusX::name(UserAccountStatus::approved)},
              {"schoolId", schoolId},
              {"approvedBy", caller.uid},
              {"createdByUid", caller.uid},
              {"mustChangePassword", true},
              {"createdAt", cloud::FieldValue::serverTimestamp()}};
  const QString mobile = given.value(QStringLiteral("principalMobile")).toString().trimmed();
  if (!mobile.isEmpty()) profile.insert(QStringLiteral("mobile"), mobile);
  if (given.value(QStringLiteral("ngoId")).isString())
    profile.insert(QStringLiteral("ngoId"), given.value("ngoId"));

  std::function<QCoro::Task<>(cloud::Transaction&)> write = [&](cloud::Transaction& tx) -> QCoro::Task<> {
    const cloud::DocumentSnapshot again = co_await tx.get(schoolRef);
    if (again.exists()) {
      throw CloudException(
          QStringLiteral("already-exists"),
          QStringLiteral("already-exists: school ") + schoolId + QStringLiteral(" already registered"), 409);
    }
    tx.set(schoolRef, school);
    tx.set(db.collection(QStringLiteral("users")).doc(uid), profile);
  };
  std::exception_ptr failure;
  try {
    co_await db.runTransaction(write);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A login without its school and profile would be an orphan nobody can manage.
    identity->deleteAccount(uid);
    std::rethrow_exception(failure);
  }
  co_return Map{{"schoolId", schoolId}, {"principalLoginId", loginId}};
}

}  // namespace

void registerEmbeddedSchoolCallables(cloud::CloudApp& app) {
  if (!app.identityAdmin()) return;
  app.functions().registerHandler(QStringLiteral("createSchoolWithPrincipal"), createSchoolWithPrincipal);
}
