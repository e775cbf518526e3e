/*
 * Serves the bulk import calls for students, staff and parents: validating rows, making logins and
 * rolling an import back. Each handler first takes the school from the request and checks that the
 * caller may import for it, and only then reads or changes data. Validation compares the rows with
 * the stored people and with each other and answers with a list of errors. Provisioning plans all
 * logins first and passes them on in one batch, while a rollback finds the logins through the ids
 * kept in the import's batch document. The handlers share no state of their own; registration at
 * the end binds them to their call names.
 */
#include "core/people/server/embedded_import_callables.h"

#include "core/admin/server/embedded_admin_callables.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/cloud/document_reader.h"
#include "core/people/import_checks.h"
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

// Tells importCaller which import is asked for; only the student import is open to teachers.
enum class Variant { students, staff, parents };

// Missing values and values of another kind both read as empty, so callers need to test only for
// emptiness. A number is not converted to text.
QString entryText(const Map& entry, const char* key) {
  const Value v = entry.value(QString::fromLatin1(key));
  return v.isString() ? v.toString().trimmed() : QString();
}

// A school id or code becomes part of a path and of an e-mail address: only letters, digits and ". _ -".
bool isSafePart(const QString& text) {
  static const QRegularExpression kPart(QStringLiteral("^[A-Za-z0-9._-]+$"));
  // The pattern admits neither a slash nor an at sign, so the text cannot add a path segment or a
  // second address part. "." and ".." would pass it and are refused separately.
  return kPart.match(text).hasMatch() && text != QLatin1String(".") && text != QLatin1String("..");
}

QString requestSchool(const Value& data) {
  const QString schoolId = data.toMap().value("schoolId").toString().trimmed();
  if (!isSafePart(schoolId))
    throw CloudException(QStringLiteral("invalid-argument"), QStringLiteral("schoolId is required"), 400);
  return schoolId;
}

// The caller, once signed in with a role the variant's import page admits for this school.
QCoro::Task<AppUser> importCaller(const CallContext& ctx, const QString& schoolId, Variant variant) {
  const AppUser caller = co_await embeddedCaller(ctx);
  // Teachers, principals and teacher admins must belong to the school itself, and an NGO admin is
  // judged by the NGO the school is stored under. A case that does not return the caller breaks
  // out to the refusal below, as do all other roles.
  switch (caller.role) {
    case UserRole::teacher:
      if (variant == Variant::students && caller.storedSchoolId() == schoolId) co_return caller;
      break;
    case UserRole::principal:
    case UserRole::teacherAdmin:
      if (caller.storedSchoolId() == schoolId) co_return caller;
      break;
    case UserRole::ngoAdmin: {
      const cloud::DocumentSnapshot school =
          co_await ctx.app->serverFirestore().doc("schools/" + schoolId).get();
      // A school that does not exist, or has no ngoId, leaves ngo empty, and canAccessSchool
      // decides on that.
      const std::optional<QString> ngo =
          school.exists() ? DocumentReader(school.data()).text("ngoId") : std::nullopt;
      if (RoleHierarchy::canAccessSchool(caller.ngoId, caller.role, caller.schoolId, schoolId, ngo)) co_return caller;
      break;
    }
    default: break;
  }
  throw CloudException(QStringLiteral("permission-denied"), QStringLiteral("Not authorized to import for this school"),
                       403);
}

QCoro::Task<std::vector<Map>> storedPeople(const CallContext& ctx, const QString& schoolId, const QString& collection) {
  // Reads the whole collection, because the checks compare values normalized after the read, which
  // a query on the stored text would not match. The cost grows with the size of the school, not
  // with that of the import.
  const cloud::QuerySnapshot found =
      co_await ctx.app->serverFirestore().collection("schools/" + schoolId + "/" + collection).get();
  std::vector<Map> out;
  for (const cloud::DocumentSnapshot& doc : found.docs()) out.push_back(doc.data());
  co_return out;
}

// "Row <n>: " for a row that carries its index, nothing for one that does not.
QString rowPrefix(const Map& row) {
  const Value index = row.value("rowIndex");
  if (!index.isNumber()) return {};
  return QStringLiteral("Row ") + QString::number(index.toInt()) + QStringLiteral(": ");
}

Map validationAnswer(const QStringList& errors) {
  // A valid answer carries no "errors" key at all, rather than an empty list.
  if (errors.isEmpty()) return Map{{"valid", true}};
  cloud::Array list;
  for (const QString& e : errors) list.push_back(Value(e));
  return Map{{"valid", false}, {"errors", list}};
}

