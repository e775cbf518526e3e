/*
 * Decides whether a caller may read, list or write a document or a stored file, and prints its
 * table as rules text for the cloud service. A condition pairs a text in the rules language with a
 * C++ test, and rows tie conditions to path patterns. registerCloudRules installs callbacks that
 * build a context from the caller's claims, find the first row matching the path, fill in the
 * path's ids and run the condition of the requested operation. A path without a row is refused.
 * The rules files are printed from the texts of these rows, so both halves of a condition must
 * change together.
 */
#include "core/cloud/cloud_rule_table.h"

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/managed_user.h"
#include "core/admin/server/embedded_write_rules.h"
#include "core/admin/services/user_management_service.h"
#include "core/auth/domain/role_hierarchy.h"
#include "core/school_context/data/school_firestore_service.h"

#include "cloud/cloud_app.h"

#include <QSet>

namespace {

using cloud::Map;
using cloud::Value;

// --- the conditions, each with its text in the rules language ---

RuleCondition nobody() {
  // Stands alone in its slot wherever the table uses it, which closes the operation to the super
  // administrator as well. Combined through either() it would add nothing, as the other parts
  // would still decide.
  return {QStringLiteral("false"), [](const RuleContext&) { return false; }};
}

// Does not even ask for a sign-in, so a row using it for reading is public, and one using it for
// create takes documents from visitors without an account.
RuleCondition anyone() {
  return {QStringLiteral("true"), [](const RuleContext&) { return true; }};
}

// The first test of the role conditions. Both parts are needed: an account can be signed in and
// still be pending, and its role must count for nothing until it is approved. self() and
// profileWriteRefusal() ask for the sign-in alone, so they do not pass through here.
bool approved(const RuleContext& c) {
  return c.signedIn && c.caller.status == UserAccountStatus::approved;
}

// Looks at neither path nor document, so it holds the same for a single document, a whole
// collection and a stored file. Rows usually name it first, which lets either() stop before a
// condition that has to look up another document.
RuleCondition superAdmin() {
  return {QStringLiteral("isSuperAdmin()"),
          [](const RuleContext& c) { return approved(c) && c.caller.role == UserRole::superAdmin; }};
}

// Compares the caller's school with the {schoolId} of the matched pattern. The ids being equal is
// not enough: storedSchoolId() must hold a value as well. In a row whose pattern has no {schoolId}
// the path side would be an empty text, so the conditions built on this one belong only in rows
// below schools/{schoolId} or with that variable in their pattern.
bool inSchool(const RuleContext& c) {
  return approved(c) && c.caller.storedSchoolId() && c.caller.schoolId == c.ids.value(QStringLiteral("schoolId"));
}

// The three roles of the isStaffOf text in the rules functions further down. Super and NGO
// administrators are not among them and reach a school through superAdmin() and ngo(), while
// parents and students come in through member() or the linked conditions.
bool isStaffRole(UserRole role) {
  return role == UserRole::principal || role == UserRole::teacherAdmin || role == UserRole::teacher;
}

// Staff of the path's school whose role gives them `key` (none: any staff member).
RuleCondition staff(const QString& key = {}) {
  // The key goes into the text as well as the test: staff("exam.view") prints
  // isStaffWith(schoolId, 'exam.view') and looks for "exam.view" among the caller's permissions.
  // An empty key prints isStaffOf(schoolId) and asks for no permission. The school and role must
  // fit in both cases, so holding a permission key does not help a parent or someone from another
  // school.
  const QString text = key.isEmpty() ? QStringLiteral("isStaffOf(schoolId)")
                                     : QStringLiteral("isStaffWith(schoolId, '%1')").arg(key);
  return {text, [key](const RuleContext& c) {
            return inSchool(c) && isStaffRole(c.caller.role) && (key.isEmpty() || c.permissions.contains(key));
          }};
}

// Narrower than schoolAdmin(): a teacher administrator does not pass. Rows for payroll, accounts
// and payments use this one, so replacing it with schoolAdmin() would open them to a further role.
RuleCondition principal() {
  return {QStringLiteral("isPrincipalOf(schoolId)"),
          [](const RuleContext& c) { return inSchool(c) && c.caller.role == UserRole::principal; }};
}

// Principals and teacher administrators of the path's school.
RuleCondition schoolAdmin() {
  return {QStringLiteral("isSchoolAdminOf(schoolId)"), [](const RuleContext& c) {
            return inSchool(c) && (c.caller.role == UserRole::principal || c.caller.role == UserRole::teacherAdmin);
          }};
}

// Anyone placed in the path's school: staff, parents and students.
RuleCondition member() {
  return {QStringLiteral("isMemberOf(schoolId)"), [](const RuleContext& c) { return inSchool(c); }};
}

// The NGO administrator of the NGO that runs the path's school, with the hierarchy's reach: where the
// administrator or the school names no NGO, nothing tells the schools apart.
RuleCondition ngo() {
  return {QStringLiteral("isNgoAdminOf(schoolId)"), [](const RuleContext& c) {
            // Role first, lookup last: the school's record is fetched only for an approved NGO
            // administrator whose account names an NGO. With caller NGO "n1", a school naming "n1"
            // passes, one naming "n2" is refused, and one with no text under "ngoId" passes.
            if (!approved(c) || c.caller.role != UserRole::ngoAdmin) return false;
            // A context without a lookup passes here too, so the narrowing to one NGO depends on
            // registerCloudRules having set ctx.lookup before the rule is run.
            if (!c.caller.ngoId || !c.lookup) return true;
            const std::optional<Map> school = c.lookup(QStringLiteral("schools/") + c.ids.value("schoolId"));
            const Value schoolNgo = school ? school->value("ngoId") : Value();
            return !schoolNgo.isString() || schoolNgo == Value(*c.caller.ngoId);
          }};
}

// The NGO administrator of the path's NGO; one whose account names no NGO reaches every NGO, as the
// hierarchy gives them every school.
RuleCondition ngoAdminOf() {
  return {QStringLiteral("isNgoAdminOfNgo(ngoId)"), [](const RuleContext& c) {
            // Needs no lookup, because the NGO's id is part of the path itself. An administrator
            // of "n1" passes for ngos/n1/events/e1 and is refused for ngos/n2/events/e1. The
            // pattern must contain {ngoId}; without it the comparison would be against an empty
            // text.
            if (!approved(c) || c.caller.role != UserRole::ngoAdmin) return false;
            return !c.caller.ngoId || *c.caller.ngoId == c.ids.value(QStringLiteral("ngoId"));
          }};
}

// For rows whose path names no NGO, such as the donation lookup across NGOs and the webhook
// events. It does not compare any NGO id, so where the path or the document does name one,
// ngoAdminOf() or ngoOfStoredNgo() is the narrower choice.
RuleCondition anyNgoAdmin() {
  return {QStringLiteral("isApproved() && role() == 'ngoAdmin'"),
          [](const RuleContext& c) { return approved(c) && c.caller.role == UserRole::ngoAdmin; }};
}

// A parent or student whose account is linked to the student of the path's `var` id.
RuleCondition linked(const QString& var) {
  // The same name serves as a variable in the printed text and as the key into the path ids, so it
  // must be spelled exactly as in the row's pattern. For a query on the whole collection
  // readRefusal puts "*" in that place, which is then looked up like any student id, so this
  // condition is meant for paths that name the student.
  return {QStringLiteral("isLinkedTo(schoolId, %1)").arg(var), [var](const RuleContext& c) {
            return inSchool(c) && (c.caller.role == UserRole::parent || c.caller.role == UserRole::student) &&
                   c.linkedStudentIds.contains(c.ids.value(var));
          }};
}

// A parent or student linked to the student the stored document names in `field` (a purchase).
RuleCondition linkedRecord(const QString& field) {
  return {QStringLiteral("isLinkedTo(schoolId, resource.data.%1)").arg(field), [field](const RuleContext& c) {
            // School and role are tested before the collection shortcut, so a query on the whole
            // collection still needs a parent or student of this school. The student id can only
            // be compared when there is a document to read it from.
            if (!inSchool(c) || (c.caller.role != UserRole::parent && c.caller.role != UserRole::student)) return false;
            if (c.collectionLevel) return true;
            // A document without the field yields a null value, which is no string and is refused.
            // With linked students "s1" and "s2", a purchase naming "s2" passes and one naming
            // "s3" does not.
            const Value named = c.resource ? c.resource->value(field) : Value();
            return named.isString() && c.linkedStudentIds.contains(named.toString());
          }};
}

// A parent or student of the path's school reading a record that names no student in `field`: what
// the school charges a whole class.
RuleCondition unnamedStudentRecord(const QString& field) {
  return {QStringLiteral("isMemberOf(schoolId) && role() in ['parent', 'student'] && "
                         "!(resource.data.get('%1', null) is string)")
              .arg(field),
          [field](const RuleContext& c) {
            // The counterpart of linkedRecord() for the same field, and the fee structure row
            // joins the two. A fee naming "s1" is left to linkedRecord(), while a fee with no
            // string in the field passes here for every parent and student of the school. An empty
            // text is still a string, so it counts as naming somebody.
            if (!inSchool(c) || (c.caller.role != UserRole::parent && c.caller.role != UserRole::student)) return false;
            if (c.collectionLevel) return true;
            // A stored document is required: without one there is no way to tell a record for the
            // whole class from a record that names a student.
            return c.resource && !c.resource->value(field).isString();
          }};
}

// A principal of the school the stored document names in "schoolId" (a top-level record of a school).
RuleCondition principalOfStoredSchool() {
  return {QStringLiteral("isPrincipalOf(resource.data.schoolId)"), [](const RuleContext& c) {
            // The path of a top-level record holds no {schoolId}, so inSchool() cannot serve here
            // and the school is taken from the document. The caller's own school must really be
            // stored, in the same way as inSchool() asks for it.
            if (!approved(c) || c.caller.role != UserRole::principal || !c.caller.storedSchoolId()) return false;
            if (c.collectionLevel) return true;
            return c.resource && c.resource->value("schoolId") == Value(c.caller.schoolId);
          }};
}

// The NGO administrator of the NGO of the school the stored document names in "schoolId" (a top-level
// record of a school).
RuleCondition ngoOfStoredSchool() {
  return {QStringLiteral("isNgoAdminOf(resource.data.schoolId)"), [](const RuleContext& c) {
            // Does what ngo() does, but takes the school's id from the stored document. The
            // collection case comes first because there is no document to take it from yet.
            if (!approved(c) || c.caller.role != UserRole::ngoAdmin) return false;
            if (c.collectionLevel || !c.caller.ngoId || !c.lookup) return true;
            const Value schoolId = c.resource ? c.resource->value("schoolId") : Value();
            // Without a school id there is no school to look up, so the record is refused to an
            // administrator whose account names an NGO. This is stricter than the next step, where
            // a school that is found but names no NGO passes.
            if (!schoolId.isString()) return false;
            const std::optional<Map> school = c.lookup(QStringLiteral("schools/") + schoolId.toString());
            const Value schoolNgo = school ? school->value("ngoId") : Value();
            return !schoolNgo.isString() || schoolNgo == Value(*c.caller.ngoId);
          }};
}

// The NGO administrator of the path's NGO.
RuleCondition ngoOfPath() {
  return {QStringLiteral("isNgoAdminOfNgo(ngoId)"), [](const RuleContext& c) {
            return approved(c) && c.caller.role == UserRole::ngoAdmin && c.caller.ngoId &&
                   *c.caller.ngoId == c.ids.value(QStringLiteral("ngoId"));
          }};
}

// The NGO administrator of the NGO the stored document names in "ngoId" (a top-level record of an NGO).
RuleCondition ngoOfStoredNgo() {
  return {QStringLiteral("isNgoAdminOfNgo(resource.data.ngoId)"), [](const RuleContext& c) {
            // Unlike a school without an NGO in ngo(), a record without "ngoId" is refused to an
            // administrator who has one: its null value does not equal their id. An administrator
            // whose account names no NGO passes for every record.
            if (!approved(c) || c.caller.role != UserRole::ngoAdmin) return false;
            if (c.collectionLevel || !c.caller.ngoId) return true;
            return c.resource && c.resource->value("ngoId") == Value(*c.caller.ngoId);
          }};
}

// The stored document names the caller in `field` (a person's own record).
RuleCondition ownRecord(const QString& field) {
  return {QStringLiteral("resource.data.%1 == request.auth.uid").arg(field), [field](const RuleContext& c) {
            if (c.collectionLevel) return true;
            // Reads the document as stored, not as it is about to be written, so it suits reading
            // and changing what exists. A document lacking the field gives a null value, which
            // differs from the caller's uid. For creation, where nothing is stored yet,
            // writtenBySelf() is the one to use.
            return approved(c) && c.resource && c.resource->value(field) == Value(c.caller.uid);
          }};
}

// The written document names the caller in `field`.
RuleCondition writtenBySelf(const QString& field) {
  return {QStringLiteral("request.resource.data.%1 == request.auth.uid").arg(field), [field](const RuleContext& c) {
            // Reads the document as it will be after the write. On a deletion there is no such
            // document and the condition fails, so it is useful for create and update only. The
            // rows use it to make people sign a new record with their own uid, for example
            // "actorUid" in an audit entry.
            return approved(c) && c.request && c.request->value(field) == Value(c.caller.uid);
          }};
}

// A staff member's own record of a school list (a salary slip, a leave): the staff record its
// `staffId` names is linked to the caller.
RuleCondition ownStaffRecord() {
  return {QStringLiteral("get(/databases/$(database)/documents/schools/$(schoolId)/staff/$(resource.data.staffId))"
                         ".data.get('linkedUserUid', '') == request.auth.uid"),
          [](const RuleContext& c) {
            if (c.collectionLevel) return true;
            // The slip or leave holds only a staff id, so two steps lead to the person: read
            // `staffId` from the document, then look up that staff record and compare its
            // linkedUserUid. Without a lookup the second step cannot be made and the answer is no.
            if (!approved(c) || !c.resource || !c.lookup) return false;
            const Value staffId = c.resource->value("staffId");
            // The id becomes one segment of the path below. An empty one would leave that segment
            // out, and one with a slash, such as "a/b", would make the path schools/s1/staff/a/b
            // and point to a different level than a staff record.
            if (!staffId.isString() || staffId.toString().isEmpty() || staffId.toString().contains('/')) return false;
            const std::optional<Map> staff =
                c.lookup(QStringLiteral("schools/%1/staff/%2").arg(c.ids.value("schoolId"), staffId.toString()));
            // A staff record that does not exist, or that is linked to no account, refuses. The
            // school in the path comes from the matched row, so an equal staff id in another
            // school is never consulted.
            return staff && staff->value("linkedUserUid") == Value(c.caller.uid);
          }};
}

RuleCondition storedFieldIs(const QString& field, const Value& value, const QString& literal) {
  // `literal` is the value as the rules language spells it and appears only in the printed text,
  // while `value` is what the test compares. Nothing checks that they agree: for a flag they are
  // true and "true", and a text would need its quotes inside `literal`.
  return {QStringLiteral("resource.data.%1 == %2").arg(field, literal), [field, value](const RuleContext& c) {
            if (c.collectionLevel) return true;
            return c.resource && c.resource->value(field) == value;
          }};
}

RuleCondition either(std::initializer_list<RuleCondition> parts) {
  // Copies the parts because the returned test outlives this call, whereas the initializer list
  // does not. Only the text and the test of each part are carried over: a part's own `why` is
  // dropped, so a condition that explains its refusals, such as profileWrite(), must stand alone
  // in its slot to keep its message.
  std::vector<RuleCondition> all(parts);
  QStringList texts;
  for (const RuleCondition& p : all) texts << p.rules;
  // Joins without parentheses, as && binds tighter than || in the rules language: a part reading
  // "a && b" beside "c" gives "a && b || c", which still means either of the two. The result of
  // one either() can for the same reason be a part of another.
  return {texts.join(QStringLiteral(" || ")), [all](const RuleContext& c) {
            // Stops at the first part that holds. With superAdmin() in front, the super
            // administrator is answered from the claims alone, before ngo() or ownStaffRecord()
            // would fetch a document.
            for (const RuleCondition& p : all) {
              if (p.holds(c)) return true;
            }
            return false;
          }};
}

RuleCondition both(const RuleCondition& a, const RuleCondition& b) {
  // The parentheses matter here, since a part may be the joined text of either(): "a || b" with
  // "c" must print "(a || b) && (c)", as "a || b && c" would let a pass alone. Both texts go into
  // one arg() call, so a percent sign in the first is not taken for a placeholder.
  return {QStringLiteral("(%1) && (%2)").arg(a.rules, b.rules),
          [a, b](const RuleContext& c) { return a.holds(c) && b.holds(c); }};
}

// An administrator who may review the stored request: the super administrator, the NGO administrator
// of its NGO, or a principal or teacher administrator of its school.
RuleCondition requestReviewer() {
  return {QStringLiteral("reviewsRequest()"), [](const RuleContext& c) {
            // The role is tested before the collection shortcut, so a query over all requests
            // needs an administrator. After the NGO branch the remaining roles are judged by
            // school.
            if (!approved(c) || !RoleHierarchy::canAccessHierarchicalAdmin(c.caller.role)) return false;
            if (c.caller.role == UserRole::superAdmin || c.collectionLevel) return true;
            if (!c.resource) return false;
            if (c.caller.role == UserRole::ngoAdmin) {
              // Both sides must name an NGO here. An administrator without one is refused, unlike
              // in ngo(), and so is a request that holds no "ngoId", because its null value equals
              // no id.
              return c.caller.ngoId && c.resource->value("ngoId") == Value(*c.caller.ngoId);
            }
            return c.caller.storedSchoolId() && c.resource->value("schoolId") == Value(c.caller.schoolId);
          }};
}

// The audit records an administrator's screen shows: a principal's or teacher administrator's school,
// an NGO administrator's NGO (every record for the super administrator).
RuleCondition auditReader() {
  return {QStringLiteral("readsAuditRecord()"), [](const RuleContext& c) {
            if (!approved(c)) return false;
            if (c.caller.role == UserRole::superAdmin) return true;
            // This local flag hides the function schoolAdmin() inside the lambda. It covers the
            // role only; the school is compared at the end, against the record and not against a
            // path, since audit records lie at the top level.
            const bool schoolAdmin = c.caller.role == UserRole::principal || c.caller.role == UserRole::teacherAdmin;
            // Turns away teachers, parents, students and the public role before the collection
            // shortcut, which would otherwise pass them for a query over the whole trail.
            if (!schoolAdmin && c.caller.role != UserRole::ngoAdmin) return false;
            if (c.collectionLevel) return true;
            if (!c.resource) return false;
            if (c.caller.role == UserRole::ngoAdmin) {
              // As with requests, the administrator's account and the record must both name the
              // NGO. A record written without one is left to the super administrator and to the
              // actor named in it, whom ownRecord("actorUid") admits in the same row.
              return c.caller.ngoId && c.resource->value("ngoId") == Value(*c.caller.ngoId);
            }
            return c.caller.storedSchoolId() && c.resource->value("schoolId") == Value(c.caller.schoolId);
          }};
}

// Any approved, signed-in account.
RuleCondition signedInApproved() {
  // Asks for no role, school or NGO. The NGO payment rows use it so that a donor from anywhere can
  // see where to pay, which ngoAdminOf() would not allow.
  return {QStringLiteral("isApproved()"), [](const RuleContext& c) { return approved(c); }};
}

// A payment as its payer submits it: naming the caller as payer, pending and not yet verified.
RuleCondition pendingSubmission() {
  return {QStringLiteral("request.resource.data.payerUid == request.auth.uid && "
                         "request.resource.data.status == 'pending' && request.resource.data.verifiedBy == null"),
          [](const RuleContext& c) {
            // All parts are about the document to be created: the payer is the caller, the status
            // is "pending" and no one is entered as verifier. A payer therefore cannot submit a
            // payment under another name or one that is decided already; moving it on is an
            // update, which the rows give to the payment administrators.
            return approved(c) && c.request && c.request->value("payerUid") == Value(c.caller.uid) &&
                   c.request->value("status") == Value(QStringLiteral("pending")) &&
                   c.request->value("verifiedBy").isNull();
          }};
}

// The count of an NGO event raised by exactly one, nothing else changed, with a registration added below
// the event in the same commit: how a visitor's sign-up counts itself.
bool ngoEventCountRaised(const RuleContext& c, const QString& eventPath) {
  // Only a write has a commit; for a read this answers no. The commit is searched because the
  // change being judged may be the registration, while the count changes in another document of
  // the same commit.
  if (!c.commit) return false;
  for (const cloud::DocumentChange& other : *c.commit) {
    if (other.path != eventPath) continue;
    // The event must exist before and after. A commit that creates or deletes the event is not a
    // raise of its count, whatever number it holds.
    if (!other.before || !other.after) return false;
    Map before = *other.before;
    Map after = *other.after;
    const Value was = before.value(QStringLiteral("registeredCount"));
    const Value now = after.value(QStringLiteral("registeredCount"));
    // The count is taken out of both copies so that the comparison below covers all other fields.
    // A count going from 4 to 5 passes; 4 to 6 fails on the number, and 4 to 5 with a changed
    // title fails on the rest.
    before.remove(QStringLiteral("registeredCount"));
    after.remove(QStringLiteral("registeredCount"));
    // A count not set yet is accepted as the state before the first sign-up. A count of another
    // type, such as a text or a fraction, is refused and not converted.
    const bool whole = was.isNull() || was.type() == Value::Type::Integer;
    return before == after && whole && now.type() == Value::Type::Integer && now.toInt() == was.toInt() + 1;
  }
  return false;
}

bool ngoRegistrationAdded(const RuleContext& c, const QString& eventPath) {
  if (!c.commit) return false;
  // Accepts a new document directly below the event's registrations. For event ngos/n1/events/e1,
  // the path ngos/n1/events/e1/registrations/r1 counts, while anything deeper below r1 still has a
  // slash in the remainder and does not. A changed or deleted registration does not count either,
  // as it existed before.
  const QString below = eventPath + QStringLiteral("/registrations/");
  for (const cloud::DocumentChange& other : *c.commit) {
    if (other.path.startsWith(below) && !other.path.mid(below.size()).contains(u'/') && !other.before &&
        other.after)
      return true;
  }
  return false;
}

QString ngoEventPath(const RuleContext& c) {
  // Both rows that use it, the event's and that of its registrations, have {ngoId} and {eventId}
  // in their pattern, so the same path comes out whichever of the two documents is being judged.
  return QStringLiteral("ngos/%1/events/%2").arg(c.ids.value(QStringLiteral("ngoId")), c.ids.value(QStringLiteral("eventId")));
}

RuleCondition eventCountedWithRegistration() {
  return {QStringLiteral(
              "request.resource.data.diff(resource.data).affectedKeys().hasOnly(['registeredCount']) && "
              "request.resource.data.registeredCount == resource.data.get('registeredCount', 0) + 1"),
          [](const RuleContext& c) {
            // The event's side of a sign-up. Each change is judged with its whole commit in view,
            // so this looks beyond the event for the new registration, while
            // registrationWithCount() looks from the registration to the event. For a visitor the
            // two writes thus have to come together: neither the raise nor the registration passes
            // alone.
            const QString event = ngoEventPath(c);
            return ngoEventCountRaised(c, event) && ngoRegistrationAdded(c, event);
          }};
}

RuleCondition registrationWithCount() {
  return {QStringLiteral(
              "getAfter(/databases/$(database)/documents/ngos/$(ngoId)/events/$(eventId)).data.registeredCount == "
              "get(/databases/$(database)/documents/ngos/$(ngoId)/events/$(eventId)).data.get('registeredCount', 0) + 1"),
          [](const RuleContext& c) { return ngoEventCountRaised(c, ngoEventPath(c)); }};
}

// --- users and schools: the field rules of their own ---

std::optional<QString> profileWriteRefusal(const RuleContext& c) {
  if (!c.signedIn) return QStringLiteral("Sign in to change a profile");
  // Dereferences the change and the commit, which only writeRefusal() sets; in a get or list slot
  // of a row these would be null. The detailed decision belongs to embeddedWriteRefusal(), whose
  // text tells the person why. No text means the write is allowed.
  return embeddedWriteRefusal(c.caller, *c.change, *c.commit);
}

// One function supplies both answers: the test asks whether there is a refusal, and the third
// member returns its text. writeRefusal() calls that third member only after the test has failed,
// so the reasons are worked out twice for a refused write and once for an allowed one.
RuleCondition profileWrite() {
  return {QStringLiteral("profileWriteAllowed(uid)"),
          [](const RuleContext& c) { return !profileWriteRefusal(c).has_value(); }, profileWriteRefusal};
}

// An administrator reads the profiles of the people they reach; the stand-in school of a profile
// without one reaches nobody.
RuleCondition reachedProfile() {
  return {QStringLiteral("reachesProfile()"), [](const RuleContext& c) {
            // The role gate comes before the collection shortcut, so people without an
            // administrator's role cannot query the profiles at all, while an administrator's
            // query passes here and is narrowed only where a single profile is judged.
            if (!approved(c) || !RoleHierarchy::canAccessHierarchicalAdmin(c.caller.role)) return false;
            if (c.collectionLevel) return true;
            if (!c.resource) return false;
            // Reach is computed on a ManagedUser, so the stored fields are first turned into one,
            // with the uid from the path. An applicant who has no school yet is let through as
            // well: no school's administrators would reach them otherwise.
            const ManagedUser user = ManagedUser::fromFirestore(c.ids.value("uid"), *c.resource);
            return AdminAccess::reaches(c.caller, user) || UserManagementService::isUnplacedApplicant(user);
          }};
}

// Checks the role but not whom it reaches. The users row has it for reading one profile by its id
// and the narrower reachedProfile() for listing; exchanging the two would show an administrator
// every profile in a list.
RuleCondition administrator() {
  return {QStringLiteral("isApproved() && isAdministrator()"), [](const RuleContext& c) {
            return approved(c) && RoleHierarchy::canAccessHierarchicalAdmin(c.caller.role);
          }};
}

// Asks for a sign-in but not for approval, so that people still waiting can read their own
// profile. The sign-in test comes first, as the uid of a caller who is not signed in says nothing.
// The pattern must name its variable {uid}.
RuleCondition self() {
  return {QStringLiteral("isSelf(uid)"),
          [](const RuleContext& c) { return c.signedIn && c.caller.uid == c.ids.value("uid"); }};
}

std::optional<QString> schoolWriteRefusal(const RuleContext& c) {
  // Approval is settled here, before embeddedWriteRefusal() looks at the fields. Like
  // profileWriteRefusal() it needs the change and the commit, so it may stand only in the create,
  // update and delete slots.
  if (!approved(c)) return QStringLiteral("Only an approved account may change a school");
  return embeddedWriteRefusal(c.caller, *c.change, *c.commit);
}

// Stands alone in the create and update slots of the schools row, so its own refusal text reaches
// the caller. Deletion of a school does not go through it and is left to the super administrator.
RuleCondition schoolWrite() {
  return {QStringLiteral("schoolWriteAllowed(schoolId)"),
          [](const RuleContext& c) { return !schoolWriteRefusal(c).has_value(); }, schoolWriteRefusal};
}

// --- the table ---

CollectionRule row(QString path, QString why, RuleCondition get, RuleCondition list, RuleCondition create,
                   RuleCondition update, RuleCondition remove) {
  // The five conditions have the same type, so the compiler cannot notice two in the wrong order:
  // get, list, create, update, remove. `why` is printed behind a single // in the rules file and
  // must therefore stay on one line, or its remainder would land there as rules text.
  return CollectionRule{std::move(path), std::move(why), std::move(get),   std::move(list),
                        std::move(create), std::move(update), std::move(remove)};
}

// The records of a school kept under one module's permission keys: staff read with `view` and
// write with `create` / `edit` / `remove`; the super administrator and the school's NGO read too.
CollectionRule schoolRecords(const QString& collection, const QString& id, const QString& why, const QString& view,
                             const QString& create, const QString& edit, const QString& remove,
                             std::optional<RuleCondition> alsoRead = std::nullopt) {
  // Get and list share one condition, and `alsoRead` widens both. For "fee_payments" with
  // "fees.view" that is the super administrator, the school's NGO, staff with the key and, through
  // `alsoRead`, a parent or student linked to the payment's student.
  const RuleCondition read = alsoRead ? either({superAdmin(), ngo(), staff(view), *alsoRead})
                                      : either({superAdmin(), ngo(), staff(view)});
  // The NGO appears in `read` only, so these records are not its to write. An empty key opens an
  // operation to all staff of the school, as the homework and quiz rows do. `collection` may hold
  // further levels: "exams/{examId}/marks" with "studentId" gives
  // schools/{schoolId}/exams/{examId}/marks/{studentId}.
  return row(QStringLiteral("schools/{schoolId}/%1/{%2}").arg(collection, id), why, read, read,
             either({superAdmin(), staff(create)}), either({superAdmin(), staff(edit)}),
             either({superAdmin(), staff(remove)}));
}

// What an NGO publishes on its public pages: anyone reads it; its administrators keep it.
CollectionRule ngoPublished(const QString& collection, const QString& id, const QString& why) {
  // Keepers may create and change but not delete; the last slot holds the super administrator
  // alone. The sentence added to `why` states who reads and keeps, so callers pass only what the
  // documents are.
  const RuleCondition keepers = either({superAdmin(), ngoAdminOf()});
  return row(QStringLiteral("ngos/{ngoId}/%1/{%2}").arg(collection, id),
             why + QStringLiteral(" Anyone reads them; the NGO's administrators keep them."), anyone(), anyone(),
             keepers, keepers, superAdmin());
}

// What the public sends an NGO, with people's contacts: anyone adds; only its administrators read and
// settle it.
CollectionRule ngoSubmitted(const QString& collection, const QString& id, const QString& why) {
  // Reading is the closed side here and creating the open one, the reverse of ngoPublished(): the
  // documents carry contacts of people who sent them. A sender without an administrator's role
  // cannot read their own entry back, nor change it.
  const RuleCondition keepers = either({superAdmin(), ngoAdminOf()});
  return row(QStringLiteral("ngos/{ngoId}/%1/{%2}").arg(collection, id),
             why + QStringLiteral(" Anyone adds; the NGO's administrators read and settle them."), keepers, keepers,
             anyone(), keepers, superAdmin());
}

// A school's import batches: written by whoever imports, completed by the same import, marked by whoever
// rolls back; never deleted, as a rollback needs its record.
CollectionRule importHistory(const QString& collection, const QString& why, const QString& view,
                             const QString& create, const QString& rollBack) {
  // An update is open to either key because two different people may make it: the importer
  // completing the batch, and whoever rolls it back. For parent imports these are "student.create"
  // and "student.delete". Deletion is closed to everyone, the super administrator included.
  const RuleCondition read = either({superAdmin(), ngo(), staff(view)});
  return row(QStringLiteral("schools/{schoolId}/%1/{batchId}").arg(collection), why, read, read,
             either({superAdmin(), staff(create)}), either({superAdmin(), staff(create), staff(rollBack)}),
             nobody());
}

// Builds one row per document pattern. A collection that gets no row is closed to every caller, so
// a new one needs an entry here before the application can use it. Conditions used in several rows
// are copied into each, so narrowing one of the shared ones below changes every row that names it.
std::vector<CollectionRule> buildDocuments() {
  // Three sets that differ in one role each time: `admins` includes teacher administrators but not
  // the NGO, which rows add where they want it; `schoolPayments` has the NGO and the principal but
  // no teacher administrator; `ngoPayments` goes by the NGO in the path, so it fits only rows
  // below ngos/{ngoId}.
  const RuleCondition admins = either({superAdmin(), schoolAdmin()});
  const RuleCondition schoolPayments = either({superAdmin(), ngo(), principal()});
  const RuleCondition ngoPayments = either({superAdmin(), ngoAdminOf()});
  return {
      row("users/{uid}",
          "A person's profile: its owner; an administrator reads one profile by its id (their screens name why a "
          "change is refused), and lists only those they reach.",
          either({self(), superAdmin(), administrator()}), either({superAdmin(), reachedProfile()}), profileWrite(),
          profileWrite(), profileWrite()),
      row("schools/{schoolId}",
          "A school's record, with its principal's contact: its members, NGO and the super administrator read it.",
          either({superAdmin(), member(), ngo()}), either({superAdmin(), member(), ngo()}), schoolWrite(),
          schoolWrite(), superAdmin()),
      row("public_schools/{schoolId}",
          "What anyone may know of a school (the finder lists the active ones); the server writes it from the "
          "school's record.",
          either({storedFieldIs("active", true, "true"), superAdmin(), member(), ngo()}),
          either({storedFieldIs("active", true, "true"), superAdmin(), member(), ngo()}), nobody(), nobody(),
          nobody()),
      row("admin_requests/{requestId}",
          "Requests for an account: made by administrators, reviewed by those above them in reach of the school.",
          either({requestReviewer(), ownRecord("requestedByUid")}), either({requestReviewer(), ownRecord("requestedByUid")}),
          either({superAdmin(),
                  both(writtenBySelf("requestedByUid"),
                       {QStringLiteral("isAdministrator()"),
                        [](const RuleContext& c) { return RoleHierarchy::canAccessHierarchicalAdmin(c.caller.role); }})}),
          requestReviewer(), nobody()),
      row("audit_logs/{logId}", "The audit trail: appended in the actor's own name, never changed or deleted.",
          either({auditReader(), ownRecord("actorUid")}), either({auditReader(), ownRecord("actorUid")}),
          either({superAdmin(), writtenBySelf("actorUid")}), nobody(), nobody()),
      row("role_transfers/{transferId}", "Records of a school handed to a new principal.", superAdmin(), superAdmin(),
          {QStringLiteral("isSuperAdmin() || isApproved() && role() == 'ngoAdmin' || "
                          "isPrincipalOf(request.resource.data.schoolId)"),
           [](const RuleContext& c) {
             // Judged on the record being created, since nothing is stored yet. Super and NGO
             // administrators may record a transfer for any school; a principal only one whose
             // "schoolId" is their own stored school. Every other role falls through to a refusal.
             if (!approved(c)) return false;
             if (c.caller.role == UserRole::superAdmin || c.caller.role == UserRole::ngoAdmin) return true;
             return c.caller.role == UserRole::principal && c.request &&
                    c.request->value("schoolId") == Value(c.caller.schoolId) && c.caller.storedSchoolId();
           }},
          nobody(), nobody()),
      row("meta/{docId}", "The counter of school codes, moved on by the super administrator's onboarding.",
          superAdmin(), superAdmin(), superAdmin(), superAdmin(), nobody()),
      row("website_config/{docId}", "The offer banner every start shows, signed out too.", anyone(), anyone(),
          superAdmin(), superAdmin(), superAdmin()),
      row("app_config/{docId}", "The latest version every start checks, signed out too.", anyone(), anyone(),
          superAdmin(), superAdmin(), superAdmin()),
      row("udise_directory/{udiseId}", "The public directory of government school codes.", anyone(), anyone(),
          superAdmin(), superAdmin(), superAdmin()),
      schoolRecords("students", "studentId", "A school's students; a parent or student reads their own.",
                    "student.view", "student.create", "student.edit", "student.delete",
                    either({linked("studentId"), ownRecord("linkedUserUid")})),
      schoolRecords("student_code_counters", "counterId", "The running numbers of student codes.", "student.create",
                    "student.create", "student.create", "student.delete"),
      schoolRecords("parents", "parentId", "A school's parents; a parent reads their own record.", "student.view",
                    "student.create", "student.edit", "student.delete", ownRecord("linkedUserUid")),
      schoolRecords("staff", "staffId", "A school's staff; a staff member reads their own record.", "teacher.view",
                    "teacher.create", "teacher.edit", "teacher.edit", ownRecord("linkedUserUid")),
      schoolRecords("staff_attendance", "recordId", "Staff attendance.", "teacher.view", "teacher.edit",
                    "teacher.edit", "teacher.edit"),
      schoolRecords("staff_leaves", "leaveId", "Staff leaves.", "teacher.view", "teacher.edit", "teacher.edit",
                    "teacher.edit", ownStaffRecord()),
      importHistory("student_imports", "The history of student imports; rollbacks mark them.", "student.view",
                    "student.create", "student.delete"),
      importHistory("staff_imports", "The history of teacher and staff imports; rollbacks mark them.",
                    "teacher.view", "teacher.create", "teacher.edit"),
      importHistory("parent_imports", "The history of parent imports; rollbacks mark them.", "student.view",
                    "student.create", "student.delete"),
      row("schools/{schoolId}/salary_structures/{structureId}", "Payroll: the principal only.",
          either({superAdmin(), principal()}), either({superAdmin(), principal()}),
          either({superAdmin(), principal()}), either({superAdmin(), principal()}),
          either({superAdmin(), principal()})),
      row("schools/{schoolId}/salary_slips/{slipId}", "Salary slips: the principal, and a staff member their own.",
          either({superAdmin(), principal(), ownStaffRecord()}),
          either({superAdmin(), principal(), ownStaffRecord()}), either({superAdmin(), principal()}),
          either({superAdmin(), principal()}), either({superAdmin(), principal()})),
      row("schools/{schoolId}/account_entries/{entryId}",
          "The cash book: the principal, and the super and NGO administrators who open the school's accounts.",
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()})),
      schoolRecords("exams", "examId", "Exams; the school's parents and students see the timetable of them.",
                    "exam.view", "exam.create", "exam.edit", "exam.create", member()),
      schoolRecords("exams/{examId}/marks", "studentId", "Marks of one exam; a parent or student reads their own.",
                    "exam.view", "exam.edit", "exam.edit", "exam.edit", linked("studentId")),
      row("schools/{schoolId}/face_profiles/{studentId}",
          "Face embeddings: the school's attendance staff, and the NGO administrator who takes attendance there.",
          either({superAdmin(), ngo(), staff("attendance.create")}), either({superAdmin(), ngo(), staff("attendance.create")}),
          either({superAdmin(), ngo(), staff("attendance.create")}), either({superAdmin(), ngo(), staff("attendance.create")}),
          either({superAdmin(), ngo(), staff("attendance.create")})),
      schoolRecords("attendance", "day", "Daily attendance registers.", "attendance.view", "attendance.create",
                    "attendance.create", "attendance.edit"),
      schoolRecords("hostels", "hostelId", "Hostels.", "hostel.view", "hostel.view", "hostel.view", "hostel.view"),
      schoolRecords("hostel_attendance", "recordId", "Hostel attendance.", "hostel.view", "hostel.view",
                    "hostel.view", "hostel.view"),
      schoolRecords("hostels/{hostelId}/rooms", "roomId", "A hostel's rooms.", "hostel.view", "hostel.view",
                    "hostel.view", "hostel.view"),
      schoolRecords("hostel_students", "residentId", "Hostel residents with their beds and guardians.",
                    "hostel.view", "hostel.view", "hostel.view", "hostel.view"),
      schoolRecords("hostel_visitors", "visitorId", "Hostel visitors' entries and exits.", "hostel.view",
                    "hostel.view", "hostel.view", "hostel.view"),
      schoolRecords("hostel_fees", "studentId", "Hostel fee accounts.", "hostel.view", "hostel.view",
                    "hostel.view", "hostel.view"),
      schoolRecords("hostel_mess_menu", "day", "The hostel's mess menu.", "hostel.view", "hostel.view",
                    "hostel.view", "hostel.view"),
      schoolRecords("inventory_assets", "assetId", "The school's assets; writing one off is an edit.",
                    "inventory.view", "inventory.create", "inventory.edit", "inventory.delete"),
      schoolRecords("inventory_transfers", "transferId", "Moves of assets to other places and people.",
                    "inventory.view", "inventory.edit", "inventory.edit", "inventory.delete"),
      schoolRecords("inventory_maintenance", "jobId", "Maintenance jobs done on assets.", "inventory.view",
                    "inventory.edit", "inventory.edit", "inventory.delete"),
      schoolRecords("library_transactions", "recordId", "Library issues and returns.", "library.view",
                    "library.create", "library.edit", "library.delete"),
      schoolRecords("marks", "recordId", "Marks a device keeps for the school.", "exam.view", "exam.edit",
                    "exam.edit", "exam.edit"),
      schoolRecords("homework", "recordId", "Homework; the school's parents and students read it.", "", "", "", "",
                    member()),
      schoolRecords("timetable", "recordId", "The timetable; the school's members read it.", "", "", "", "",
                    member()),
      schoolRecords("fees_local", "recordId", "Fee records kept on a device.", "fees.view", "fees.create",
                    "fees.edit", "fees.edit"),
      schoolRecords("fee_structures", "structureId",
                    "The fees a school charges; a parent or student reads their own and their class's.", "fees.view",
                    "fees.create", "fees.edit", "fees.edit",
                    either({linkedRecord("studentId"), unnamedStudentRecord("studentId")})),
      schoolRecords("fee_payments", "paymentId",
                    "The fees a school collected, each with its receipt number; a parent or student reads their own.",
                    "fees.view", "fees.create", "fees.edit", "fees.edit", linkedRecord("studentId")),
      row("schools/{schoolId}/gallery/{photoId}",
          "The school's photo gallery: its members look; photos are added, captioned and deleted only by the "
          "server's gallery functions.",
          either({superAdmin(), ngo(), member()}), either({superAdmin(), ngo(), member()}), nobody(), nobody(),
          nobody()),
      row("schools/{schoolId}/payment_transactions/{transactionId}",
          "Payments made to the school's accounts: a payer submits their own, pending, and reads their own; the "
          "school's principal, its NGO and the super administrator decide them; the fee desk reads their receipt "
          "numbers so that no two receipts share one.",
          either({schoolPayments, staff("fees.view"), ownRecord("payerUid")}),
          either({schoolPayments, staff("fees.view"), ownRecord("payerUid")}),
          either({schoolPayments, both(member(), pendingSubmission())}), schoolPayments, superAdmin()),
      row("schools/{schoolId}/payment_accounts/{accountId}",
          "The school's bank and UPI accounts: its members read them to pay; its principal, its NGO and the super "
          "administrator keep them.",
          either({schoolPayments, member()}), either({schoolPayments, member()}), schoolPayments, schoolPayments,
          schoolPayments),
      row("schools/{schoolId}/payment_qr_codes/{qrId}",
          "The school's payment QR codes: its members read them to pay; its principal, its NGO and the super "
          "administrator keep them.",
          either({schoolPayments, member()}), either({schoolPayments, member()}), schoolPayments, schoolPayments,
          schoolPayments),
      row("schools/{schoolId}/gateway_configs/{provider}",
          "The school's online gateway settings (never a key secret, which the server keeps): its principal, its "
          "NGO and the super administrator.",
          schoolPayments, schoolPayments, schoolPayments, schoolPayments, schoolPayments),
      row("ngos/{ngoId}/payment_transactions/{transactionId}",
          "Payments made to an NGO's accounts: a payer submits their own, pending, and reads their own; its "
          "administrators decide them.",
          either({ngoPayments, ownRecord("payerUid")}), either({ngoPayments, ownRecord("payerUid")}),
          either({ngoPayments, pendingSubmission()}), ngoPayments, superAdmin()),
      row("ngos/{ngoId}/payment_accounts/{accountId}",
          "An NGO's bank and UPI accounts: signed-in donors read them to pay; its administrators keep them.",
          either({ngoPayments, signedInApproved()}), either({ngoPayments, signedInApproved()}), ngoPayments,
          ngoPayments, ngoPayments),
      row("ngos/{ngoId}/payment_qr_codes/{qrId}",
          "An NGO's payment QR codes: signed-in donors read them to pay; its administrators keep them.",
          either({ngoPayments, signedInApproved()}), either({ngoPayments, signedInApproved()}), ngoPayments,
          ngoPayments, ngoPayments),
      row("ngos/{ngoId}/gateway_configs/{provider}",
          "An NGO's online gateway settings (never a key secret, which the server keeps): its administrators.",
          ngoPayments, ngoPayments, ngoPayments, ngoPayments, ngoPayments),
      schoolRecords("quiz", "recordId", "Quizzes of the school.", "", "", "", "", member()),
      schoolRecords("quiz_results", "recordId", "Quiz results the school's devices keep.", "", "", "", ""),
      row("schools/{schoolId}/canteen_menu/{itemId}",
          "The canteen's dishes: the school's members read them, its principal and administrators keep them.",
          either({superAdmin(), ngo(), member()}), either({superAdmin(), ngo(), member()}),
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()})),
      row("schools/{schoolId}/canteen_wallets/{studentId}",
          "Prepaid canteen balances: topped up and debited by the principal and administrators; a parent or "
          "student reads their own.",
          either({superAdmin(), ngo(), principal(), linked("studentId")}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), principal()})),
      row("schools/{schoolId}/canteen_transactions/{transactionId}",
          "Canteen purchases, recorded with their debit and never changed; a parent or student reads their own.",
          either({superAdmin(), ngo(), principal(), linkedRecord("studentId")}),
          either({superAdmin(), ngo(), principal(), linkedRecord("studentId")}),
          either({superAdmin(), ngo(), principal()}), nobody(), nobody()),
      row("schools/{schoolId}/campus_alerts/{alertId}",
          "The campus alert board: the school's staff read it, its principal and administrators raise and resolve "
          "alerts.",
          either({superAdmin(), ngo(), staff()}), either({superAdmin(), ngo(), staff()}),
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), principal()})),
      row("schools/{schoolId}/document_vault/{documentId}",
          "The enciphered document vault: the principal and administrators only.",
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), principal()})),
      row("schools/{schoolId}/lost_found/{reportId}",
          "Lost and found: anyone of the school reports and reads; the principal and administrators settle reports.",
          either({superAdmin(), ngo(), member()}), either({superAdmin(), ngo(), member()}),
          either({superAdmin(), ngo(), member()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()})),
      row("school_backups/{backupId}",
          "The server's backup runs: the super administrator, the principal of the school a run names and the "
          "administrator of that school's NGO.",
          either({superAdmin(), principalOfStoredSchool(), ngoOfStoredSchool()}),
          either({superAdmin(), principalOfStoredSchool(), ngoOfStoredSchool()}),
          nobody(), nobody(), nobody()),
      row("ngos/{ngoId}/csr_projects/{projectId}", "Company CSR allocations to the NGO's programme: its administrators.",
          either({superAdmin(), ngoOfPath()}), either({superAdmin(), ngoOfPath()}), either({superAdmin(), ngoOfPath()}),
          either({superAdmin(), ngoOfPath()}), superAdmin()),
      row("schools/{schoolId}/temporary_access/{grantId}",
          "Lent permissions: the school's administrators grant and revoke them; nobody deletes the record.",
          either({admins, ngo(), ownRecord("targetUid")}), either({admins, ngo(), ownRecord("targetUid")}),
          either({superAdmin(), both(schoolAdmin(), writtenBySelf("grantedByUid"))}), either({admins, ngo()}),
          nobody()),
      row("ngos/{ngoId}/donations/{donationId}",
          "An NGO's donations, with the donors' contacts: its administrators keep them; no NGO administrator "
          "deletes one.",
          either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}),
          either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}), superAdmin()),
      row("{path=**}/donations/{donationId}",
          "The lookup of a donation by its receipt number across NGOs (also the clash check of a new "
          "receipt number): the NGO administrators and the super administrator.",
          nobody(), either({superAdmin(), anyNgoAdmin()}), nobody(), nobody(), nobody()),
      row("payment_webhook_events/{eventId}",
          "The payment gateway's webhook events as the server received them: the NGO administrators and the "
          "super administrator read them; only the server writes them.",
          either({superAdmin(), anyNgoAdmin()}), either({superAdmin(), anyNgoAdmin()}), nobody(), nobody(), nobody()),
      row("payment_reconciliation_logs/{logId}",
          "The server's reconciliation of each payment against the gateway: the super administrator and the "
          "administrator of the NGO an entry names read it; only the server writes it.",
          either({superAdmin(), ngoOfStoredNgo()}), either({superAdmin(), ngoOfStoredNgo()}), nobody(), nobody(),
          nobody()),
      row("ngos/{ngoId}/campaigns/{campaignId}",
          "An NGO's fundraising campaigns (title, goal, what was raised, no donor): anyone reads them, since the "
          "public donation page offers them; its administrators keep them.",
          anyone(), anyone(), either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}),
          either({superAdmin(), ngoAdminOf()})),
      row("ngos/{ngoId}/csr_donations/{csrId}",
          "Companies' donations to an NGO: its administrators keep them; no NGO administrator deletes one.",
          either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}),
          either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}), superAdmin()),
      ngoPublished("public_donations", "donationId",
                   "What the public pages show of each donation, without the donor's contacts, receipt or payment "
                   "(the store and the server write it with the donation)."),
      row("ngos/{ngoId}/utilization/{recordId}",
          "How an NGO spent its donations, per project, as its transparency page shows it: anyone reads it; its "
          "administrators keep it.",
          anyone(), anyone(), either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}),
          superAdmin()),
      // The NGO's programme pages: the public reads what the NGO publishes and sends its sign-ups,
      // sponsorships and feedback; the NGO's administrators keep everything.
      row("ngos/{ngoId}/social_posts/{postId}",
          "Social media drafts waiting for approval: the NGO's administrators submit and decide them.",
          either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}),
          either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}), superAdmin()),
      ngoPublished("impact_stories", "storyId", "The NGO's impact stories."),
      ngoPublished("gallery", "itemId", "The NGO's project photos, videos and updates."),
      ngoPublished("public_documents", "documentId", "The NGO's public compliance documents."),
      row("ngos/{ngoId}/events/{eventId}",
          "The NGO's events with their registration counts. Anyone reads them and raises a count by one "
          "together with the registration it counts; the NGO's administrators keep them.",
          anyone(), anyone(), either({superAdmin(), ngoAdminOf()}),
          either({superAdmin(), ngoAdminOf(), eventCountedWithRegistration()}), superAdmin()),
      ngoPublished("map_locations", "locationId", "The schools and project sites on the NGO's map."),
      ngoPublished("adoption_projects", "projectId", "Classrooms, libraries and boards a donor can adopt."),
      row("ngos/{ngoId}/events/{eventId}/registrations/{registrationId}",
          "Sign-ups for an NGO event, with the person's contacts. Anyone adds one together with the raise of "
          "the event's count; the NGO's administrators read and settle them.",
          either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}),
          either({superAdmin(), ngoAdminOf(), registrationWithCount()}), either({superAdmin(), ngoAdminOf()}),
          superAdmin()),
      ngoSubmitted("feedback", "feedbackId", "Suggestions, feedback and complaints of the public."),
      ngoSubmitted("scholarships", "scholarshipId", "Scholarship sponsorships, with the sponsor's contacts."),
      ngoSubmitted("volunteers", "volunteerId", "Volunteer sign-ups, with their contacts."),
      row("backup_logs/{logId}",
          "The server's NGO backup runs: the super administrator and the administrator of the NGO a run names.",
          either({superAdmin(), ngoOfStoredNgo()}), either({superAdmin(), ngoOfStoredNgo()}), nobody(), nobody(),
          nobody()),
      row("schools/{schoolId}/school_config/{docId}",
          "A school's own settings (the WhatsApp group link): its members read them; its administrators, its NGO "
          "and the super administrator keep them.",
          either({superAdmin(), ngo(), member()}), either({superAdmin(), ngo(), member()}),
          either({admins, ngo()}), either({admins, ngo()}), either({admins, ngo()})),
      row("schools/{schoolId}/document_templates/{templateId}",
          "A school's document templates: its staff read them to make documents, its administrators design them.",
          either({superAdmin(), ngo(), staff()}), either({superAdmin(), ngo(), staff()}),
          either({admins, ngo()}), either({admins, ngo()}), either({admins, ngo()})),
      row("schools/{schoolId}/branding/{docId}",
          "A school's branding images for its documents: its members read them, its administrators keep them.",
          either({superAdmin(), ngo(), member()}), either({superAdmin(), ngo(), member()}),
          either({admins, ngo()}), either({admins, ngo()}), either({admins, ngo()})),
      row("ngos/{ngoId}/branding/{docId}",
          "An NGO's branding images and president's message: its administrators keep them; the images are "
          "stored by the server's branding function.",
          either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}),
          either({superAdmin(), ngoAdminOf()}), either({superAdmin(), ngoAdminOf()}), superAdmin()),
      row("ngos/{ngoId}", "An NGO's record (its name on donation documents): its administrators.",
          either({superAdmin(), ngoAdminOf()}), superAdmin(), superAdmin(), either({superAdmin(), ngoAdminOf()}),
          superAdmin()),
      row("schools/{schoolId}/custom_roles/{roleId}", "A school's own roles: its principal makes them.",
          either({superAdmin(), staff()}), either({superAdmin(), staff()}), either({superAdmin(), principal()}),
          either({superAdmin(), principal()}), either({superAdmin(), principal()})),
      // The smart-campus screens: energy, IoT and security are the principal's (and the administrators'
      // who chose the school); device health is read by the school's teachers as well.
      row("schools/{schoolId}/energy_devices/{deviceId}", "Energy use of the school's devices.",
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()})),
      row("schools/{schoolId}/smart_device_health/{deviceId}",
          "The last reported health of smart devices; the devices' side writes it, a screen only its sample rows.",
          either({superAdmin(), ngo(), staff()}), either({superAdmin(), ngo(), staff()}),
          either({superAdmin(), ngo(), staff()}), superAdmin(), superAdmin()),
      row("schools/{schoolId}/iot_devices/{deviceId}", "The school's connected devices and their addresses.",
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()})),
      row("schools/{schoolId}/ai_security_events/{eventId}",
          "Camera threat events: logged and resolved on the principal's screen, never deleted there.",
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}),
          either({superAdmin(), ngo(), principal()}), either({superAdmin(), ngo(), principal()}), superAdmin()),
  };
}

