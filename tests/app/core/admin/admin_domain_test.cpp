/*
 * Checks the rules of the admin domain on values built in place, with no database behind them:
 * which permission keys a role may hand out, who may manage whom, and how stored documents turn
 * into users, requests, grants and custom roles. Documents are plain cloud::Map values handed to
 * fromFirestore, so missing, unknown and mistyped fields can be tried one by one. The last two
 * tests share a fixture with a fake clock, because the end of temporary keys is compared with the
 * current time.
 */
#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/admin_request.h"
#include "core/admin/domain/custom_role.h"
#include "core/admin/domain/permission_templates.h"
#include "core/admin/domain/state_error.h"
#include "core/admin/domain/temporary_access_grant.h"
#include "core/admin/services/granular_permission_service.h"
#include "core/admin/services/hierarchical_admin_service.h"
#include "core/admin/services/temporary_access_service.h"
#include "core/auth/domain/role_hierarchy.h"
#include "kit/clock.h"
#include "kit/json.h"

#include "cloud/value.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

// Sets add up on the way down: a key in a lower role's base set is allowed without being listed
// again for the higher role, while nothing comes down from above.
TEST(AdminDomain, DownwardKeysFollowTheChainBelowTheRole) {
  struct Case {
    UserRole role;
    QString key;
    bool allowed;
  };
  const Case cases[] = {
      {UserRole::teacherAdmin, "attendance.edit", true},  // own base set
      {UserRole::teacherAdmin, "attendance.view", true},  // teacher's, below it
      {UserRole::teacherAdmin, "fees.view", false},       // principal's, above it
      {UserRole::principal, "fees.view", true},          {UserRole::principal, "exam.create", true},
      {UserRole::principal, "exam.export", false},  // in no base set below super administrators
      {UserRole::ngoAdmin, "reports.print", true},       {UserRole::superAdmin, "sports.edit", true},
      {UserRole::teacher, "attendance.edit", false},     {UserRole::parent, "student.view", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdminAccess::downwardKeys(c.role).contains(c.key), c.allowed)
        << qPrintable(UserRoleX::name(c.role)) << " " << qPrintable(c.key);
  }
  EXPECT_EQ(AdminAccess::downwardKeys(UserRole::superAdmin).size(), 45);
}

TEST(AdminDomain, KeyChecksNameTheRefusedKey) {
  // Hands back the message of the StateError, or an empty string when the keys are accepted.
  // Another exception type is not caught and fails the test.
  auto refusal = [](UserRole role, PermissionSet keys) -> QString {
    try {
      AdminAccess::requireKeysWithin(role, keys);
    } catch (const StateError& e) {
      return e.message();
    }
    return {};
  };
  // attendance.view is within a teacher administrator's reach, so the message has to name the
  // second key and not simply the first one given.
  EXPECT_EQ(refusal(UserRole::teacherAdmin, {"attendance.view", "fees.view"}),
            "Not authorized to give permission fees.view");
  EXPECT_EQ(refusal(UserRole::superAdmin, {"fees.fly"}), "Unknown permission fees.fly");
  EXPECT_EQ(refusal(UserRole::principal, PermissionTemplates::financeAdmin().permissions), "");
}

TEST(AdminDomain, ManageRuleNeedsAnotherUserBelowInAReachableSchool) {
  AppUser principal;
  principal.uid = "p1";
  principal.role = UserRole::principal;
  principal.schoolId = "s1";
  ManagedUser teacher;
  teacher.uid = "t1";
  teacher.role = UserRole::teacher;
  teacher.schoolId = "s1";
  EXPECT_TRUE(AdminAccess::mayManage(principal, teacher));
  // Each refused copy starts from the accepted teacher and changes one field, so the refusal can
  // only come from that field.
  ManagedUser elsewhere = teacher;
  elsewhere.schoolId = "s2";
  EXPECT_FALSE(AdminAccess::mayManage(principal, elsewhere));
  ManagedUser self = teacher;
  self.uid = "p1";
  EXPECT_FALSE(AdminAccess::mayManage(principal, self));
  ManagedUser peer = teacher;
  peer.role = UserRole::principal;
  EXPECT_FALSE(AdminAccess::mayManage(principal, peer));
}

