/*
 * Runs the permission service and the temporary access service on an embedded cloud app and
 * compares what they stored with what they promised. A test adds users through the fixture, calls
 * a service with the acting user as an argument, and then reads back user documents, claims, audit
 * entries or notifications. The session set by signInAs is separate from that actor argument.
 * Refusals are compared by their text and followed by checks that nothing was written. Stored
 * grants are read afresh after a step, because a grant object held in a test does not change with
 * the database.
 */
#include "admin_fixture.h"

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/permission_templates.h"
#include "core/admin/services/granular_permission_service.h"
#include "core/admin/services/temporary_access_service.h"
#include "core/auth/domain/rbac/role_inheritance.h"
#include "core/cloud/document_reader.h"

#include "cloud/embedded/embedded_identity.h"

#include <chrono>

using namespace admin_test;
using namespace std::chrono_literals;

namespace {

// Keeps the stored order, so comparing the result with a key list checks the order of the keys as
// well as their presence.
QStringList texts(const cloud::Value& v) {
  QStringList out;
  for (const cloud::Value& item : v.toArray()) out << item.toString();
  return out;
}

class PermissionsTest : public AdminFixture {
 protected:
  GranularPermissionService& service() { return read(granularPermissionServiceProvider); }
};

}  // namespace

// The two assignments must run in this order: the checks look for the second template's id and
// keys in place of the first one's, not for a union of both.
TEST_F(PermissionsTest, ASecondTemplateReplacesTheFirstAndClaimsFollow) {
  const AppUser admin = addUser("Root", UserRole::superAdmin);
  const AppUser teacher = addUser("Ravi", UserRole::teacher);
  signInAs(admin);

  await(service().assignTemplateToUser(admin, teacher.uid, "exam_admin"));
  await(service().assignTemplateToUser(admin, teacher.uid, "finance_admin"));

  const cloud::Map stored = doc("users/" + teacher.uid);
  EXPECT_EQ(stored.value("permissionTemplateId").toString(), "finance_admin");
  // An exact comparison: a key left over from exam_admin would make the lists differ, which a
  // check with contains would miss.
  EXPECT_EQ(texts(stored.value("templatePermissions")),
            PermissionTemplates::financeAdmin().permissions.keys());
  EXPECT_EQ(stored.value("name").toString(), "Ravi");  // merged, not replaced
  // Assigning over an existing template is audited like a first assignment, hence two entries
  // although one template remains.
  EXPECT_EQ(auditCount("permission_template_assigned"), 2);
  // The claims live in the identity store, apart from the user document, so they are read
  // separately. The role claim stays teacher while fees.approve arrives from the template: a
  // template adds keys and leaves the role alone.
  const auto account = cloudApp->identityAdmin()->findByUid(teacher.uid);
  EXPECT_EQ(account->claims.value("role").toString(), "teacher");
  EXPECT_TRUE(texts(account->claims.value("permissions")).contains("fees.approve"));
}

