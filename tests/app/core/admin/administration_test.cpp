/*
 * Runs the principal transfer, admin request and user list services against the embedded cloud and
 * checks refusal texts, stored documents, login claims and the audit log. Accounts are created
 * through addUser; a change then names its actor as an argument, while signInAs decides which
 * login the cloud itself sees, so some tests sign in the actor before a change that is to succeed.
 * Until then the office login made in SetUp is in force. Results are read through the server's own
 * access, past the rules. Live lists arrive through streams, so those tests wait until the
 * expected list has come.
 */
#include "admin_fixture.h"

#include "core/admin/services/hierarchical_admin_service.h"
#include "core/admin/services/role_transfer_service.h"
#include "core/admin/services/user_management_service.h"

#include "cloud/document_model.h"
#include "cloud/embedded/embedded_identity.h"

using namespace admin_test;

namespace {

// Two schools, of which only s1 records a principalUid, the field a transfer rewrites. The NGO
// administrator carries no ngoId and is the actor used when the right to transfer is not itself in
// question.
class TransferTest : public AdminFixture {
 protected:
  void SetUp() override {
    AdminFixture::SetUp();
    principal = addUser("Meena", UserRole::principal);
    teacher = addUser("Ravi", UserRole::teacher);
    otherPrincipal = addUser("Vikram", UserRole::principal, "s2");
    ngo = addUser("Nidhi", UserRole::ngoAdmin, "hq");
    await(cloudApp->serverFirestore()
              .doc("schools/s1")
              .set({{"name", "School One"}, {"principalUid", principal.uid}}));
    await(cloudApp->serverFirestore().doc("schools/s2").set({{"name", "School Two"}}));
  }
  RoleTransferService& service() { return read(roleTransferServiceProvider); }
  // Looks at both roles, the school's principal, the transfer record and the audit log. The counts
  // cover whole collections, so this holds only while the test has made no other audited change.
  void expectUnchanged() {
    EXPECT_EQ(doc("users/" + principal.uid).value("role").toString(), "principal");
    EXPECT_EQ(doc("users/" + teacher.uid).value("role").toString(), "teacher");
    EXPECT_EQ(doc("schools/s1").value("principalUid").toString(), principal.uid);
    EXPECT_EQ(count("role_transfers"), 0);
    EXPECT_EQ(count("audit_logs"), 0);
  }
  AppUser principal, teacher, otherPrincipal, ngo;
};

}  // namespace

TEST_F(TransferTest, RefusalsNameTheReasonAndWriteNothing) {
  AppUser teacherAdmin = addUser("Tara", UserRole::teacherAdmin);
  struct Case {
    AppUser actor;
    QString from, school, to;
    QString refusal;
  };
  // The first three actors lack the right: a principal of another school, a teacher administrator,
  // and that foreign principal naming themselves as the one who hands over s1. The NGO
  // administrator has the right, so the other rows reach the later checks on the two users and the
  // school.
  const Case cases[] = {
      {otherPrincipal, principal.uid, "s1", teacher.uid, "Not authorized for principal transfer"},
      {teacherAdmin, principal.uid, "s1", teacher.uid, "Not authorized for principal transfer"},
      {otherPrincipal, otherPrincipal.uid, "s1", teacher.uid, "Not authorized for principal transfer"},
      {ngo, teacher.uid, "s1", principal.uid, "The user is not this school's principal"},
      {ngo, principal.uid, "s1", otherPrincipal.uid, "The new principal must belong to this school"},
      {ngo, principal.uid, "s1", principal.uid, "The new principal must be another user"},
      {ngo, principal.uid, "nowhere", teacher.uid, "School not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(service().transferPrincipalRights(c.actor, c.from, c.school, c.to)), c.refusal);
  }
  expectUnchanged();
}

TEST_F(TransferTest, APrincipalHandsOverTheirOwnRights) {
  signInAs(principal);  // the claims refresh is the principal's call
  await(service().transferPrincipalRights(principal, principal.uid, "s1", teacher.uid));
  // The server's view follows at once: the old principal holds the role nowhere.
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(principal.uid)->claims.value("role").toString(), "teacher");
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(teacher.uid)->claims.value("role").toString(), "principal");
  const cloud::Map oldUser = doc("users/" + principal.uid);
  const cloud::Map newUser = doc("users/" + teacher.uid);
  EXPECT_EQ(oldUser.value("role").toString(), "teacher");
  EXPECT_EQ(newUser.value("role").toString(), "principal");
  EXPECT_EQ(oldUser.value("approvedBy").toString(), principal.uid);
  EXPECT_EQ(newUser.value("approvedBy").toString(), principal.uid);
  const cloud::Map school = doc("schools/s1");
  EXPECT_EQ(school.value("principalUid").toString(), teacher.uid);
  EXPECT_EQ(school.value("previousPrincipalUid").toString(), principal.uid);
  const auto transfers = await(cloudApp->serverFirestore().collection("role_transfers").get());
  ASSERT_EQ(transfers.size(), 1);
  EXPECT_EQ(transfers.docs()[0].data().value("type").toString(), "principalRights");
  EXPECT_TRUE(transfers.docs()[0].data().value("metadata").isNull());
  EXPECT_EQ(auditCount("principal_rights_transferred"), 1);
}