// A missing school is filled in as school_001, so comparing schoolId alone would place everybody
// without a school in that one. Reach has to rest on what was really stored.
TEST(AdminDomain, ASchoolIdNeverStoredReachesNoSchool) {
  auto actor = [](UserRole role, std::optional<QString> school, std::optional<QString> ngo = std::nullopt) {
    AppUser u;
    u.uid = "actor";
    u.role = role;
    u.schoolIdDefaulted = !school;
    if (school) u.schoolId = *school;
    u.ngoId = ngo;
    return u;
  };
  // Targets are built through fromFirestore, so the flag for a filled-in school is set by the
  // reader and not by the test.
  auto target = [](std::optional<QString> school, std::optional<QString> ngo = std::nullopt) {
    cloud::Map data{{"role", "teacher"}};
    if (school) data.insert("schoolId", *school);
    if (ngo) data.insert("ngoId", *ngo);
    return ManagedUser::fromFirestore("t", data);
  };
  struct Case {
    const char* what;
    AppUser actor;
    ManagedUser target;
    bool reaches;
  };
  // Two principal rows carry the text school_001 on both sides: with a target that never stored it
  // the answer is false, with both stored it is true. For an NGO administrator a foreign ngoId
  // refuses, while a target with no ngoId is reached.
  const Case cases[] = {
      {"same school", actor(UserRole::principal, "s1"), target("s1"), true},
      {"other school", actor(UserRole::principal, "s1"), target("s2"), false},
      {"target without school", actor(UserRole::principal, "school_001"), target(std::nullopt), false},
      {"both without school", actor(UserRole::principal, std::nullopt), target(std::nullopt), false},
      {"actor without school", actor(UserRole::teacherAdmin, std::nullopt), target("school_001"), false},
      {"stored demo school", actor(UserRole::principal, "school_001"), target("school_001"), true},
      {"super administrator", actor(UserRole::superAdmin, std::nullopt), target(std::nullopt), true},
      {"own NGO", actor(UserRole::ngoAdmin, std::nullopt, "n1"), target(std::nullopt, "n1"), true},
      {"other NGO", actor(UserRole::ngoAdmin, std::nullopt, "n1"), target("s1", "n2"), false},
      {"target of no NGO", actor(UserRole::ngoAdmin, std::nullopt, "n1"), target("s1"), true},
      {"parent", actor(UserRole::parent, "s1"), target("s1"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AdminAccess::reaches(c.actor, c.target), c.reaches) << c.what;
    // Each target is a teacher and no uid equals the actor's, so mayManage comes down to reach and
    // rank here.
    EXPECT_EQ(AdminAccess::mayManage(c.actor, c.target),
              c.reaches && RoleHierarchy::canManageRole(c.actor.role, UserRole::teacher))
        << c.what;
  }
}

TEST(AdminDomain, TheDefaultSchoolIsToldApartInEveryCopyOfAProfile) {
  const ManagedUser bare = ManagedUser::fromFirestore("u", {});
  EXPECT_TRUE(bare.schoolIdDefaulted);
  EXPECT_EQ(bare.storedSchoolId(), std::nullopt);
  const ManagedUser placed = ManagedUser::fromFirestore("u", {{"schoolId", "school_001"}});
  EXPECT_FALSE(placed.schoolIdDefaulted);
  EXPECT_EQ(placed.storedSchoolId(), QString("school_001"));
  EXPECT_EQ(ManagedUser::fromFirestore("u", {{"schoolId", "  "}}).storedSchoolId(), std::nullopt);
  // The cached list keeps the difference.
  for (const ManagedUser& u : {bare, placed}) {
    // Goes through JSON text, as the cache does, so the flag has to survive in the text and not
    // only in memory.
    const QVariant copy = *kit::decodeJson(kit::encodeJson(QVariant::fromValue(u.toJson())));
    const cloud::Map cached = cloud::Map::fromVariantMap(copy.toMap());
    EXPECT_EQ(ManagedUser::fromFirestore("u", cached).schoolIdDefaulted, u.schoolIdDefaulted);
  }

  AppUser profile;
  profile.uid = "u";
  profile.name = "n";
  profile.schoolIdDefaulted = true;
  const auto copy = AppUser::fromJsonText(profile.toJsonText());
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, profile);
  EXPECT_EQ(copy->schoolId, "school_001");
  EXPECT_EQ(copy->storedSchoolId(), std::nullopt);
  // The default is written as null instead of school_001. If the filled-in text were written,
  // reading it back would make it look like a stored school, and storedSchoolId above would return
  // it.
  EXPECT_TRUE(profile.toJsonText().contains(R"("schoolId":null)"));
}