// Runs a table of refused assignments with one principal as the actor, then a permitted one.
// Comparing the refusal text pins down which check stopped the call, not merely that it failed.
TEST_F(PermissionsTest, TemplateRefusalsWriteNothing) {
  const AppUser principal = addUser("Meena", UserRole::principal);
  const AppUser teacher = addUser("Ravi", UserRole::teacher);
  const AppUser other = addUser("Asha", UserRole::teacher, "s2");
  struct Case {
    QString target;
    QString templateId;
    QString refusal;
  };
  // The rows fail for different reasons: an unknown template, a template holding a key the
  // principal may not give, a teacher of school s2, the principal as their own target, and a user
  // id with no user behind it. The last three use finance_admin, which this principal may assign,
  // so the target alone causes the refusal.
  const Case cases[] = {
      {teacher.uid, "chess_admin", "Template not found"},
      {teacher.uid, "exam_admin", "Not authorized to give permission exam.export"},
      {other.uid, "finance_admin", "Not authorized to manage Asha"},
      {principal.uid, "finance_admin", "Not authorized to manage Meena"},
      {"nobody", "finance_admin", "User not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(service().assignTemplateToUser(principal, c.target, c.templateId)), c.refusal);
  }
  // Looks at the field itself, since the user documents exist already and counting documents would
  // not reveal a partial write.
  EXPECT_FALSE(doc("users/" + teacher.uid).contains("templatePermissions"));
  EXPECT_FALSE(doc("users/" + principal.uid).contains("templatePermissions"));
  EXPECT_EQ(count("audit_logs"), 0);

  // The same actor and teacher succeed with a template the principal may give. This shows that the
  // refusals came from the rows' own values and not from a setup in which nothing could be
  // assigned.
  await(service().assignTemplateToUser(principal, teacher.uid, "finance_admin"));
  EXPECT_EQ(doc("users/" + teacher.uid).value("permissionTemplateId").toString(), "finance_admin");
}

// First checks refused custom roles, then creates two while a listener watches the school, so that
// storing, listing and auditing are covered together.
TEST_F(PermissionsTest, CustomRolesAreCheckedStoredAndListedByName) {
  const AppUser principal = addUser("Meena", UserRole::principal);
  const AppUser teacher = addUser("Ravi", UserRole::teacher);
  struct Case {
    AppUser actor;
    QString school;
    QString name;
    PermissionSet keys;
    QString refusal;
  };
  // The name of two spaces counts as empty. The empty school is refused with a message that ends
  // in a space, because the school id is appended to it. The last two rows separate a key that
  // does not exist (fees.spend) from one that exists but that a principal may not give
  // (sports.edit).
  const Case cases[] = {
      {teacher, "s1", "Clerk", {"attendance.view"}, "Not authorized to create custom roles"},
      {principal, "s2", "Clerk", {"fees.view"}, "Not authorized for school s2"},
      {principal, "", "Clerk", {"fees.view"}, "Not authorized for school "},
      {principal, "s1", "  ", {"fees.view"}, "Custom role name must not be empty"},
      {principal, "s1", "Clerk", {"fees.spend"}, "Unknown permission fees.spend"},
      {principal, "s1", "Clerk", {"sports.edit"}, "Not authorized to give permission sports.edit"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal(service().createCustomRole(c.actor, c.school, c.name, c.keys)), c.refusal);
  // Both schools named in the table are counted, so a role written to the wrong school would show
  // up too.
  EXPECT_EQ(count("schools/s1/custom_roles"), 0);
  EXPECT_EQ(count("schools/s2/custom_roles"), 0);

  // Listening starts before the roles are created, so the feeds come from live updates. The list
  // is captured by reference and declared before the subscription, so it outlives it.
  QList<AdminFeed<CustomRole>> seen;
  auto stream = service().watchCustomRoles("s1");
  auto sub = stream.listen([&seen](const auto& feed) { seen << feed; });
  const QString id =
      await(service().createCustomRole(principal, "s1", "Librarian", {"library.view", "library.edit"}));
  await(service().createCustomRole(principal, "s1", "Accountant", {"fees.view"}));
  // Updates arrive through the event loop, and a feed with one role may come before the one with
  // both. Waiting for two items in the latest feed avoids depending on how many feeds are
  // delivered.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !seen.isEmpty() && seen.last().items.size() == 2; }));
  // Librarian was created first, yet Accountant comes first: the list is sorted by name, not by
  // creation.
  EXPECT_EQ(seen.last().items[0].name, "Accountant");
  EXPECT_EQ(seen.last().items[1].createdByUid, principal.uid);
  EXPECT_TRUE(exists("schools/s1/custom_roles/" + id));
  EXPECT_EQ(auditCount("custom_role_created"), 2);
}

// Moves the session through three states, signed out, signed in, and signed in with a failing
// read, and checks which source the effective keys come from in each.
TEST_F(PermissionsTest, EffectiveKeysFollowTheSignedInUsersDocument) {
  // Signed out: the demo teacher's role set, while loading and after.
  EXPECT_EQ(read(effectivePermissionsProvider).size(), 45);

  // The role set of a student is empty, as the last check of this test shows, so the single key
  // expected below can only come from templatePermissions.
  AppUser student = addUser("Kiran", UserRole::student, "s1", std::nullopt,
                            {{"baseRole", "student"}, {"templatePermissions", cloud::Array{"library.view"}}});
  auto& session = read(authSessionProvider);
  session.setState(AuthSessionState{AuthPhase::authenticated, student, false});
  ASSERT_TRUE(lumora::test::spinUntil([&] { return read(effectivePermissionsProvider).size() == 1; }));
  EXPECT_TRUE(read(effectivePermissionsProvider).contains("library.view"));

  // A read that fails reports the role's set.
  cloudApp->faults().failNext("permission-denied");
  // The fault is queued before the session changes, so it hits the read that the new session state
  // sets off. Queued afterwards, it could come too late and leave that read successful.
  AppUser changed = student;
  changed.name = "Kiran K";
  session.setState(AuthSessionState{AuthPhase::authenticated, changed, true});
  // Waits for the error on the async provider instead of for an empty key set, since the set might
  // also be empty for a moment while the read is still under way.
  ASSERT_TRUE(
      lumora::test::spinUntil([&] { return read(effectivePermissionsAsyncProvider).state().hasError(); }));
  // The earlier library.view is gone: after a failed read the keys fall back to the role and do
  // not linger from the last good read.
  EXPECT_TRUE(read(effectivePermissionsProvider).isEmpty());
}

namespace {

// Sets up the people and the notification recorder that the grant tests share. Tests lend keys
// through lend, then call grant with the returned id to see what is stored.
class GrantsTest : public AdminFixture {
 protected:
  void SetUp() override {
    // Must come first, because the lines after it use cloudApp and add users to it.
    AdminFixture::SetUp();
    // Records the notifications the grants ask for.
    cloudApp->functions().registerHandler(
        "sendTempAccessNotification", [this](const cloud::CallContext&, const cloud::Value& data) {
          // Recorded when the handler is called, not when its task is awaited, so the order in the
          // list is the order of the calls.
          notified << data.toMap().value("grantId").toString();
          // The inner lambda is the coroutine and captures nothing, so its frame cannot refer to a
          // lambda object that is gone by the time it resumes. The recording above stays outside
          // it, in a plain function where using this is simple.
          return QCoro::Task<cloud::Map>([]() -> QCoro::Task<cloud::Map> { co_return cloud::Map{}; }());
        });
    principal = addUser("Meena", UserRole::principal);
    teacherAdmin = addUser("Tara", UserRole::teacherAdmin);
    teacher = addUser("Ravi", UserRole::teacher);
    // This user and root belong to hq, so what they may do in s1 cannot stem from being members of
    // that school. The other teacher sits in s2 to serve as a target outside s1.
    ngo = addUser("Nidhi", UserRole::ngoAdmin, "hq");
    root = addUser("Root", UserRole::superAdmin, "hq");
    otherTeacher = addUser("Asha", UserRole::teacher, "s2");
  }
  TemporaryAccessService& service() { return read(temporaryAccessServiceProvider); }
  // Fixes the school to s1 and the length to 72 hours, leaving actor, type and target to vary. It
  // hands back the service's task unawaited, so a caller can either await the id or pass the task
  // to refusal.
  QCoro::Task<QString> lend(const AppUser& actor, TemporaryRoleType type, const AppUser& target) {
    return service().grantAccess(actor, "s1", target.uid, target.name, type, start, start + 72h);
  }
  // Reads the document again on each call. Use it after a change of status; a copy taken earlier
  // still shows the old one.
  TemporaryAccessGrant grant(const QString& id) {
    return TemporaryAccessGrant::fromFirestore(id, doc("schools/s1/temporary_access/" + id));
  }

  // Taken once per test object, so date limits are measured from one fixed moment. Calling now()
  // separately for start and end would blur the cases that differ by a single second.
  kit::LocalDateTime start = kit::LocalDateTime::now();
  AppUser principal, teacherAdmin, teacher, ngo, root, otherTeacher;
  QStringList notified;
};

}  // namespace

// Varies actor, type and target through lend, then school and dates through grantIn, and finally
// checks that none of the refused calls left a trace.
TEST_F(GrantsTest, RefusedGrantsWriteNothing) {
  struct Case {
    AppUser actor;
    TemporaryRoleType type;
    AppUser target;
    QString refusal;
  };
  // The first two rows fail on the actor: a teacher may not lend at all, and a teacher
  // administrator may not give fees.view. The other three fail on the target, who must be a
  // teacher of s1; a principal, a teacher administrator and a teacher of s2 are turned down with
  // the same wording.
  const Case cases[] = {
      {teacher, TemporaryRoleType::attendanceAdmin, teacher, "Not authorized to grant temporary access"},
      {teacherAdmin, TemporaryRoleType::financeAdmin, teacher, "Not authorized to give permission fees.view"},
      {principal, TemporaryRoleType::attendanceAdmin, principal, "Meena is not a teacher of this school"},
      {teacherAdmin, TemporaryRoleType::attendanceAdmin, teacherAdmin,
       "Tara is not a teacher of this school"},
      {principal, TemporaryRoleType::attendanceAdmin, otherTeacher, "Asha is not a teacher of this school"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(lend(c.actor, c.type, c.target)), c.refusal);

  // The school, and the two dates.
  const auto grantIn = [&](const AppUser& actor, const QString& school, kit::LocalDateTime end) {
    // Target and type stay those of a valid grant, so a refusal can only come from the actor, the
    // school or the end date.
    return refusal(service().grantAccess(actor, school, teacher.uid, teacher.name,
                                         TemporaryRoleType::attendanceAdmin, start, end));
  };
  EXPECT_EQ(grantIn(principal, "s2", start + 72h), "Not authorized for school s2");
  EXPECT_EQ(grantIn(ngo, "", start + 72h), "Not authorized for school ");
  // An end equal to the start is refused as well, so a grant cannot have zero length.
  EXPECT_EQ(grantIn(principal, "s1", start), "The grant must end after it starts");
  EXPECT_EQ(grantIn(principal, "s1", start - 24h), "The grant must end after it starts");
  EXPECT_EQ(grantIn(principal, "s1", start + 24h * 400), "A grant may last at most 365 days");
  // One second past the limit. Exactly 365 days is accepted, as the last test in this group shows,
  // so the limit itself is included.
  EXPECT_EQ(grantIn(principal, "s1", start + 24h * 365 + 1s), "A grant may last at most 365 days");

  // Grants, user fields, audit entries and notifications are separate writes, so each is checked;
  // a refusal that came after one of them would be caught here.
  EXPECT_EQ(count("schools/s1/temporary_access"), 0);
  EXPECT_EQ(count("schools/s2/temporary_access"), 0);
  EXPECT_FALSE(doc("users/" + teacher.uid).contains("tempPermissions"));
  EXPECT_EQ(count("audit_logs"), 0);
  EXPECT_TRUE(notified.isEmpty());
}

// Follows one grant through its life: active at once, then revoked, then closed to further
// changes.
TEST_F(GrantsTest, AnActiveGrantLendsItsKeysAndRevokingTakesThemBack) {
  signInAs(principal);
  const QString id = await(lend(principal, TemporaryRoleType::attendanceAdmin, teacher));
  EXPECT_EQ(grant(id).status, TemporaryAccessStatus::active);
  cloud::Map user = doc("users/" + teacher.uid);
  EXPECT_EQ(user.value("activeTempGrantId").toString(), id);
  // The role held before the grant is kept beside the lent keys while the grant is active, and it
  // is removed again on revoking.
  EXPECT_EQ(user.value("baseRole").toString(), "teacher");
  EXPECT_EQ(user.value("tempRoleType").toString(), "attendanceAdmin");
  EXPECT_EQ(texts(user.value("tempPermissions")).size(), 4);
  EXPECT_EQ(notified, QStringList{id});
  EXPECT_TRUE(texts(cloudApp->identityAdmin()->findByUid(teacher.uid)->claims.value("permissions"))
                  .contains("attendance.export"));

  // Passes a freshly read grant, so the service gets the active state and not one from before the
  // grant was stored.
  await(service().revokeAccess(grant(id), principal));
  EXPECT_EQ(grant(id).status, TemporaryAccessStatus::revoked);
  EXPECT_EQ(grant(id).revokedByUid, principal.uid);
  user = doc("users/" + teacher.uid);
  // The fields are removed, not blanked, while role was never overwritten and still reads teacher.
  EXPECT_FALSE(user.contains("tempPermissions"));
  EXPECT_FALSE(user.contains("baseRole"));
  EXPECT_EQ(user.value("role").toString(), "teacher");
  EXPECT_EQ(auditCount("temp_access_revoked"), 1);

  // Revoked stays revoked.
  signInAs(root);
  // The super administrator is refused too, so it is the status that decides here and not the
  // rights of the actor.
  EXPECT_EQ(refusal(service().approveGrant(root, grant(id))), "Only pending grants can be approved");
  EXPECT_EQ(refusal(service().revokeAccess(grant(id), principal)),
            "Only pending or active grants can be revoked");
}

// A principal may ask for this bundle but not put it into force. The test goes from pending
// through a refused approval to an approval by the NGO administrator.
TEST_F(GrantsTest, TheTeacherAdministratorBundleFromAPrincipalWaitsForAHigherAdministrator) {
  signInAs(principal);
  const QString id = await(lend(principal, TemporaryRoleType::teacherAdmin, teacher));
  // A snapshot on purpose: it goes on saying pending after the stored grant has changed, which the
  // last approval attempt below relies on.
  TemporaryAccessGrant pending = grant(id);
  EXPECT_EQ(pending.status, TemporaryAccessStatus::pending);
  EXPECT_TRUE(pending.requiresApproval);
  // While the grant waits, the user document does not point to it, so no keys are lent yet.
  EXPECT_FALSE(doc("users/" + teacher.uid).contains("activeTempGrantId"));
  EXPECT_EQ(notified, QStringList{id});  // the approvers are told as well

  EXPECT_EQ(refusal(service().approveGrant(principal, pending)), "Higher admin approval required");
  EXPECT_EQ(grant(id).status, TemporaryAccessStatus::pending);

  // The NGO administrator approves the bundle although it holds exam.export, which that role may
  // not hand on by itself: approving decides on the fixed bundle of the grant's type.
  signInAs(ngo);
  await(service().approveGrant(ngo, pending));
  EXPECT_EQ(grant(id).status, TemporaryAccessStatus::active);
  EXPECT_EQ(grant(id).approvedByUid, ngo.uid);
  const QStringList lent = texts(doc("users/" + teacher.uid).value("tempPermissions"));
  EXPECT_EQ(lent.size(), 16);
  EXPECT_TRUE(lent.contains("exam.export"));
  signInAs(root);
  // The object passed in still says pending, yet the call is refused. The service therefore judges
  // by the stored status, and a stale copy cannot approve a grant twice.
  EXPECT_EQ(refusal(service().approveGrant(root, pending)), "Only pending grants can be approved");
  EXPECT_EQ(auditCount("temp_access_approved"), 1);
}

// Adds one key to a stored pending grant, then lets two administrators try to approve it. With the
// extra key the grant no longer matches its bundle, so the approver's own rights count.
TEST_F(GrantsTest, AStoredPendingGrantWithKeysBeyondItsBundleIsHeldToTheApproversOwnKeys) {
  signInAs(principal);
  const QString id = await(lend(principal, TemporaryRoleType::teacherAdmin, teacher));
  // A key outside the bundle that an NGO administrator may not give either.
  const PermissionSet bundle = TemporaryRoleTypeX::defaultPermissions(TemporaryRoleType::teacherAdmin);
  const PermissionSet ngoKeys = AdminAccess::downwardKeys(UserRole::ngoAdmin);
  QString foreign;
  // Keeps the last key that fits; which one it is does not matter, as long as it lies outside both
  // sets.
  for (const QString& key : RoleInheritance::allModuleKeys()) {
    if (!bundle.contains(key) && !ngoKeys.contains(key)) foreign = key;
  }
  // Without such a key the stored list would gain nothing but an empty string, and the test would
  // not show what it is meant to.
  ASSERT_FALSE(foreign.isEmpty());
  QStringList keys = bundle.keys();
  keys << foreign;
  signInAs(root);
  // Merging replaces the permissions and leaves the other fields, above all the pending status
  // that approval requires.
  await(cloudApp->firestore()
            .doc("schools/s1/temporary_access/" + id)
            .set({{"permissions", textArray(keys)}}, cloud::SetOptions::merged()));

  signInAs(ngo);
  // Held to the NGO administrator's own keys, the bundle's exam.export is the first refused.
  EXPECT_EQ(refusal(service().approveGrant(ngo, grant(id))), "Not authorized to give permission exam.export");
  EXPECT_EQ(grant(id).status, TemporaryAccessStatus::pending);
  EXPECT_FALSE(doc("users/" + teacher.uid).contains("activeTempGrantId"));

  // The super administrator may give every key.
  signInAs(root);
  await(service().approveGrant(root, grant(id)));
  EXPECT_EQ(grant(id).status, TemporaryAccessStatus::active);
  // The 16 keys of the bundle plus the added one: the user receives the list as stored, not the
  // default list of the type.
  EXPECT_EQ(texts(doc("users/" + teacher.uid).value("tempPermissions")).size(), 17);
}

// Two grants for the same teacher overlap, and the user document holds the keys of the later one.
// Revoking the earlier must not clear them.
TEST_F(GrantsTest, RevokingAnOlderGrantLeavesTheKeysOfTheCurrentOne) {
  await(cloudApp->serverFirestore()
            .doc("users/" + teacher.uid)
            .set({{"baseRole", "teacher"}}, cloud::SetOptions::merged()));
  const QString first = await(lend(principal, TemporaryRoleType::attendanceAdmin, teacher));
  const QString second = await(lend(principal, TemporaryRoleType::libraryAdmin, teacher));
  // The user's activeTempGrantId names the second grant by now, so this call may end the first
  // grant but must leave the user's fields alone.
  await(service().revokeAccess(grant(first), principal));
  const cloud::Map user = doc("users/" + teacher.uid);
  EXPECT_EQ(user.value("activeTempGrantId").toString(), second);
  EXPECT_EQ(user.value("tempRoleType").toString(), "libraryAdmin");
  EXPECT_EQ(grant(first).status, TemporaryAccessStatus::revoked);
}

// The user document disappears between lending and revoking. Revoking must still end the grant and
// be audited.
TEST_F(GrantsTest, RevokingForAUserWithoutADocumentOnlyEndsTheGrant) {
  const QString id = await(lend(principal, TemporaryRoleType::attendanceAdmin, teacher));
  await(cloudApp->serverFirestore().doc("users/" + teacher.uid).remove());
  await(service().revokeAccess(grant(id), principal));
  EXPECT_EQ(grant(id).status, TemporaryAccessStatus::revoked);
  // A merging write to the missing document would create it again with hardly any fields, so its
  // absence is checked.
  EXPECT_FALSE(exists("users/" + teacher.uid));
  EXPECT_EQ(auditCount("temp_access_revoked"), 1);
}

// The custom type brings no keys of its own, but the grant is still stored and listed with its
// type intact.
TEST_F(GrantsTest, ACustomGrantCarriesNoKeysAndTheListShowsTheNewest) {
  const QString id = await(lend(principal, TemporaryRoleType::custom, teacher));
  EXPECT_TRUE(doc("users/" + teacher.uid).value("tempPermissions").toArray().empty());

  QList<AdminFeed<TemporaryAccessGrant>> seen;
  auto stream = service().watchSchoolGrants("s1");
  auto sub = stream.listen([&seen](const auto& feed) { seen << feed; });
  // The grant was stored before listening began, so the first feed already contains it and any
  // feed will do.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !seen.isEmpty(); }));
  ASSERT_EQ(seen.last().items.size(), 1);
  EXPECT_EQ(seen.last().items[0].id, id);
  EXPECT_EQ(seen.last().items[0].roleType, TemporaryRoleType::custom);
}

// The actor belongs to hq but works in s1. The grant must follow the school passed to the call,
// not the actor's own.
TEST_F(GrantsTest, ASuperAdministratorStoresTheGrantUnderTheSchoolWorkedIn) {
  signInAs(root);
  // A full year is still allowed.
  const QString id = await(service().grantAccess(root, "s1", teacher.uid, teacher.name,
                                                 TemporaryRoleType::examAdmin, start, start + 24h * 365));
  EXPECT_EQ(grant(id).schoolId, "s1");
  EXPECT_EQ(grant(id).status, TemporaryAccessStatus::active);
  // Would be 1 if the path were built from the school of the acting user.
  EXPECT_EQ(count("schools/hq/temporary_access"), 0);
  EXPECT_EQ(notified, QStringList{id});
}