// Files have only two operations, read and write, so create, change and delete share a condition.
// storageRefusal() fills in the path ids but no stored or written document, so conditions that
// inspect one, such as ownRecord() or linkedRecord(), have nothing to work on in these rows.
std::vector<StorageRule> buildStorage() {
  // Adds the super administrator and the school's NGO to whatever the row names. The NGO test
  // needs {schoolId} in the pattern, which is why the rows below ngos/{ngoId} spell out their
  // readers themselves.
  const auto read = [](const RuleCondition& more) { return either({superAdmin(), ngo(), more}); };
  return {
      StorageRule{"schools/{schoolId}/student_photos/{file}", "Students' photos.",
                  read(either({staff("student.view"), member()})),
                  either({superAdmin(), staff("student.create"), staff("student.edit")})},
      StorageRule{"schools/{schoolId}/staff_photos/{file}", "Staff photos.", read(staff()),
                  either({superAdmin(), staff("teacher.create"), staff("teacher.edit")})},
      StorageRule{"schools/{schoolId}/branding/{file}", "The school's logo, banner and document images.", anyone(),
                  either({superAdmin(), principal()})},
      StorageRule{"schools/{schoolId}/branding_assets/{file}",
                  "The branding page's images of a school: printed on its documents; the branding function "
                  "stores them for its administrators.",
                  anyone(), either({superAdmin(), schoolAdmin()})},
      StorageRule{"ngos/{ngoId}/branding_assets/{file}",
                  "The branding page's images of an NGO: printed on its documents; the branding function stores "
                  "them for its administrators.",
                  anyone(), either({superAdmin(), ngoAdminOf()})},
      StorageRule{"schools/{schoolId}/templates/{templateId}/{file}", "The backgrounds of document templates.",
                  read(staff()), either({superAdmin(), ngo(), schoolAdmin()})},
      StorageRule{"schools/{schoolId}/gallery/{file}",
                  "The gallery's pictures: its members see them; the gallery functions store them for its managers.",
                  read(either({superAdmin(), ngo(), member()})), either({superAdmin(), ngo(), staff()})},
      StorageRule{"schools/{schoolId}/payment_qr/{file}", "The school's payment QR images: its members see them.",
                  read(member()), either({superAdmin(), ngo(), principal()})},
      StorageRule{"ngos/{ngoId}/payment_qr/{file}", "An NGO's payment QR images: signed-in donors see them.",
                  either({superAdmin(), ngoAdminOf(), signedInApproved()}), either({superAdmin(), ngoAdminOf()})},
      StorageRule{"schools/{schoolId}/exams/{examId}/{folder}/{file}", "Question papers and answer sheets.",
                  read(staff("exam.view")), either({superAdmin(), staff("exam.create"), staff("exam.edit")})},
  };
}

