/*
 * Answers the school administration calls of the embedded backend in process, from creating a
 * school to deleting it. Each handler resolves its caller through embeddedCaller, then checks role
 * and arguments before it changes anything, and refuses with a CloudException carrying a code and
 * an HTTP status. Logins are kept by EmbeddedIdentity, schools and profiles by the document
 * database, and no transaction here spans both. A handler that makes a login therefore deletes it
 * again when the database write after it fails. Registration binds the handlers by name and needs
 * an identity backend to be present.
 */
#include "core/school_context/server/embedded_school_callables.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/app_user.h"
#include "core/cloud/document_reader.h"
#include "core/school_context/data/school_firestore_service.h"
#include "core/school_context/server/embedded_school_backup.h"
#include "core/school_context/server/public_school_projection.h"

#include "cloud/auth.h"
#include "cloud/cloud_app.h"
#include "cloud/crypto_util.h"
#include "cloud/embedded/embedded_identity.h"
#include "cloud/firestore.h"

#include <algorithm>
#include <functional>

namespace {

using cloud::CloudException;
using cloud::Map;
using cloud::Value;

// A missing key and a value that is not text both give an empty string, so a number sent as an id
// is not turned into text. Outer blanks go: " S1 " becomes "S1".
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
  // One lower-case form is looked up, given to the new login and stored in the profile, so that
  // the three agree.
  const QString email =
      cloud::normalizeEmail(request.value(QStringLiteral("principalEmail")).toString()).toLower();

  cloud::Firestore& db = ctx.app->serverFirestore();
  const cloud::DocumentReference schoolRef = db.collection(QStringLiteral("schools")).doc(schoolId);
  // An early refusal, before a login has been made that would have to be undone. The transaction
  // below repeats the check.
  const cloud::DocumentSnapshot existing = co_await schoolRef.get();
  if (existing.exists()) {
    throw CloudException(
        QStringLiteral("already-exists"),
        QStringLiteral("already-exists: school ") + schoolId + QStringLiteral(" already registered"), 409);
  }
  // Used without a null check because the handlers are registered only when identityAdmin() gives
  // an identity backend.
  cloud::EmbeddedIdentity* identity = ctx.app->identityAdmin();
  if (identity->findByEmail(email)) {
    throw CloudException(QStringLiteral("already-exists"),
                         QStringLiteral("already-exists: e-mail already registered"), 409);
  }

  const Map given = schoolData.toMap();
  const QString principalName = given.value(QStringLiteral("principalName")).toString();
  // The login comes before the documents because its uid is the id of the profile document.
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
  // A mobile number that is blank after trimming is left out of the profile instead of being
  // stored as empty text.
  const QString mobile = given.value(QStringLiteral("principalMobile")).toString().trimmed();
  if (!mobile.isEmpty()) profile.insert(QStringLiteral("mobile"), mobile);
  if (given.value(QStringLiteral("ngoId")).isString())
    profile.insert(QStringLiteral("ngoId"), given.value("ngoId"));

  // A named local, so the closure and the locals it captures by reference live until the awaited
  // transaction has finished.
  std::function<QCoro::Task<>(cloud::Transaction&)> write = [&](cloud::Transaction& tx) -> QCoro::Task<> {
    // Two calls for the same schoolId can both pass the check above. Reading the document again
    // through the transaction makes the later one fail here instead of overwriting the school of
    // the first.
    const cloud::DocumentSnapshot again = co_await tx.get(schoolRef);
    if (again.exists()) {
      throw CloudException(
          QStringLiteral("already-exists"),
          QStringLiteral("already-exists: school ") + schoolId + QStringLiteral(" already registered"), 409);
    }
    tx.set(schoolRef, school);
    tx.set(db.collection(QStringLiteral("users")).doc(uid), profile);
  };
  // The exception is held until the login has been removed and is then rethrown unchanged, so the
  // caller sees the transaction's own error, such as already-exists.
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
  // Claims are set once the profile is stored and are derived from that same map, so the login's
  // claims follow the role and school of the document.
  identity->setCustomClaims(uid, claimsForProfile(profile));
  co_return Map{{"schoolId", schoolId}, {"principalLoginId", loginId}};
}