// Each value of `key` (lower-cased) must be new to the school and to the rows before it.
void checkUnique(QStringList& errors, const cloud::Array& rows, const char* key, const QString& label,
                 const QSet<QString>& stored, const std::function<QString(const QString&)>& normal) {
  // Rows are compared by their normalized value, but the message shows the text as entered. With
  // "a1" stored and the rows A1, B2 and b2, the first is reported as already existing, the second
  // passes and the third is reported as repeating.
  QSet<QString> seen;
  for (const Value& item : rows) {
    const Map row = item.toMap();
    const QString shown = entryText(row, key);
    const QString value = normal(shown);
    // An empty value is not an error here, and two rows without one do not count as repeats.
    if (value.isEmpty()) continue;
    if (stored.contains(value))
      errors << rowPrefix(row) + label + QLatin1Char(' ') + shown + QStringLiteral(" already exists");
    else if (seen.contains(value))
      errors << rowPrefix(row) + label + QLatin1Char(' ') + shown + QStringLiteral(" repeats in the file");
    // Stored values are added too, but the stored test comes first, so every row with such a value
    // is reported as already existing and not as a repeat.
    seen.insert(value);
  }
}

// Gives the lower-casing a plain function form, so that it can be passed as the normal argument.
QString lowerText(const QString& text) { return text.toLower(); }

// The normal passed here must be the one given to checkUnique for the same key; otherwise equal
// values would differ in form and a duplicate would go unnoticed.
QSet<QString> storedValues(const std::vector<Map>& people, const char* key,
                           const std::function<QString(const QString&)>& normal) {
  QSet<QString> out;
  for (const Map& person : people) {
    const QString value = normal(entryText(person, key));
    if (!value.isEmpty()) out.insert(value);
  }
  return out;
}

QCoro::Task<Map> validateStudents(const CallContext& ctx, const Value& data) {
  const QString schoolId = requestSchool(data);
  // The returned caller is not needed; the call is made for the exception that stops a caller
  // without the right, before any student is read.
  co_await importCaller(ctx, schoolId, Variant::students);
  const std::vector<Map> students = co_await storedPeople(ctx, schoolId, QStringLiteral("students"));
  const cloud::Array rows = data.toMap().value("rows").toArray();
  QStringList errors;
  // The two checks run one after the other over all rows, so the answer lists every roll number
  // error before the first admission number error, not row by row.
  checkUnique(errors, rows, "rollNumber", QStringLiteral("Roll Number"), storedValues(students, "rollNumber", lowerText),
              lowerText);
  checkUnique(errors, rows, "admissionNumber", QStringLiteral("Admission Number"),
              storedValues(students, "admissionNumber", lowerText), lowerText);
  co_return validationAnswer(errors);
}

QCoro::Task<Map> validateStaff(const CallContext& ctx, const Value& data) {
  const QString schoolId = requestSchool(data);
  co_await importCaller(ctx, schoolId, Variant::staff);
  const std::vector<Map> staff = co_await storedPeople(ctx, schoolId, QStringLiteral("staff"));
  const cloud::Array rows = data.toMap().value("rows").toArray();
  QStringList errors;
  checkUnique(errors, rows, "employeeId", QStringLiteral("Employee ID"), storedValues(staff, "employeeId", lowerText),
              lowerText);
  // Mobiles are compared through ImportChecks::digits on both sides, whereas employee ids are only
  // lower-cased.
  checkUnique(errors, rows, "mobile", QStringLiteral("Mobile"), storedValues(staff, "mobile", ImportChecks::digits),
              ImportChecks::digits);
  co_return validationAnswer(errors);
}

QCoro::Task<Map> validateParents(const CallContext& ctx, const Value& data) {
  const QString schoolId = requestSchool(data);
  co_await importCaller(ctx, schoolId, Variant::parents);
  const std::vector<Map> parents = co_await storedPeople(ctx, schoolId, QStringLiteral("parents"));
  const std::vector<Map> students = co_await storedPeople(ctx, schoolId, QStringLiteral("students"));
  const cloud::Array rows = data.toMap().value("rows").toArray();
  QStringList errors;
  checkUnique(errors, rows, "mobile", QStringLiteral("Mobile"), storedValues(parents, "mobile", ImportChecks::digits),
              ImportChecks::digits);
  // The student a row names by admission number, ID code or roll number.
  QSet<QString> references = storedValues(students, "admissionNumber", lowerText);
  // All three kinds of reference go into one set, so a row passes when its text equals any of
  // them. A row naming "12" is accepted if some student has the roll number 12, even when no
  // admission number is 12.
  references.unite(storedValues(students, "studentIdCode", lowerText));
  references.unite(storedValues(students, "rollNumber", lowerText));
  for (const Value& item : rows) {
    const Map row = item.toMap();
    // Only the text under studentAdmissionNumber is looked up, and a row that leaves it empty gets
    // no error from this check.
    const QString named = entryText(row, "studentAdmissionNumber");
    if (!named.isEmpty() && !references.contains(named.toLower()))
      errors << rowPrefix(row) + QStringLiteral("Student ") + named + QStringLiteral(" not found");
  }
  co_return validationAnswer(errors);
}