QStringList segmentsOf(const QString& path) {
  // Drops empty parts, so leading, trailing and doubled slashes make no difference:
  // "/schools//s1/" gives "schools" and "s1". Patterns and paths are both split here, which keeps
  // their segment counts comparable.
  return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool isVariable(const QString& segment) {
  // Also true for "{path=**}", which the rules language lets span several levels. In match() it
  // stands for exactly one segment, like every other variable.
  return segment.startsWith(QLatin1Char('{')) && segment.endsWith(QLatin1Char('}'));
}

// The ids of `path` when it matches `pattern` segment by segment.
std::optional<QMap<QString, QString>> match(const QString& pattern, const QStringList& path) {
  const QStringList parts = segmentsOf(pattern);
  // The counts must be equal, so a row covers its own level and nothing below. The row
  // schools/{schoolId} has no say over schools/s1/exams/e1, which needs its own.
  if (parts.size() != path.size()) return std::nullopt;
  QMap<QString, QString> ids;
  for (qsizetype i = 0; i < parts.size(); ++i) {
    if (isVariable(parts[i])) {
      // Strips the braces for the key: the pattern schools/{schoolId}/staff/{staffId} and the path
      // schools/s1/staff/t9 give schoolId "s1" and staffId "t9". Conditions look ids up under
      // these names, so renaming a variable in a pattern means renaming it in the conditions of
      // that row too. The values are not checked in any way.
      ids.insert(parts[i].mid(1, parts[i].size() - 2), path[i]);
    } else if (parts[i] != path[i]) {
      return std::nullopt;
    }
  }
  return ids;
}

// Returns the first row that matches, so of two patterns fitting the same path the earlier one
// would decide. `ids` is written only on a match. The pointer leads into the table kept by
// CloudRuleTable::documents(), which lives as long as the program, and must not be deleted.
const CollectionRule* documentRuleFor(const QStringList& path, QMap<QString, QString>& ids) {
  for (const CollectionRule& r : CloudRuleTable::documents()) {
    if (auto found = match(r.path, path)) {
      ids = *found;
      return &r;
    }
  }
  return nullptr;
}

// One wording for an unknown path and a failed condition, so the message does not tell the two
// apart: a refused get of users/u1 reads "Missing or insufficient permissions to read users/u1".
QString deniedText(const QString& what, const QString& path) {
  return QStringLiteral("Missing or insufficient permissions to %1 %2").arg(what, path);
}

QStringList stringsOf(const Value& v) {
  QStringList out;
  // An absent claim or one that is no array gives an empty list, and thus no permissions and no
  // linked students. Entries that are not text are passed over: an array holding "fees.view" and 3
  // gives only "fees.view".
  if (!v.isArray()) return out;
  for (const Value& item : v.toArray()) {
    if (item.isString()) out << item.toString();
  }
  return out;
}

}  // namespace