// Letters and digits that cannot be read as one another (no 0, O, 1 or I): the code is typed by
// children from a board or a printed note.
const QString kLoginCodeAlphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
// Six characters out of 32 give 32^6 = 1,073,741,824 possible codes.
constexpr int kLoginCodeLength = 6;

// Draws 12 random bytes at a time and turns each accepted byte into one character. The outer loop
// draws again if too many were rejected, and the size check ignores the bytes left over once six
// characters are there.
QString drawLoginCode() {
  const int size = static_cast<int>(kLoginCodeAlphabet.size());
  // The bound is the largest multiple of the alphabet size within 256. With 32 characters it is
  // 256 and no byte is rejected; with 30 it would be 240, and bytes 240 to 255 would be skipped
  // because they would favour the first 16 characters.
  const int bound = 256 - 256 % size;  // rejection sampling keeps every character equally likely
  QString code;
  while (code.size() < kLoginCodeLength) {
    for (const char b : cloud::crypto::randomBytes(kLoginCodeLength * 2)) {
      // Plain char may be signed: byte 200 would read as -56 and give a negative index. As
      // unsigned, byte 77 gives 77 % 32 = 13, the letter P.
      const int byte = static_cast<unsigned char>(b);
      if (byte < bound && code.size() < kLoginCodeLength) code += kLoginCodeAlphabet.at(byte % size);
    }
  }
  return code;
}

// A missing field and a value that is not text both count as "no code yet", so
// ensureSchoolLoginCode puts a new code in their place.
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
  // Membership is the schoolId of the caller's own profile, whatever the role; a super
  // administrator may ask for any school.
  if (caller.role != UserRole::superAdmin && caller.schoolId != schoolId) {
    throw CloudException(QStringLiteral("permission-denied"),
                         QStringLiteral("Only a member of the school may ask for its login code"), 403);
  }
  cloud::Firestore& db = ctx.app->serverFirestore();
  const cloud::CollectionReference schools = db.collection(QStringLiteral("schools"));
  const cloud::DocumentReference schoolRef = schools.doc(schoolId);
  const cloud::DocumentSnapshot snap = co_await schoolRef.get();
  if (!snap.exists()) {
    throw CloudException(QStringLiteral("not-found"), QStringLiteral("School not found"), 404);
  }
  // The usual case after the first call: the stored code is answered without a draw or a write.
  if (const QString existing = storedLoginCode(snap); !existing.isEmpty()) {
    co_return Map{{"loginCode", existing}};
  }
  // Each round draws a new candidate, and a round ends in an answer as soon as the query finds no
  // school holding it.
  for (;;) {
    const QString candidate = drawLoginCode();
    const cloud::QuerySnapshot holders = co_await schools.whereEqualTo("loginCode", candidate).limit(1).get();
    if (!holders.empty()) continue;
    // A call that raced this one may have stored its code meanwhile: that one stays.
    QString answer;
    std::function<QCoro::Task<>(cloud::Transaction&)> store = [&](cloud::Transaction& tx) -> QCoro::Task<> {
      const cloud::DocumentSnapshot again = co_await tx.get(schoolRef);
      // The answer is set afresh on every run of the body, so a repeated run starts from what is
      // stored by then and not from the result of the run before.
      answer = storedLoginCode(again);
      // Leaving here stores nothing; the call then answers the code that the other call stored.
      if (!answer.isEmpty()) co_return;
      answer = candidate;
      const Map fields{{"loginCode", candidate}};
      // Merging changes the loginCode field alone. A plain set would replace the whole school
      // document with this one field.
      tx.set(schoolRef, fields, cloud::SetOptions::merged());
    };
    co_await db.runTransaction(store);
    co_return Map{{"loginCode", answer}};
  }
}

// The text in `what` completes the refusal: "delete schools" gives "Only a super administrator may
// delete schools".
void requireSuperAdminCaller(const AppUser& caller, const QString& what) {
  if (caller.role != UserRole::superAdmin) {
    throw CloudException(QStringLiteral("permission-denied"),
                         QStringLiteral("Only a super administrator may ") + what, 403);
  }
}

QString requireSchoolIdArg(const Value& data) {
  const QString schoolId = schoolTextArg(data.toMap(), "schoolId");
  if (!SchoolFirestoreService::isSchoolId(schoolId)) {
    throw CloudException(QStringLiteral("invalid-argument"),
                         QStringLiteral("schoolId must be one path segment"), 400);
  }
  return schoolId;
}