// One approved login per entry whose address part is safe and not taken yet; the answer's "logins" hold
// each one's one-time password, "failed" the entries left without one.
struct LoginPlan {
  const char* idKey;    // the record id the profile carries: "studentId" or "parentId"
  const char* partKey;  // the entry's text that names the login
  QString domain;       // ".student.local" or ".parent.local"
  UserRole role;
  // Turns the partKey text into the first part of the address; isSafePart tests its result, not
  // the raw text.
  std::function<QString(const QString&)> part;
  // Adds the keys that only this kind of profile has.
  std::function<void(Map& profile, const Map& entry)> fill;
};

// Sorts every entry into failed or pending without creating anything, then has makeBulkLogins
// create the pending ones together. The plan's keys are plain pointers that must outlive the
// awaits, which the string literals passed by the two callers do.
QCoro::Task<Map> provisionLogins(const CallContext& ctx, const Value& data, const char* listKey, Variant variant,
                                 LoginPlan plan) {
  const QString schoolId = requestSchool(data);
  const AppUser caller = co_await importCaller(ctx, schoolId, variant);
  cloud::EmbeddedIdentity* identity = ctx.app->identityAdmin();
  cloud::Array failed;
  std::vector<PendingLogin> pending;
  // No account is made until the loop is over, so findByEmail cannot see a repeat within the same
  // request; this set catches it.
  QSet<QString> planned;
  const cloud::Array entries = data.toMap().value(QString::fromLatin1(listKey)).toArray();
  for (const Value& item : entries) {
    const Map entry = item.toMap();
    const QString recordId = entryText(entry, plan.idKey);
    const QString part = plan.part(entryText(entry, plan.partKey));
    // The record id is tested as well as the login part, so an entry without an id is refused even
    // if its address would be fine.
    if (!isSafePart(part) || !isSafePart(recordId)) {
      failed.push_back(Map{{plan.idKey, recordId}, {"error", QStringLiteral("The entry cannot name a login")}});
      continue;
    }
    // Part S-12 in school Green with the student domain gives s-12, the at sign and
    // green.student.local. As everything is lower-cased, two ids that differ only in case lead to
    // one address, and the second is refused.
    const QString email = (part + QLatin1Char('@') + schoolId + plan.domain).toLower();
    if (planned.contains(email) || identity->findByEmail(email)) {
      failed.push_back(Map{{plan.idKey, recordId}, {"error", QStringLiteral("A login with this ID already exists")}});
      continue;
    }
    planned.insert(email);
    Map profile{{"name", entryText(entry, "name")},
                {"email", email},
                {"role", UserRoleX::name(plan.role)},
                {"status", UserAccountStatusX::name(UserAccountStatus::approved)},
                {"schoolId", schoolId},
                {plan.idKey, recordId}};
    plan.fill(profile, entry);
    // The caller is recorded as both creator and approver, in keeping with the approved status set
    // above.
    profile.insert("createdByUid", caller.uid);
    profile.insert("approvedBy", caller.uid);
    profile.insert("mustChangePassword", true);
    profile.insert("createdAt", cloud::FieldValue::serverTimestamp());
    // The NGO is taken from the caller, not from the school, and the key is left out when the
    // caller has none.
    if (const std::optional<QString> ngo = caller.ngoId) profile.insert("ngoId", *ngo);
    // The password travels beside the profile and is not part of it; it comes back to the caller
    // as temporaryPassword.
    pending.push_back({recordId, email, cloud::crypto::randomPassword(12), std::move(profile)});
  }
  const BulkLoginsOutcome made = co_await makeBulkLogins(*ctx.app, plan.idKey, std::move(pending), std::move(failed));
  // Each entry ends up in exactly one of the two lists, so 10 entries with 2 failures answer 8
  // provisioned. Entries refused in the loop above come first in "failed".
  co_return Map{{"provisioned", qint64(made.logins.size())}, {"logins", made.logins}, {"failed", made.failed}};
}

// Student id codes are used unchanged, so one with a space inside fails isSafePart instead of
// being repaired.
QString asIs(const QString& text) { return text; }

QCoro::Task<Map> provisionStudents(const CallContext& ctx, const Value& data) {
  LoginPlan plan{"studentId", "studentIdCode", QStringLiteral(".student.local"), UserRole::student, asIs,
                 [](Map& profile, const Map& entry) {
                   profile.insert("studentIdCode", entryText(entry, "studentIdCode"));
                   profile.insert("className", entryText(entry, "className"));
                 }};
  Map answer = co_await provisionLogins(ctx, data, "students", Variant::students, std::move(plan));
  co_return answer;
}