const std::vector<CollectionRule>& CloudRuleTable::documents() {
  // Built at the first call and kept until the program ends, so pointers and references to rows
  // stay valid. As a local static it does not depend on the order in which globals of different
  // files are set up, and the language guarantees a single construction even if threads arrive
  // together.
  static const std::vector<CollectionRule> table = buildDocuments();
  return table;
}

const std::vector<StorageRule>& CloudRuleTable::storage() {
  // Kept in the same way as the document table; storageRefusal() and the rules file both go
  // through this one copy.
  static const std::vector<StorageRule> table = buildStorage();
  return table;
}

QStringList CloudRuleTable::collectionNames() {
  QStringList names;
  for (const CollectionRule& r : documents()) {
    const QStringList parts = segmentsOf(r.path);
    // Collection names stand at the even positions of a document path, ids at the odd ones. The
    // pattern schools/{schoolId}/exams/{examId}/marks/{studentId} gives "schools", "exams" and
    // "marks". The row starting with {path=**} breaks this alternation and adds nothing, but its
    // "donations" already comes from the row below ngos/{ngoId}.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
      if (!isVariable(parts[i]) && !names.contains(parts[i])) names << parts[i];
    }
  }
  return names;
}

QStringList CloudRuleTable::storageFolderNames() {
  QStringList names;
  for (const StorageRule& r : storage()) {
    // Takes every fixed segment, without the steps of two used for documents, because folders in a
    // file path need not alternate with ids: schools/{schoolId}/exams/{examId}/{folder}/{file} has
    // three variables in a row. Each name appears once, in the order of its first use.
    for (const QString& part : segmentsOf(r.path)) {
      if (!isVariable(part) && !names.contains(part)) names << part;
    }
  }
  return names;
}