// The roles whose accounts belong to one school; administrators above a school only point at one.
bool isSchoolMemberRole(UserRole role) {
  // deleteSchoolCompletely passes over an account with any other role even when its schoolId
  // matches, so a role that belongs to a school has to be added here to be deleted with it.
  return role == UserRole::principal || role == UserRole::teacherAdmin || role == UserRole::teacher ||
         role == UserRole::parent || role == UserRole::student;
}

constexpr int kDeleteBatchSize = 400;

// Removes the documents in batches the service accepts; gives how many were removed.
QCoro::Task<qint64> removeAll(cloud::Firestore& db, const std::vector<cloud::DocumentReference>& refs) {
  qint64 removed = 0;
  // With 950 references the batches cover 0 to 399, 400 to 799 and 800 to 949. An empty list
  // commits nothing and gives 0.
  for (size_t first = 0; first < refs.size(); first += kDeleteBatchSize) {
    cloud::WriteBatch batch = db.batch();
    const size_t end = std::min(refs.size(), first + kDeleteBatchSize);
    for (size_t i = first; i < end; ++i) batch.remove(refs[i]);
    // Each batch is committed before the next is built, so a failure leaves the earlier batches
    // removed and reaches the caller as an exception, without a count.
    co_await batch.commit();
    removed += static_cast<qint64>(end - first);
  }
  co_return removed;
}

// The school's document, every document below it and its members' logins and profiles. The caller's
// own account and the deployment's protected demonstration account stay.
QCoro::Task<Map> deleteSchoolCompletely(const cloud::CallContext& ctx, const Value& data) {
  const AppUser caller = co_await embeddedCaller(ctx);
  requireSuperAdminCaller(caller, QStringLiteral("delete schools"));
  const QString schoolId = requireSchoolIdArg(data);
  cloud::Firestore& db = ctx.app->serverFirestore();
  const cloud::DocumentReference schoolRef = db.collection(QStringLiteral("schools")).doc(schoolId);

  // Members first: a school without members left over is harmless, members of a school that is gone
  // are orphans nobody lists.
  const cloud::QuerySnapshot members =
      co_await db.collection(QStringLiteral("users")).whereEqualTo("schoolId", schoolId).get();
  // Brought to the same trimmed lower-case form as the addresses compared with it below. When the
  // option is empty no account is protected, and the check must not match members without an
  // e-mail.
  const QString protectedEmail = ctx.app->options().protectedDemoAccountEmail.trimmed().toLower();
  cloud::EmbeddedIdentity* identity = ctx.app->identityAdmin();
  std::vector<cloud::DocumentReference> profiles;
  qint64 usersDeleted = 0;
  for (const cloud::DocumentSnapshot& doc : members.docs()) {
    if (doc.id() == caller.uid) continue;
    const Map& fields = doc.data();
    if (!isSchoolMemberRole(roleFromDocument(DocumentReader(fields).text("role")))) continue;
    const std::optional<cloud::User> account = identity->findByUid(doc.id());
    const QString email = fields.value("email").toString().trimmed().toLower();
    // The profile and the login may carry different addresses; a match on either one keeps the
    // account.
    if (!protectedEmail.isEmpty() &&
        (email == protectedEmail || (account && account->email.trimmed().toLower() == protectedEmail))) {
      continue;
    }
    profiles.push_back(doc.reference());
    // A profile without a login is still removed and counted, so the count is one of profiles, not
    // of logins.
    if (account) identity->deleteAccount(account->uid);
    ++usersDeleted;
  }
  // Profiles go after their logins. If this step fails, the profiles that remain still carry the
  // schoolId, and a repeated call finds them and finishes the work.
  co_await removeAll(db, profiles);

  // Every document below the school in any collection at any depth (the server's kindless query).
  cloud::QuerySpec belowSchool;
  belowSchool.parentPath = schoolRef.path();
  belowSchool.allDescendants = true;
  const cloud::QuerySnapshot below = co_await cloud::Query(&db, belowSchool).get();
  std::vector<cloud::DocumentReference> records;
  for (const cloud::DocumentSnapshot& doc : below.docs()) records.push_back(doc.reference());
  qint64 docsDeleted = co_await removeAll(db, records);
  // The query above covers what lies below the school, not the school document itself, which is
  // removed and counted separately. A missing school is no error, so a repeated call can still
  // clear leftovers.
  const cloud::DocumentSnapshot school = co_await schoolRef.get();
  if (school.exists()) {
    co_await schoolRef.remove();
    ++docsDeleted;
  }
  co_return Map{{"docsDeleted", docsDeleted}, {"usersDeleted", usersDeleted}};
}