TEST(AdminDomain, TemplatesAndLentBundles) {
  QStringList ids;
  for (const auto& t : PermissionTemplates::all()) ids << t.id;
  EXPECT_EQ(ids, (QStringList{"exam_admin", "attendance_admin", "library_admin", "finance_admin",
                              "hostel_admin", "transport_admin"}));
  EXPECT_EQ(PermissionTemplates::byId("finance_admin")->nameHi, "वित्त एडमिन");
  EXPECT_FALSE(PermissionTemplates::byId("Finance_admin").has_value());

  const PermissionSet lent = TemporaryRoleTypeX::defaultPermissions(TemporaryRoleType::teacherAdmin);
  EXPECT_EQ(lent.size(), 16);
  EXPECT_EQ(lent.keys().first(), "attendance.view");
  EXPECT_TRUE(TemporaryRoleTypeX::defaultPermissions(TemporaryRoleType::custom).isEmpty());
}

TEST(AdminDomain, EndOfAGrant) {
  const kit::LocalDateTime start(2026, 3, 1, 10, 0);
  EXPECT_EQ(TemporaryAccessService::endDateFromDuration(TempAccessDuration::threeDays, start),
            kit::LocalDateTime(2026, 3, 4, 10, 0));
  // The custom choice has no length of its own here and gets 168 hours, which is seven days.
  EXPECT_EQ(TemporaryAccessService::endDateFromDuration(TempAccessDuration::custom, start), start + 168h);
  EXPECT_EQ(TemporaryAccessService::endDateFromDuration(TempAccessDuration::thirtyDays, start), start + 720h);
}

TEST(AdminDomain, StoredNamesThatNameNoMemberFallBack) {
  const cloud::Map grantData{
      {"roleType", "financeadmin"}, {"status", "approved"}, {"permissions", cloud::Array{}}};
  const TemporaryAccessGrant grant = TemporaryAccessGrant::fromFirestore("g1", grantData);
  // An unreadable role type becomes custom, whose default bundle is empty, so an unknown name does
  // not bring the default keys of another role.
  EXPECT_EQ(grant.roleType, TemporaryRoleType::custom);
  EXPECT_EQ(grant.status, TemporaryAccessStatus::pending);

  // The fallbacks differ by field: boss as the asking role reads as principal, while done as a
  // status reads as pending, so the request still waits for a decision.
  const cloud::Map requestData{{"requestedRole", "Teacher"}, {"requestedByRole", "boss"}, {"status", "done"}};
  const AdminRequest request = AdminRequest::fromFirestore("r1", requestData);
  EXPECT_EQ(request.requestedRole, UserRole::teacher);
  EXPECT_EQ(request.requestedByRole, UserRole::principal);
  EXPECT_EQ(request.status, AdminRequestStatus::pending);
  EXPECT_TRUE(request.assignedClasses.isEmpty());

  // An unknown name falls back, but a value of the wrong type, here a number where text belongs,
  // throws.
  EXPECT_THROW(AdminRequest::fromFirestore("r2", {{"targetName", 5}}), std::invalid_argument);
}

TEST(AdminDomain, ManagedUserReadsRolesWithoutCaseAndFillsDefaults) {
  struct Case {
    std::optional<QString> stored;
    UserRole role;
  };
  // Case does not matter in a stored role. Text that names no role and a missing role both read as
  // student, so bad data does not turn anybody into an administrator.
  for (const Case& c :
       {Case{"TEACHERADMIN", UserRole::teacherAdmin}, Case{"teacheradmin", UserRole::teacherAdmin},
        Case{"Head of Maths", UserRole::student}, Case{std::nullopt, UserRole::student}}) {
    cloud::Map data;
    if (c.stored) data.insert("role", *c.stored);
    EXPECT_EQ(ManagedUser::fromFirestore("u", data).role, c.role) << qPrintable(c.stored.value_or("none"));
  }
  const ManagedUser bare = ManagedUser::fromFirestore("u", {});
  EXPECT_EQ(bare.name, "User");
  EXPECT_EQ(bare.email, "");
  EXPECT_EQ(bare.schoolId, "school_001");
  EXPECT_EQ(bare.mobile, "");
}