// Fills in what depends on the caller alone. The path ids, the documents, the change with its
// commit and the lookup are added later, by the refusal methods and by registerCloudRules(), so a
// context straight from here is not ready for conditions that use them.
RuleContext CloudRuleTable::contextFor(const cloud::WriteCaller& caller, const QStringList& masterEmails) {
  RuleContext ctx;
  ctx.signedIn = caller.signedIn();
  if (!ctx.signedIn) {
    // Nobody: no role a rule would grant anything to.
    ctx.caller.role = UserRole::publicUser;
    // Pending status makes approved() fail a second time, next to signedIn being false. The school
    // is emptied and marked as defaulted, so it cannot pass for a real one, and the permissions
    // and linked students stay empty lists.
    ctx.caller.status = UserAccountStatus::pending;
    ctx.caller.schoolIdDefaulted = true;
    ctx.caller.schoolId.clear();
    return ctx;
  }
  // The master addresses are handed over because the caller's identity is worked out from the
  // claims together with them. Permissions and linked students are read from the same claims, not
  // from the stored profile, so a change to the profile has no effect here until the claims carry
  // it.
  ctx.caller = callerFromClaims(caller.uid, caller.email, caller.claims, masterEmails);
  ctx.permissions = stringsOf(caller.claims.value("permissions"));
  ctx.linkedStudentIds = stringsOf(caller.claims.value("linkedStudentIds"));
  return ctx;
}