// The login of the school's principal e-mail, made when it is missing with a one-time password that
// only this answer carries; an existing login is left as it is.
QCoro::Task<Map> repairPrincipalAccount(const cloud::CallContext& ctx, const Value& data) {
  const AppUser caller = co_await embeddedCaller(ctx);
  requireSuperAdminCaller(caller, QStringLiteral("repair principal logins"));
  const QString schoolId = requireSchoolIdArg(data);
  cloud::Firestore& db = ctx.app->serverFirestore();
  const cloud::DocumentSnapshot school =
      co_await db.collection(QStringLiteral("schools")).doc(schoolId).get();
  if (!school.exists()) {
    throw CloudException(QStringLiteral("not-found"), QStringLiteral("School not found"), 404);
  }
  const Map& fields = school.data();
  const QString stored = fields.value("principalEmail").toString().trimmed();
  if (stored.isEmpty()) {
    throw CloudException(QStringLiteral("failed-precondition"),
                         QStringLiteral("The school has no principal e-mail"), 400);
  }
  const QString email = cloud::normalizeEmail(stored).toLower();
  cloud::EmbeddedIdentity* identity = ctx.app->identityAdmin();
  // A repeated call ends here: it answers created = false, without a password, and changes
  // nothing.
  if (identity->findByEmail(email)) co_return Map{{"created", false}, {"principalEmail", email}};

  const QString principalName = fields.value("principalName").toString();
  // The password is in neither the profile nor the log of this handler; mustChangePassword marks
  // it for replacement.
  const QString password = cloud::crypto::randomPassword(12);
  const QString uid = co_await identity->createAccount(email, password, principalName);
  Map profile{{"name", principalName},
              {"email", email},
              {"role", UserRoleX::name(UserRole::principal)},
              {"status", UserAccountStatusX::name(UserAccountStatus::approved)},
              {"schoolId", schoolId},
              {"approvedBy", caller.uid},
              {"createdByUid", caller.uid},
              {"mustChangePassword", true},
              {"createdAt", cloud::FieldValue::serverTimestamp()}};
  const QString mobile = fields.value("principalMobile").toString().trimmed();
  if (!mobile.isEmpty()) profile.insert(QStringLiteral("mobile"), mobile);
  if (fields.value("ngoId").isString()) profile.insert(QStringLiteral("ngoId"), fields.value("ngoId"));
  std::exception_ptr failure;
  try {
    // One document is written and the school stays untouched, so no transaction is needed as in
    // createSchoolWithPrincipal.
    co_await db.collection(QStringLiteral("users")).doc(uid).set(profile);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // A login without its profile would be an orphan nobody can manage.
    identity->deleteAccount(uid);
    std::rethrow_exception(failure);
  }
  identity->setCustomClaims(uid, claimsForProfile(profile));
  co_return Map{{"created", true}, {"principalEmail", email}, {"temporaryPassword", password}};
}

}  // namespace

void registerEmbeddedSchoolCallables(cloud::CloudApp& app) {
  // Without an identity backend nothing is registered, neither the handlers nor the backup and the
  // public projection below.
  if (!app.identityAdmin()) return;
  app.functions().registerHandler(QStringLiteral("createSchoolWithPrincipal"), createSchoolWithPrincipal);
  app.functions().registerHandler(QStringLiteral("ensureSchoolLoginCode"), ensureSchoolLoginCode);
  app.functions().registerHandler(QStringLiteral("deleteSchoolCompletely"), deleteSchoolCompletely);
  app.functions().registerHandler(QStringLiteral("repairPrincipalAccount"), repairPrincipalAccount);
  registerEmbeddedSchoolBackup(app);
  PublicSchoolProjection::install(app);
}