TEST_F(TransferTest, ATransferWhoseSecondWriteFailsChangesNobody) {
  // The promotion pushes the new principal's document over the size limit, so that write fails.
  const QString path = "users/" + teacher.uid;
  cloud::Map full = doc(path);
  // base is the size the document would have with an empty photoData. The filler then leaves 8
  // bytes below kMaxDocumentBytes, so the set below still fits. The promotion adds approvedBy,
  // whose name alone has ten characters, and turns teacher into principal, two characters more,
  // which goes over the limit.
  const qint64 base = cloud::storedSize(full) + path.toUtf8().size() + 1 + 32 +
                      cloud::storedSize(cloud::Map{{"photoData", ""}});
  full.insert("photoData", QString(int(cloud::kMaxDocumentBytes - base - 8), QLatin1Char('x')));
  await(cloudApp->serverFirestore().doc(path).set(full));

  // The failure comes from the store and is not one of the service's refusals, so only the fact
  // that it throws is checked. Nothing may remain of the transfer: an old principal already
  // demoted, with nobody promoted, would leave s1 without a principal.
  EXPECT_ANY_THROW(await(service().transferPrincipalRights(ngo, principal.uid, "s1", teacher.uid)));
  expectUnchanged();
}

namespace {

// principal and teacher share s1, farTeacher sits in s2 to be out of the principal's reach, and
// root ranks above them all and yet cannot create a teacher.
class HierarchyTest : public AdminFixture {
 protected:
  void SetUp() override {
    AdminFixture::SetUp();
    root = addUser("Root", UserRole::superAdmin, "hq");
    principal = addUser("Meena", UserRole::principal);
    teacher = addUser("Ravi", UserRole::teacher);
    farTeacher = addUser("Asha", UserRole::teacher, "s2");
  }
  HierarchicalAdminService& service() { return read(hierarchicalAdminServiceProvider); }
  // Reads the request afresh on each call, so a step after an approval sees the new status and not
  // an older copy.
  AdminRequest request(const QString& id) {
    return AdminRequest::fromFirestore(id, doc("admin_requests/" + id));
  }
  ManagedUser managed(const AppUser& u) { return ManagedUser::fromFirestore(u.uid, doc("users/" + u.uid)); }
  AppUser root, principal, teacher, farTeacher;
};

}  // namespace

TEST_F(HierarchyTest, RequestsAreCreatedByWhoMayCreateTheRole) {
  // A principal may not ask for another principal, as that role is not below their own. The
  // refusal comes before the write, so no request is left.
  EXPECT_EQ(refusal(service().createAdminRequest(principal, UserRole::principal, "x@s.in", "X")),
            "Cannot create role Principal Admin");
  EXPECT_EQ(count("admin_requests"), 0);
  const QString id = await(service().createAdminRequest(principal, UserRole::teacher, "new@s.in", "New"));
  const AdminRequest stored = request(id);
  EXPECT_EQ(stored.schoolId, "s1");
  EXPECT_EQ(stored.requestedByRole, UserRole::principal);
  EXPECT_EQ(stored.status, AdminRequestStatus::pending);
  EXPECT_EQ(auditCount("admin_request_created"), 1);
}