// Answers none when the read is allowed, else the text of the refusal. The context comes by value
// because the ids, the document and the collection flag are written into it for this one question.
std::optional<QString> CloudRuleTable::readRefusal(RuleContext ctx, cloud::ReadKind kind, const QString& path,
                                                   const std::optional<Map>& document) {
  QStringList parts = segmentsOf(path);
  const bool group = path.startsWith(cloud::groupRulePath({}));
  // An odd number of segments means a collection: schools/s1/students has three,
  // schools/s1/students/a7 has four. A list request on the latter is not collection level and is
  // judged against the given document with all its fields. Group paths are named separately, since
  // the donation group's row has three segments and its collection therefore two, which the parity
  // test alone would take for a document.
  ctx.collectionLevel = kind == cloud::ReadKind::list && (parts.size() % 2 == 1 || group);
  // A collection is ruled by the row of its documents, the id left open.
  if (ctx.collectionLevel) parts << QStringLiteral("*");
  // With the "*" added above, schools/s1/students matches schools/{schoolId}/students/{studentId}
  // with studentId "*". A get on a path with an odd number of segments receives no "*" and finds
  // no row among the ordinary document patterns.
  const CollectionRule* rule = documentRuleFor(parts, ctx.ids);
  const QString what = kind == cloud::ReadKind::get ? QStringLiteral("read") : QStringLiteral("list");
  if (!rule) return deniedText(what, path);
  // None when the document does not exist or a collection is asked for. Conditions by role then
  // still answer, whereas those needing a stored field refuse, unless the collection flag lets
  // them pass.
  ctx.resource = document;
  // A row may answer the two kinds differently: a parent or student linked to a canteen wallet may
  // get it, but the list slot of that row does not name them.
  const RuleCondition& condition = kind == cloud::ReadKind::get ? rule->get : rule->list;
  if (!condition.holds(ctx)) return deniedText(what, path);
  return std::nullopt;
}

