#include "core/school_context/server/embedded_school_callables.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/app_user.h"
#include "core/school_context/data/school_firestore_service.h"

#include "cloud/auth.h"
#include "cloud/cloud_app.h"
#include "cloud/crypto_util.h"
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

// Letters and digits that cannot be read as one another (no 0, O, 1 or I): the code is typed by
// children from a board or a printed note.
const QString kLoginCodeAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
constexpr int kLoginCodeLength = 6;

QString drawLoginCode() {
  const int size = static_cast<int>(kLoginCodeAlphabet.size());
  const int bound = 256 - 256 % size;  // rejection sampling keeps every character equally likely
  QString code;
  while (code.size() < kLoginCodeLength) {
    for (const char b : cloud::crypto::randomBytes(kLoginCodeLength * 2)) {
      const int byte = static_cast<unsigned char>(b);
      if (byte < bound && code.size() < kLoginCodeLength) code += kLoginCodeAlphabet.at(byte % size);
    }
  }
  return code;
}

QString storedLoginCode(const cloud::DocumentSnapshot& snap) {
  const std::optional<Value> code = snap.get(QStringLiteral("loginCode"));
  return code && code->isString() ? code->toString() : QString();
}

// The school's login code, made once: a code already stored is answered as it is; otherwise a new one
// that no other school holds is stored and answered. Only a super administrator or a member of the
// school may ask.
QCoro::Task<Map> ensureSchoolLoginCode(const cloud::CallContext& ctx, const Value& data) {
  const AppUser caller = co_await embeddedCaller(ctx);
  const QString schoolId = schoolTextArg(data.toMap(), "schoolId");
  if (!SchoolFirestoreService::isSchoolId(schoolId)) {
    throw CloudException(QStringLiteral("invalid-argument"),
                         QStringLiteral("schoolId must be one path segment"), 400);
  }
  if (caller.role != UserRole::superAdmin && caller.schoolId != schoolId) {
    throw CloudException(QStringLiteral("permission-denied"),
                         QStringLiteral("Only a member of the school may ask for its login code"), 403);
  }
  cloud::Firestore& db = ctx.app->firestore();
  const cloud::CollectionReference schools = db.collection(QStringLiteral("schools"));
  const cloud::DocumentReference schoolRef = schools.doc(schoolId);
  const cloud::DocumentSnapshot snap = co_await schoolRef.get();
  if (!snap.exists()) {
    throw CloudException(QStringLiteral("not-found"), QStringLiteral("School not found"), 404);
  }
  if (const QString existing = storedLoginCode(snap); !existing.isEmpty()) {
    co_return Map{{"loginCode", existing}};
  }
  for (;;) {
    const QString candidate = drawLoginCode();
    const cloud::QuerySnapshot holders = co_await schools.whereEqualTo("loginCode", candidate).limit(1).get();
    if (!holders.empty()) continue;
    // A call that raced this one may have stored its code meanwhile: that one stays.
    QString answer;
    std::function<QCoro::Task<>(cloud::Transaction&)> store = [&](cloud::Transaction& tx) -> QCoro::Task<> {
      const cloud::DocumentSnapshot again = co_await tx.get(schoolRef);
      answer = storedLoginCode(again);
      if (!answer.isEmpty()) co_return;
      answer = candidate;
      const Map fields{{"loginCode", candidate}};
      tx.set(schoolRef, fields, cloud::SetOptions::merged());
    };
    co_await db.runTransaction(store);
    co_return Map{{"loginCode", answer}};
  }
}

}  // namespace

void registerEmbeddedSchoolCallables(cloud::CloudApp& app) {
  if (!app.identityAdmin()) return;
  app.functions().registerHandler(QStringLiteral("createSchoolWithPrincipal"), createSchoolWithPrincipal);
  app.functions().registerHandler(QStringLiteral("ensureSchoolLoginCode"), ensureSchoolLoginCode);
}