TEST_F(HierarchyTest, ApprovalActsOnceOnAPendingRequestAndWritesUserAndRequestTogether) {
  // The blanks around the address matter: the approval below has to match it with the account's
  // e-mail despite both blanks and case.
  const QString id = await(service().createAdminRequest(principal, UserRole::teacher, " new@s.in ", "New"));
  const QString newUid = await(cloudApp->identityAdmin()->createAccount("new@s.in", "secret1"));
  // The account starts as a pending public user in lumora_open, so role, status and school all
  // have to change for the checks below to hold.
  await(cloudApp->serverFirestore()
            .doc("users/" + newUid)
            .set({{"name", "New"},
                  {"email", "New@S.in"},  // the request's " new@s.in " in another case
                  {"role", "publicUser"},
                  {"status", "pending"},
                  {"schoolId", "lumora_open"}}));
  signInAs(principal);

  // Collects each list the stream delivers. Listening starts before the approval, so the test can
  // see the request appear and then leave the queue.
  QList<AdminFeed<AdminRequest>> queue;
  auto stream = service().watchPendingRequests(principal);
  auto sub = stream.listen([&queue](const auto& f) { queue << f; });
  ASSERT_TRUE(lumora::test::spinUntil([&] { return !queue.isEmpty() && queue.last().items.size() == 1; }));

  await(service().approveRequest(request(id), principal, newUid));
  const cloud::Map user = doc("users/" + newUid);
  EXPECT_EQ(user.value("role").toString(), "teacher");
  EXPECT_EQ(user.value("status").toString(), "approved");
  EXPECT_EQ(user.value("schoolId").toString(), "s1");
  EXPECT_EQ(user.value("createdByUid").toString(), principal.uid);
  EXPECT_EQ(request(id).status, AdminRequestStatus::approved);
  EXPECT_EQ(request(id).targetUid, newUid);
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(newUid)->claims.value("role").toString(), "teacher");
  ASSERT_TRUE(lumora::test::spinUntil([&] { return queue.last().items.isEmpty(); }));

  // The status decides, not the caller's rights: the same principal is turned away from both
  // approving and rejecting once the request is approved, and the audit count stays at one.
  EXPECT_EQ(refusal(service().approveRequest(request(id), principal, newUid)),
            "Request is no longer pending");
  EXPECT_EQ(refusal(service().rejectRequest(request(id), principal)), "Request is no longer pending");
  EXPECT_EQ(auditCount("admin_request_approved"), 1);
}