// Judges one change of a commit. The whole commit is passed along because some rules depend on
// what else it writes, such as an event's count raised together with a registration. Answering for
// one change says nothing about the others, each of which needs its own call.
std::optional<QString> CloudRuleTable::writeRefusal(RuleContext ctx, const cloud::DocumentChange& change,
                                                    const std::vector<cloud::DocumentChange>& commit) {
  const CollectionRule* rule = documentRuleFor(segmentsOf(change.path), ctx.ids);
  if (!rule) return deniedText(QStringLiteral("write"), change.path);
  ctx.resource = change.before;
  ctx.request = change.after;
  // These point at the caller's objects and are valid for this call only, so a condition may read
  // them but must not keep them. Conditions such as profileWrite() dereference both without a test
  // and rely on their being set here.
  ctx.change = &change;
  ctx.commit = &commit;
  // Which copy exists decides the operation: no document before means create, both copies mean
  // update, and only a before means delete. Writing over an existing document is therefore an
  // update, even if the application meant to create it.
  const RuleCondition& condition = !change.before ? rule->create : change.after ? rule->update : rule->remove;
  const QString what = !change.before ? QStringLiteral("create") : change.after ? QStringLiteral("update")
                                                                               : QStringLiteral("delete");
  if (condition.holds(ctx)) return std::nullopt;
  // Only conditions with a `why` of their own can explain themselves, such as those for profiles
  // and schools. The result is used if it holds a text; otherwise the general message below goes
  // out, so a refusal always has a message.
  if (condition.why) {
    if (std::optional<QString> text = condition.why(ctx)) return text;
  }
  return deniedText(what, change.path);
}

std::optional<QString> CloudRuleTable::storageRefusal(RuleContext ctx, cloud::StorageAccess access,
                                                      const QString& path) {
  const QStringList parts = segmentsOf(path);
  const QString what = access == cloud::StorageAccess::read ? QStringLiteral("read") : QStringLiteral("write");
  // The first row that matches decides, whether it allows or refuses; later rows are not tried
  // after a refusal. A path that fits no pattern, for instance one with a folder level more than
  // its row, leaves the loop and is refused.
  for (const StorageRule& r : storage()) {
    const auto ids = match(r.path, parts);
    if (!ids) continue;
    ctx.ids = *ids;
    const RuleCondition& condition = access == cloud::StorageAccess::read ? r.read : r.write;
    if (!condition.holds(ctx)) return deniedText(what, path);
    return std::nullopt;
  }
  return deniedText(what, path);
}

void registerCloudRules(cloud::CloudApp& app) {
  // Copied once at registration and then held by each callback, so a later change to the options'
  // address list does not reach the rules that are already installed.
  const QStringList masters = app.options().masterSuperAdminEmails;
  // The rules read other documents (a school's NGO) as the service would: past every rule.
  auto lookupIn = [&app](const QString& path) -> std::optional<Map> { return app.storedDocument(path); };
  // The callbacks come in a fixed order: reads, document writes, then stored files. Each builds a
  // new context from the caller it is given, so nothing carries over from one request to the next.
  // The lookup holds the application by reference and must not be used after it is gone.
  app.setAccessRules(
      [masters, lookupIn](const cloud::WriteCaller& caller, cloud::ReadKind kind, const QString& path,
                          const std::optional<Map>& doc) {
        RuleContext ctx = CloudRuleTable::contextFor(caller, masters);
        // Must be set before the question is asked. Without a lookup ngo() and ngoOfStoredSchool()
        // pass an NGO administrator without comparing the school's NGO, and ownStaffRecord()
        // refuses everyone when it has a single document to judge.
        ctx.lookup = lookupIn;
        return CloudRuleTable::readRefusal(std::move(ctx), kind, path, doc);
      },
      [masters, lookupIn](const cloud::WriteCaller& caller, const cloud::DocumentChange& change,
                          const std::vector<cloud::DocumentChange>& commit) {
        RuleContext ctx = CloudRuleTable::contextFor(caller, masters);
        // Needed for writes as well: wherever a create, update or delete slot names ngo(), the
        // school's record has to be fetched to compare its NGO.
        ctx.lookup = lookupIn;
        return CloudRuleTable::writeRefusal(std::move(ctx), change, commit);
      },
      [masters, lookupIn](const cloud::WriteCaller& caller, cloud::StorageAccess access, const QString& path) {
        RuleContext ctx = CloudRuleTable::contextFor(caller, masters);
        // File paths hold no document at all, so the school's NGO can only come from this lookup.
        ctx.lookup = lookupIn;
        return CloudRuleTable::storageRefusal(std::move(ctx), access, path);
      });
}

namespace {

// The claims as the server sets them; the same reading of them as `callerFromClaims` makes here (an
// account without a role claim is a self-registered user, approved as such).
const char* const kCommonFunctions = R"(    function signedIn() { return request.auth != null; }
    function claims() { return request.auth.token; }
    function role() { return claims().get('role', 'publicUser'); }
    function isApproved() {
      return signedIn() && (!('role' in claims()) || claims().get('status', '') == 'approved');
    }
    function isSuperAdmin() { return isApproved() && role() == 'superAdmin'; }
    function isAdministrator() { return role() in ['superAdmin', 'ngoAdmin', 'principal', 'teacherAdmin']; }
    function inSchool(schoolId) { return isApproved() && claims().get('schoolId', '') == schoolId; }
    function isMemberOf(schoolId) { return inSchool(schoolId); }
    function isStaffOf(schoolId) { return inSchool(schoolId) && role() in ['principal', 'teacherAdmin', 'teacher']; }
    function isStaffWith(schoolId, key) { return isStaffOf(schoolId) && key in claims().get('permissions', []); }
    function isPrincipalOf(schoolId) { return inSchool(schoolId) && role() == 'principal'; }
    function isSchoolAdminOf(schoolId) { return inSchool(schoolId) && role() in ['principal', 'teacherAdmin']; }
    function isLinkedTo(schoolId, studentId) {
      return inSchool(schoolId) && role() in ['parent', 'student'] &&
             studentId in claims().get('linkedStudentIds', []);
    }
)";