TEST(AdminDomain, CustomRoleWritesOptionalTextsOnlyWhenPresent) {
  CustomRole role{"s1", "Clerk", std::nullopt, std::nullopt, {"fees.view"}, "p1"};
  const cloud::Map stored = role.toFirestore();
  EXPECT_EQ(stored.keys(), (QStringList{"schoolId", "name", "permissions", "createdByUid", "createdAt"}));
  cloud::Map back = stored;
  back.insert("createdAt", cloud::Timestamp::now());
  EXPECT_EQ(CustomRole::fromFirestore(back), role);
}

TEST(AdminDomain, HierarchyTreeGroupsByRoleInHierarchyOrder) {
  EXPECT_TRUE(HierarchicalAdminService::buildHierarchyTree({}).isEmpty());
  ManagedUser t1, t2, p, pub;
  t1.uid = "t1";
  t1.role = UserRole::teacher;
  t2.uid = "t2";
  t2.role = UserRole::teacher;
  p.uid = "p";
  p.role = UserRole::principal;
  pub.uid = "x";
  pub.role = UserRole::publicUser;
  const auto nodes = HierarchicalAdminService::buildHierarchyTree({t1, p, t2, pub});
  // Four users give two groups: the public user is left out, and roles without users get no node.
  // ASSERT stops here because the lines below index into the list.
  ASSERT_EQ(nodes.size(), 2);
  EXPECT_EQ(nodes[0].role, UserRole::principal);
  EXPECT_EQ(nodes[1].role, UserRole::teacher);
  EXPECT_EQ(nodes[1].users[0].uid, "t1");
  EXPECT_EQ(nodes[1].users[1].uid, "t2");
}

class EffectiveKeysTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::Clock::setInstance(&clock); }
  // The global pointer refers to a member of this fixture and must be cleared before the fixture
  // is destroyed, or later code would read a dead clock.
  void TearDown() override { kit::Clock::setInstance(nullptr); }
  cloud::Timestamp inHours(int hours) {
    return cloud::Timestamp::fromMicros(clock.nowMicros() + qint64(hours) * 3'600'000'000LL);
  }
  kit::FakeClock clock;
};

TEST_F(EffectiveKeysTest, TemporaryKeysEndExactlyAtTheirEnd) {
  struct Case {
    std::optional<int> endInHours;
    bool counts;
  };
  // The end is exclusive: keys whose end equals the current time no longer count. Without
  // tempExpiresAt they have no end.
  for (const Case& c : {Case{1, true}, Case{0, false}, Case{-3, false}, Case{std::nullopt, true}}) {
    cloud::Map data{{"tempPermissions", cloud::Array{"library.view"}}};
    if (c.endInHours) data.insert("tempExpiresAt", inHours(*c.endInHours));
    const PermissionSet keys = GranularPermissionService::effectivePermissionsOf(UserRole::student, data);
    EXPECT_EQ(keys.contains("library.view"), c.counts) << c.endInHours.value_or(999);
  }
}

TEST_F(EffectiveKeysTest, ExtrasOnlyAdd) {
  const cloud::Map data{{"templatePermissions", cloud::Array{"fees.view"}},
                        {"permissionOverrides", cloud::Array{"hostel.view"}},
                        {"customPermissions", cloud::Array{}}};
  EXPECT_EQ(GranularPermissionService::effectivePermissionsOf(UserRole::student, data).keys(),
            (QStringList{"fees.view", "hostel.view"}));
  // For a teacher the extras join the role's own keys, since two extras alone could not give 45.
  EXPECT_EQ(GranularPermissionService::effectivePermissionsOf(UserRole::teacher, data).size(), 45);
}