TEST_F(HierarchyTest, ApprovalRefusals) {
  const QString id = await(service().createAdminRequest(principal, UserRole::teacher, "new@s.in", "New"));
  struct Case {
    AppUser reviewer;
    std::optional<QString> target;
    QString refusal;
  };
  // The rows show the order of the checks. farTeacher has the wrong e-mail as well as the wrong
  // school, yet the answer is about authority; teacher, who is within reach, gets as far as the
  // e-mail check.
  const Case cases[] = {
      {root, std::nullopt, "Not authorized to approve this request"},  // cannot create a teacher
      {principal, principal.uid, "Not authorized to approve this request"},
      {principal, farTeacher.uid, "Not authorized to approve this request"},
      {principal, QString("nobody"), "No account has the user ID nobody"},
      {principal, teacher.uid, "The account's e-mail is not the one the request names"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal(service().approveRequest(request(id), c.reviewer, c.target)), c.refusal);
  // The request names an account too: the same checks hold for it.
  await(cloudApp->serverFirestore().doc("admin_requests/" + id).update({{"targetUid", teacher.uid}}));
  // No user is passed here, so the targetUid stored in the request is the one checked.
  EXPECT_EQ(refusal(service().approveRequest(request(id), principal)),
            "The account's e-mail is not the one the request names");
  EXPECT_EQ(request(id).status, AdminRequestStatus::pending);
  EXPECT_EQ(doc("users/" + farTeacher.uid).value("schoolId").toString(), "s2");
  EXPECT_EQ(doc("users/" + teacher.uid).value("status").toString(), "approved");
  EXPECT_EQ(doc("users/" + teacher.uid).value("role").toString(), "teacher");
  EXPECT_FALSE(exists("users/nobody"));

  // A principal request made without a school cannot be approved for a user.
  AppUser schoolless = root;
  schoolless.schoolId = "";
  // The request names the teacher's own e-mail, so that check passes and the missing school is
  // what refuses. The refusal is an ArgumentError, hence the prefix that refusal() puts before the
  // text.
  const QString forPrincipal =
      await(service().createAdminRequest(schoolless, UserRole::principal, teacher.email, "P"));
  EXPECT_EQ(refusal(service().approveRequest(request(forPrincipal), schoolless, teacher.uid)),
            "argument: approveUser: principal/teacherAdmin के लिए असली schoolId दें");
  EXPECT_EQ(request(forPrincipal).status, AdminRequestStatus::pending);
  EXPECT_EQ(auditCount("admin_request_approved"), 0);
}

TEST_F(HierarchyTest, ApprovalWithoutAUserOnlyMarksTheRequest) {
  const QString id = await(service().createAdminRequest(principal, UserRole::teacher, "new@s.in", "New"));
  await(service().approveRequest(request(id), principal));
  EXPECT_EQ(request(id).status, AdminRequestStatus::approved);
  EXPECT_FALSE(doc("admin_requests/" + id).contains("targetUid"));
  const auto audit = await(
      cloudApp->serverFirestore().collection("audit_logs").whereEqualTo("action", "admin_request_approved").get());
  ASSERT_EQ(audit.size(), 1);
  EXPECT_TRUE(audit.docs()[0].data().value("metadata").toMap().value("targetUid").isNull());
}

TEST_F(HierarchyTest, RejectionMarksTheRequestAndItsUser) {
  const QString id = await(service().createAdminRequest(principal, UserRole::teacher, "t@s.in", "T"));
  await(cloudApp->serverFirestore().doc("admin_requests/" + id).update({{"targetUid", teacher.uid}}));
  // Rejecting follows the stored targetUid and does not compare addresses: the request names
  // another e-mail than the teacher's, which would have stopped an approval.
  await(service().rejectRequest(request(id), principal));
  EXPECT_EQ(request(id).status, AdminRequestStatus::rejected);
  EXPECT_EQ(doc("users/" + teacher.uid).value("status").toString(), "rejected");
  EXPECT_EQ(auditCount("admin_request_rejected"), 1);
}

TEST_F(HierarchyTest, ManagingUsersChecksTheStoredTarget) {
  signInAs(principal);  // the changes are the principal's own
  struct Case {
    AppUser actor;
    AppUser target;
    QString refusal;
  };
  const Case cases[] = {
      {principal, principal, "Not authorized to manage Meena"},
      {principal, farTeacher, "Not authorized to manage Asha"},
      {teacher, farTeacher, "Not authorized to manage Asha"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(refusal(service().suspendUser(c.actor, managed(c.target))), c.refusal);
  // Two conditions stand behind the same text. farTeacher is outside the principal's school,
  // although teacherAdmin is a role the principal may give; in the next check the teacher is
  // within reach, but the role is not below the actor's own.
  EXPECT_EQ(
      refusal(service().assignRoleWithHierarchy(principal, UserRole::teacherAdmin, managed(farTeacher))),
      "Cannot assign Teacher Admin");
  EXPECT_EQ(refusal(service().assignRoleWithHierarchy(principal, UserRole::principal, managed(teacher))),
            "Cannot assign Principal Admin");
  EXPECT_EQ(count("audit_logs"), 0);

  // A listed copy that claims another school does not open the stored user.
  ManagedUser forged = managed(farTeacher);
  // Asha's stored profile still says s2, and that is what the service goes by; a list loaded
  // earlier could be out of date in the same way.
  forged.schoolId = "s1";
  EXPECT_EQ(refusal(service().disableUser(principal, forged)), "Not authorized to manage Asha");

  await(service().suspendUser(principal, managed(teacher)));
  EXPECT_EQ(doc("users/" + teacher.uid).value("status").toString(), "suspended");
  await(service().reactivateUser(principal, managed(teacher)));
  EXPECT_EQ(doc("users/" + teacher.uid).value("status").toString(), "approved");
  await(service().assignRoleWithHierarchy(principal, UserRole::teacherAdmin, managed(teacher)));
  EXPECT_EQ(doc("users/" + teacher.uid).value("role").toString(), "teacherAdmin");
  EXPECT_EQ(auditCount("user_suspended") + auditCount("user_reactivated") + auditCount("role_assigned"), 3);
}

TEST_F(HierarchyTest, ApprovalChecksTheAccountTheRoleAndTheTypedSchool) {
  // Passed as extra fields, which addUser inserts last, so pending replaces the approved status in
  // the profile and in the claims made from it.
  const cloud::Map pending{{"status", "pending"}};
  const AppUser applicant = addUser("Kavya", UserRole::teacher, "s1", std::nullopt, pending);
  const AppUser farApplicant = addUser("Dev", UserRole::teacher, "s2", std::nullopt, pending);
  const AppUser ngoApplicant = addUser("Nalini", UserRole::ngoAdmin, "hq", std::nullopt, pending);
  const AppUser ngo = addUser("Nidhi", UserRole::ngoAdmin, "hq", QString("n1"));
  await(cloudApp->serverFirestore().doc("schools/n1school").set({{"name", "One"}, {"ngoId", "n1"}}));
  await(cloudApp->serverFirestore().doc("schools/n2school").set({{"name", "Two"}, {"ngoId", "n2"}}));
  struct Case {
    AppUser actor;
    AppUser account;
    UserRole role;
    std::optional<QString> ngoId, school;
    QString refusal;
  };
  // The rows go through the reach of the account, the role to give and the school to place it in.
  // lumora_open and blank text count as no real school, and a blank NGO ID as none. In the last
  // row the administrator of n1 names a school whose ngoId is n2.
  const Case cases[] = {
      {principal, farApplicant, UserRole::teacher, {}, {}, "Not authorized to manage Dev"},
      {principal, applicant, UserRole::principal, {}, "s1", "Cannot assign Principal Admin"},
      {principal, applicant, UserRole::teacherAdmin, {}, "s2", "Not authorized for school s2"},
      {principal,
       applicant,
       UserRole::teacherAdmin,
       {},
       "lumora_open",
       "argument: approveUser: principal/teacherAdmin के लिए असली schoolId दें"},
      {principal,
       applicant,
       UserRole::teacherAdmin,
       {},
       "  ",
       "argument: approveUser: principal/teacherAdmin के लिए असली schoolId दें"},
      {root,
       ngoApplicant,
       UserRole::ngoAdmin,
       QString(" "),
       {},
       "argument: approveUser: an NGO administrator needs an NGO ID"},
      {ngo, applicant, UserRole::principal, {}, "n2school", "Not authorized for school n2school"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal.toStdString());
    EXPECT_EQ(
        refusal(service().approveUserWithHierarchy(c.actor, c.role, c.ngoId, c.school, managed(c.account))),
        c.refusal);
  }
  for (const AppUser& u : {applicant, farApplicant, ngoApplicant})
    EXPECT_EQ(doc("users/" + u.uid).value("status").toString(), "pending");

  signInAs(principal);  // the claims refresh is the principal's call
  // The typed school is trimmed, so s1 with blanks around it is stored as s1. The NGO ID n7
  // further down is treated the same way.
  await(service().approveUserWithHierarchy(principal, UserRole::teacherAdmin, std::nullopt, QString(" s1 "),
                                           managed(applicant)));
  const cloud::Map approved = doc("users/" + applicant.uid);
  EXPECT_EQ(approved.value("status").toString(), "approved");
  EXPECT_EQ(approved.value("role").toString(), "teacherAdmin");
  EXPECT_EQ(approved.value("schoolId").toString(), "s1");
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(applicant.uid)->claims.value("role").toString(),
            "teacherAdmin");

  // A super administrator approves an account in the role it has, though it could not create it.
  signInAs(root);
  await(service().approveUserWithHierarchy(root, UserRole::teacher, std::nullopt, std::nullopt,
                                           managed(farApplicant)));
  EXPECT_EQ(doc("users/" + farApplicant.uid).value("status").toString(), "approved");
  await(service().approveUserWithHierarchy(root, UserRole::ngoAdmin, QString(" n7 "), std::nullopt,
                                           managed(ngoApplicant)));
  EXPECT_EQ(doc("users/" + ngoApplicant.uid).value("ngoId").toString(), "n7");
  // An NGO administrator places a principal in a school of its own NGO.
  const AppUser principalApplicant = addUser("Prem", UserRole::principal, "s9", std::nullopt, pending);
  signInAs(ngo);
  // The applicant has no ngoId, which leaves the account within the NGO administrator's reach.
  // n1school belongs to n1, so it is allowed and replaces the s9 the profile began with.
  await(service().approveUserWithHierarchy(ngo, UserRole::principal, std::nullopt, QString("n1school"),
                                           managed(principalApplicant)));
  EXPECT_EQ(doc("users/" + principalApplicant.uid).value("schoolId").toString(), "n1school");
}

TEST_F(HierarchyTest, RejectionNeedsAnAccountTheActorMayManage) {
  const AppUser applicant = addUser("Kavya", UserRole::teacher, "s1", std::nullopt, {{"status", "pending"}});
  // farTeacher fails on the school. In the next check the teacher shares the applicant's school
  // but has the same role, and managing needs a higher one.
  EXPECT_EQ(refusal(service().rejectUserWithHierarchy(principal, managed(farTeacher))),
            "Not authorized to manage Asha");
  EXPECT_EQ(refusal(service().rejectUserWithHierarchy(teacher, managed(applicant))),
            "Not authorized to manage Kavya");
  EXPECT_EQ(doc("users/" + applicant.uid).value("status").toString(), "pending");
  signInAs(principal);
  await(service().rejectUserWithHierarchy(principal, managed(applicant)));
  EXPECT_EQ(doc("users/" + applicant.uid).value("status").toString(), "rejected");
  // The rejection has to reach the login's claims as well as the profile, or the two would
  // disagree about the account.
  EXPECT_EQ(cloudApp->identityAdmin()->findByUid(applicant.uid)->claims.value("status").toString(),
            "rejected");
}

TEST_F(HierarchyTest, ManageableUsersAreThoseTheActorMayManage) {
  QList<QList<ManagedUser>> seen;
  auto stream = service().watchManageableUsers(principal);
  auto sub = stream.listen([&seen](const auto& users) { seen << users; });
  // Waits for a second list and judges only the last, so it does not matter what the first one
  // held.
  ASSERT_TRUE(lumora::test::spinUntil([&] { return seen.size() >= 2; }));
  // Of the fixture's accounts only teacher is left: root ranks higher, farTeacher is in s2 and the
  // principal is the actor.
  ASSERT_EQ(seen.last().size(), 1);
  EXPECT_EQ(seen.last()[0].uid, teacher.uid);
}

namespace {

class UsersTest : public AdminFixture {
 protected:
  UserManagementService& service() { return read(userManagementServiceProvider); }
  QString cacheText() { return settings().get(UserManagementService::kCacheKey).toString(); }
};

}  // namespace

TEST_F(UsersTest, TheFullListIsCachedAndShownFirstNextTime) {
  addUser("Meena", UserRole::principal, "s1", std::nullopt, {{"createdAt", cloud::Timestamp::now()}});
  addUser("Ravi", UserRole::teacher);
  QList<QList<ManagedUser>> seen;
  {
    auto stream = service().watchAllUsers();
    auto sub = stream.listen([&seen](const auto& users) { seen << users; });
    ASSERT_TRUE(lumora::test::spinUntil([&] { return seen.size() >= 2; }));
  }
  EXPECT_TRUE(seen[0].isEmpty());  // nothing cached yet
  ASSERT_EQ(seen[1].size(), 4);  // with the first administrator's profile and the office's
  EXPECT_EQ(seen[1][0].name, "Meena");  // the one with a creation time first

  // The test has not called _cacheUsers: watching the list is what filled the cache.
  const QList<ManagedUser> cached = UserManagementService::_loadCachedUsers();
  ASSERT_EQ(cached.size(), 4);
  EXPECT_EQ(cached[0], seen[1][0]);
  EXPECT_TRUE(cacheText().contains("meena@school.in"));

  UserManagementService::clearCachedUsers();
  EXPECT_FALSE(settings().contains(UserManagementService::kCacheKey));
}

TEST_F(UsersTest, HeadCountsGoIntoExistingAnalyticsOnly) {
  QList<ManagedUser> users;
  auto add = [&users](UserRole role, int n) {
    for (int i = 0; i < n; ++i) {
      ManagedUser u;
      u.uid = UserRoleX::name(role) + QString::number(i);
      u.role = role;
      users << u;
    }
  };
  add(UserRole::principal, 2);
  add(UserRole::teacherAdmin, 1);
  add(UserRole::teacher, 3);
  add(UserRole::parent, 4);
  add(UserRole::student, 10);
  add(UserRole::publicUser, 1);
  UserManagementService::_cacheUsers(users);
  // Without an analytics entry the counts go nowhere; caching does not create one.
  EXPECT_FALSE(settings().contains(UserManagementService::kAnalyticsKey));

  settings().put(UserManagementService::kAnalyticsKey, R"({"totalSchools":7,"totalAdmins":0})");
  UserManagementService::_cacheUsers(users);
  // The 2 principals and 1 teacher administrator make 3 admins. The public user is counted nowhere
  // and totalSchools keeps its 7. The text is compared whole, so the order of the keys counts too.
  EXPECT_EQ(settings().get(UserManagementService::kAnalyticsKey).toString(),
            R"({"totalSchools":7,"totalAdmins":3,"totalStudents":10,"totalTeachers":3,"totalParents":4})");
}

TEST_F(UsersTest, ASchoolsLiveListMergesIntoTheCache) {
  auto user = [](const QString& uid, const QString& school, const QString& name) {
    ManagedUser u;
    u.uid = uid;
    u.schoolId = school;
    u.name = name;
    return u;
  };
  UserManagementService::_cacheUsers({user("a1", "A", "a"), user("b1", "B", "old"), user("a2", "A", "a")});
  // Merging goes by uid: b1 is replaced where it stands, b2 is new and goes to the end, and the
  // users of school A stay although the merged list does not name them.
  UserManagementService::_mergeCacheUsers({user("b1", "B", "new"), user("b2", "B", "added")});
  QStringList order;
  for (const ManagedUser& u : UserManagementService::_loadCachedUsers()) order << u.uid + ":" + u.name;
  EXPECT_EQ(order, (QStringList{"a1:a", "b1:new", "a2:a", "b2:added"}));

  // A list cut off in the middle cannot be parsed and reads as empty instead of throwing.
  settings().put(UserManagementService::kCacheKey, "[{\"uid\":");
  EXPECT_TRUE(UserManagementService::_loadCachedUsers().isEmpty());
}

TEST_F(UsersTest, ApprovalNeedsARealSchoolForSchoolAdministrators) {
  const AppUser root = addUser("Root", UserRole::superAdmin, "hq");
  const AppUser principal = addUser("Meena", UserRole::principal, "s1");
  const AppUser u = addUser("Ravi", UserRole::publicUser, "s1");
  for (const QString& school : {QString("  "), QString("lumora_open")}) {
    EXPECT_THROW(await(service().approveUser(root, std::nullopt, UserRole::principal, school, u.uid)),
                 ArgumentError);
  }
  signInAs(principal);  // the approval is the principal's own
  // For a teacher the school may be left out, unlike for the principal above.
  await(service().approveUser(principal, std::nullopt, UserRole::teacher, std::nullopt, u.uid));
  const cloud::Map stored = doc("users/" + u.uid);
  EXPECT_EQ(stored.value("role").toString(), "teacher");
  EXPECT_EQ(stored.value("schoolId").toString(), "s1");  // untouched without a school id
  EXPECT_ANY_THROW(await(service().assignRole(root, UserRole::teacher, "nobody")));
}

TEST_F(UsersTest, SignOutRemovesTheCachedList) {
  UserManagementService::_cacheUsers({ManagedUser{}});
  ASSERT_TRUE(settings().contains(UserManagementService::kCacheKey));
  // The cached list holds names and e-mails of other people, so it must not stay on the device for
  // whoever signs in next.
  await(read(authSessionProvider).signOut());
  EXPECT_FALSE(settings().contains(UserManagementService::kCacheKey));
}