// Documents only: rules that read the stored document or another one.
const char* const kDocumentFunctions = R"(    function isSelf(uid) { return signedIn() && request.auth.uid == uid; }
    function isNgoAdminOf(schoolId) {
      let schoolNgo = get(/databases/$(database)/documents/schools/$(schoolId)).data.get('ngoId', null);
      return isApproved() && role() == 'ngoAdmin' &&
             (!('ngoId' in claims()) || schoolNgo == null || schoolNgo == claims().ngoId);
    }
    function isNgoAdminOfNgo(ngoId) {
      return isApproved() && role() == 'ngoAdmin' && (!('ngoId' in claims()) || claims().ngoId == ngoId);
    }
    function reviewsRequest() {
      return isApproved() && isAdministrator() &&
             (role() == 'superAdmin' ||
              role() == 'ngoAdmin' && resource.data.get('ngoId', null) == claims().get('ngoId', '') ||
              role() != 'ngoAdmin' && resource.data.get('schoolId', null) == claims().get('schoolId', ''));
    }
    function readsAuditRecord() {
      return isSuperAdmin() ||
             isApproved() && role() in ['principal', 'teacherAdmin'] &&
                 resource.data.get('schoolId', null) == claims().get('schoolId', '') ||
             isApproved() && role() == 'ngoAdmin' && resource.data.get('ngoId', null) == claims().get('ngoId', '');
    }
    function reachesProfile() {
      return isApproved() && isAdministrator() &&
             (role() == 'superAdmin' ||
              role() == 'ngoAdmin' && (!('ngoId' in claims()) || resource.data.get('ngoId', null) == claims().ngoId) ||
              resource.data.get('schoolId', null) == claims().get('schoolId', '') ||
              resource.data.get('status', '') == 'pending' && resource.data.get('schoolId', null) == null);
    }
    // What no owner changes of their own profile: the placing fields stay as the claims give them,
    // and approval, linked children, permission keys and grant traces stay as an administrator left them.
    function changedKeys() {
      return request.resource.data.diff(resource == null ? {} : resource.data).affectedKeys();
    }
    function placingAsClaimed() {
      let d = request.resource.data;
      return d.get('role', role()) == role() && d.get('status', claims().get('status', 'approved')) ==
                 claims().get('status', 'approved') &&
             d.get('schoolId', claims().get('schoolId', null)) == claims().get('schoolId', null) &&
             d.get('ngoId', claims().get('ngoId', null)) == claims().get('ngoId', null);
    }
    function ownProfileAllowed(uid) {
      return isSelf(uid) && request.resource != null && placingAsClaimed() &&
             !changedKeys().hasAny(['approvedBy', 'linkedStudentIds', 'templatePermissions', 'customPermissions',
                                    'permissionOverrides', 'tempPermissions', 'tempExpiresAt', 'activeTempGrantId',
                                    'tempRoleType', 'baseRole', 'createdByUid']) &&
             request.resource.data.get('mustChangePassword', false) != true ||
             resource != null && resource.data.get('mustChangePassword', false) == true;
    }
    // An administrator changes the accounts they reach, and gives only roles below their own.
    function rank(r) {
      return r == 'superAdmin' ? 0 : r == 'ngoAdmin' ? 1 : r == 'principal' ? 2 : r == 'teacherAdmin' ? 3 : 4;
    }
    function managesProfile() {
      return isApproved() && isAdministrator() && (resource == null || reachesProfile() &&
             rank(resource.data.get('role', 'student')) > rank(role())) &&
             (request.resource == null || rank(request.resource.data.get('role', 'student')) > rank(role()) &&
              (role() == 'superAdmin' || request.resource.data.get('schoolId', null) == claims().get('schoolId', '') ||
               role() == 'ngoAdmin' && request.resource.data.get('ngoId', null) == claims().get('ngoId', '')));
    }
    // A principal hands the school over in one commit: the school names a member of it as principal,
    // who is made principal in the same commit, and the old principal steps down to teacher.
    function isPrincipalTransfer(uid) {
      let school = getAfter(/databases/$(database)/documents/schools/$(claims().get('schoolId', '')));
      let next = school.data.get('principalUid', '');
      return role() == 'principal' && next != request.auth.uid &&
             getAfter(/databases/$(database)/documents/users/$(request.auth.uid)).data.role == 'teacher' &&
             getAfter(/databases/$(database)/documents/users/$(next)).data.role == 'principal' &&
             get(/databases/$(database)/documents/users/$(next)).data.get('schoolId', '') ==
                 claims().get('schoolId', '') &&
             (uid == request.auth.uid || uid == next);
    }
    function profileWriteAllowed(uid) {
      return ownProfileAllowed(uid) || !isSelf(uid) && managesProfile() || isPrincipalTransfer(uid);
    }
    function schoolWriteAllowed(schoolId) {
      return isSuperAdmin() || isPrincipalOf(schoolId) && resource != null && request.resource != null &&
             (changedKeys().hasOnly([)"
                                       "%1"
                                       R"(]) ||
              changedKeys().hasOnly(['principalUid', 'previousPrincipalUid', 'updatedAt']) &&
                  isPrincipalTransfer(request.auth.uid));
    }
)";

// The two NGO functions again, for the storage rules file, which has no document functions. They
// differ from the others in how the school is read: storage rules reach a document through
// firestore.get with a full path. The storage rows use nothing else beyond the common functions; a
// row with a condition calling another function would need it added here.
const char* const kStorageFunctions = R"(    function isNgoAdminOf(schoolId) {
      let schoolNgo = firestore.get(/databases/(default)/documents/schools/$(schoolId)).data.get('ngoId', null);
      return isApproved() && role() == 'ngoAdmin' &&
             (!('ngoId' in claims()) || schoolNgo == null || schoolNgo == claims().ngoId);
    }
    function isNgoAdminOfNgo(ngoId) {
      return isApproved() && role() == 'ngoAdmin' && (!('ngoId' in claims()) || claims().ngoId == ngoId);
    }
)";

QString quotedList(const QStringList& items) {
  QStringList quoted;
  // Gives 'name', 'phone' for two items and an empty text for none. Nothing is escaped, so an item
  // must not contain a single quote, which would end the text early in the printed rules.
  for (const QString& item : items) quoted << QLatin1Char('\'') + item + QLatin1Char('\'');
  return quoted.join(QStringLiteral(", "));
}

// Opens two braces, for the service and for the root match. The methods that call it close both
// with their last line, so the header and that ending have to change together.
QString header(const QString& service, const QString& root) {
  return QStringLiteral(
             "rules_version = '2';\n"
             "// Made from the program's rule table (app/core/cloud/cloud_rule_table.cpp) by the test that\n"
             "// compares the two; change the table, not this file.\n"
             "service %1 {\n"
             "  match %2 {\n")
      .arg(service, root);
}

}  // namespace

QString CloudRuleTable::documentRulesFile() {
  QStringList principalFields = SchoolFirestoreService::principalEditableFields().values();
  // The fields come from a set, whose order is not fixed. Sorting makes the printed file the same
  // on every run, so comparing it with a stored copy shows real changes only.
  principalFields.sort();
  QString out = header(QStringLiteral("cloud.firestore"), QStringLiteral("/databases/{database}/documents"));
  out += QLatin1String(kCommonFunctions);
  // Puts the field list at the %1 inside schoolWriteAllowed, which yields the fields a principal
  // may change on the school. Since the whole function text passes through arg(), it must hold no
  // other percent sign followed by a digit.
  out += QString::fromLatin1(kDocumentFunctions).arg(quotedList(principalFields));
  for (const CollectionRule& r : documents()) {
    // Both values are filled in by one arg() call, so a percent sign in `why` is printed as it
    // stands and cannot swallow the path.
    out += QStringLiteral("\n    // %1\n    match /%2 {\n").arg(r.why, r.path);
    // Points to the conditions inside the row and does not copy them. The names are the operations
    // of the rules language, so the member `remove` is printed under "delete".
    const std::pair<const char*, const RuleCondition*> ops[] = {
        {"get", &r.get}, {"list", &r.list}, {"create", &r.create}, {"update", &r.update}, {"delete", &r.remove}};
    for (const auto& [name, condition] : ops) {
      // Prints the text half of the condition only; the C++ test leaves no trace here. The delete
      // slot of the audit trail, filled with nobody(), becomes "allow delete: if false;", and a
      // row open to all has "if true" instead.
      out += QStringLiteral("      allow %1: if %2;\n").arg(QLatin1String(name), condition->rules);
    }
    out += QStringLiteral("    }\n");
  }
  // Closes the root match and the service that header() opened.
  out += QStringLiteral("  }\n}\n");
  return out;
}

QString CloudRuleTable::storageRulesFile() {
  QString out = header(QStringLiteral("firebase.storage"), QStringLiteral("/b/{bucket}/o"));
  // The common functions go in unchanged, as in the document file, so that both files read the
  // claims alike. They contain no placeholder and need no arg().
  out += QLatin1String(kCommonFunctions);
  out += QLatin1String(kStorageFunctions);
  for (const StorageRule& r : storage()) {
    out += QStringLiteral("\n    // %1\n    match /%2 {\n").arg(r.why, r.path);
    // Two lines per row match the two conditions of a storage rule. In the rules language "read"
    // covers get and list, and "write" covers create, update and delete, so whoever may upload a
    // file may also replace or delete it.
    out += QStringLiteral("      allow read: if %1;\n").arg(r.read.rules);
    out += QStringLiteral("      allow write: if %1;\n").arg(r.write.rules);
    out += QStringLiteral("    }\n");
  }
  out += QStringLiteral("  }\n}\n");
  return out;
}