QCoro::Task<Map> provisionParents(const CallContext& ctx, const Value& data) {
  LoginPlan plan{"parentId", "mobile", QStringLiteral(".parent.local"), UserRole::parent, ImportChecks::digits,
                 [](Map& profile, const Map& entry) {
                   // Stores the mobile in the same form that names the login, so the profile and
                   // the address agree.
                   profile.insert("mobile", ImportChecks::digits(entryText(entry, "mobile")));
                   profile.insert("studentId", entryText(entry, "studentId"));
                   profile.insert("relation", entryText(entry, "relation"));
                 }};
  Map answer = co_await provisionLogins(ctx, data, "parents", Variant::parents, std::move(plan));
  co_return answer;
}

// Removes the logins made for the records the batch lists: each "users" profile of the school that names
// one of them under `idKey`, and its identity account.
QCoro::Task<Map> rollbackLogins(const CallContext& ctx, const Value& data, Variant variant, const QString& imports,
                                const char* idsKey, const char* idKey) {
  const QString schoolId = requestSchool(data);
  co_await importCaller(ctx, schoolId, variant);
  const QString batchId = data.toMap().value("batchId").toString().trimmed();
  // The batch id becomes part of a document path, so it has to pass the same test as the school
  // id.
  if (!isSafePart(batchId))
    throw CloudException(QStringLiteral("invalid-argument"), QStringLiteral("batchId is required"), 400);
  cloud::Firestore& db = ctx.app->serverFirestore();
  const cloud::DocumentSnapshot batch = co_await db.doc("schools/" + schoolId + "/" + imports + "/" + batchId).get();
  if (!batch.exists()) throw CloudException(QStringLiteral("not-found"), QStringLiteral("No such import"), 404);
  qint64 removed = 0;
  // The ids come from the stored batch and not from the request, which ties the rollback to what
  // that import recorded.
  const cloud::Array ids = batch.data().value(QString::fromLatin1(idsKey)).toArray();
  for (const Value& id : ids) {
    // An empty id is skipped because the query would match profiles whose field is itself empty.
    if (!id.isString() || id.toString().isEmpty()) continue;
    const cloud::QuerySnapshot found =
        co_await db.collection("users").whereEqualTo(QString::fromLatin1(idKey), id).get();
    for (const cloud::DocumentSnapshot& profile : found.docs()) {
      // "users" is one collection for all schools, so a profile with the same record id in another
      // school must be passed over.
      if (entryText(profile.data(), "schoolId") != schoolId) continue;
      // The account goes before the profile. The query finds logins by their profile, so as long
      // as the profile stands, a repeated rollback still comes across this login.
      ctx.app->identityAdmin()->deleteAccount(profile.id());
      co_await db.doc("users/" + profile.id()).remove();
      ++removed;
    }
  }
  // A rollback that finds no login still succeeds, with 0 removed. The batch document and the
  // records it lists are left as they are.
  co_return Map{{"success", true}, {"removed", removed}};
}

QCoro::Task<Map> rollbackStudents(const CallContext& ctx, const Value& data) {
  Map answer = co_await rollbackLogins(ctx, data, Variant::students, QStringLiteral("student_imports"),
                                       "createdStudentIds", "studentId");
  co_return answer;
}
QCoro::Task<Map> rollbackStaff(const CallContext& ctx, const Value& data) {
  // Differs from the student and parent rollbacks only in the batch collection, the key of its id
  // list and the profile field searched.
  Map answer =
      co_await rollbackLogins(ctx, data, Variant::staff, QStringLiteral("staff_imports"), "createdStaffIds", "staffId");
  co_return answer;
}
QCoro::Task<Map> rollbackParents(const CallContext& ctx, const Value& data) {
  Map answer = co_await rollbackLogins(ctx, data, Variant::parents, QStringLiteral("parent_imports"),
                                       "createdParentIds", "parentId");
  co_return answer;
}

}  // namespace

void registerEmbeddedImportCallables(cloud::CloudApp& app) {
  // The provisioning and rollback handlers use identityAdmin() without testing it, so none is
  // registered for an app that has no such identity.
  if (!app.identityAdmin()) return;
  app.functions().registerHandler("validateBulkImport", validateStudents);
  app.functions().registerHandler("validateStaffBulkImport", validateStaff);
  app.functions().registerHandler("validateParentBulkImport", validateParents);
  app.functions().registerHandler("provisionBulkImportLogins", provisionStudents);
  app.functions().registerHandler("provisionParentBulkImportLogins", provisionParents);
  app.functions().registerHandler("rollbackBulkImport", rollbackStudents);
  app.functions().registerHandler("rollbackStaffBulkImport", rollbackStaff);
  app.functions().registerHandler("rollbackParentBulkImport", rollbackParents);
}
