/*
 * Checks the role rules from the bare ranking up to access to a school: who outranks whom, whom a
 * role may create or manage, and which schools it may enter. The expectations are written out as
 * tables, so a changed rule shows up as a single named cell or case. Rank alone does not decide
 * these rights, and UserRoleX must give the same answers as RoleHierarchy.
 */
#include "core/auth/domain/role_hierarchy.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

using R = UserRole;

TEST(RoleHierarchyTest, RankFollowsLevels) {
  // A smaller level means a higher rank, so 99 puts publicUser below student.
  EXPECT_EQ(RoleHierarchy::levelOf(R::publicUser), 99);
  EXPECT_TRUE(RoleHierarchy::isHigherThan(R::student, R::publicUser));
  EXPECT_TRUE(RoleHierarchy::isHigherThan(R::superAdmin, R::ngoAdmin));
  EXPECT_FALSE(RoleHierarchy::isHigherThan(R::parent, R::teacher));
  // The comparison is strict: a role does not outrank itself.
  for (R role : UserRoleX::values()) EXPECT_FALSE(RoleHierarchy::isHigherThan(role, role));
}

// Order matters in these comparisons: principal lists parent before student, teacherAdmin student
// before parent.
TEST(RoleHierarchyTest, CreationListsKeepTheirOrder) {
  EXPECT_EQ(RoleHierarchy::assignableRoles(R::superAdmin), (QList<R>{R::ngoAdmin, R::principal}));
  EXPECT_EQ(RoleHierarchy::assignableRoles(R::ngoAdmin), (QList<R>{R::principal}));
  EXPECT_EQ(RoleHierarchy::assignableRoles(R::principal),
            (QList<R>{R::teacherAdmin, R::teacher, R::parent, R::student}));
  EXPECT_EQ(RoleHierarchy::assignableRoles(R::teacherAdmin), (QList<R>{R::teacher, R::student, R::parent}));
  for (R role : {R::teacher, R::parent, R::student, R::publicUser}) {
    EXPECT_TRUE(RoleHierarchy::assignableRoles(role).isEmpty());
  }
  // The lists are shared tables: callers get them read-only.
  static_assert(
      std::is_const_v<std::remove_reference_t<decltype(RoleHierarchy::assignableRoles(R::teacher))>>);
  EXPECT_EQ(UserRoleX::assignableRoles(R::teacherAdmin), RoleHierarchy::assignableRoles(R::teacherAdmin));
}

TEST(RoleHierarchyTest, CreationAndManagementMatchTheTables) {
  // Rows: actor; columns: target in role order. 'c' = may create (and manage), 'm' = may manage only.
  struct Row {
    R actor;
    // One character per target, in the order of UserRoleX::values(). The string needs as many
    // characters as there are roles, since the loop reads it by the target's index.
    const char* cells;
  };
  // The superAdmin row ".ccmmmmm" reads: not itself, create ngoAdmin and principal, only manage
  // the five after them. The teacher row is all dots although parent and student come below
  // teacher in the hierarchy, so a higher rank does not by itself allow managing.
  const Row rows[] = {
      {R::superAdmin, ".ccmmmmm"},   {R::ngoAdmin, "..cmmmmm"},   {R::principal, "...ccccm"},
      {R::teacherAdmin, "....cccm"}, {R::teacher, "........"},    {R::parent, "........"},
      {R::student, "........"},      {R::publicUser, "........"},
  };
  for (const Row& row : rows) {
    for (qsizetype t = 0; t < UserRoleX::values().size(); ++t) {
      const R target = UserRoleX::values().at(t);
      SCOPED_TRACE(UserRoleX::name(row.actor).toStdString() + " -> " + UserRoleX::name(target).toStdString());
      const char cell = row.cells[t];
      EXPECT_EQ(RoleHierarchy::canCreateRole(row.actor, target), cell == 'c');
      // Whoever may create a role may also manage it, so both 'c' and 'm' count here.
      EXPECT_EQ(RoleHierarchy::canManageRole(row.actor, target), cell != '.');
      EXPECT_EQ(UserRoleX::canCreateRole(row.actor, target), cell == 'c');
      EXPECT_EQ(UserRoleX::canManageUserRole(row.actor, target), cell != '.');
    }
  }
}

TEST(RoleHierarchyTest, SchoolAccess) {
  struct Case {
    const char* what;
    std::optional<QString> actorNgo;
    R role;
    QString actorSchool;
    QString targetSchool;
    std::optional<QString> targetNgo;
    bool expected;
  };
  const QString a = QStringLiteral("school_a");
  const QString b = QStringLiteral("school_b");
  const QString ngo1 = QStringLiteral("ngo_1");
  const QString ngo2 = QStringLiteral("ngo_2");
  // An ngoAdmin is refused only when both sides name an ngo and the two differ; if either is
  // missing, access is granted. principal, teacherAdmin and teacher need an identical school id,
  // so "School_A" does not match "school_a". Parent, student and publicUser are refused even at
  // their own school.
  const Case cases[] = {
      {"super admin, any school", std::nullopt, R::superAdmin, a, b, ngo2, true},
      {"ngo admin without ngo", std::nullopt, R::ngoAdmin, a, b, ngo2, true},
      {"ngo admin, target without ngo", ngo1, R::ngoAdmin, a, b, std::nullopt, true},
      {"ngo admin, same ngo", ngo1, R::ngoAdmin, a, b, ngo1, true},
      {"ngo admin, other ngo", ngo1, R::ngoAdmin, a, b, ngo2, false},
      {"principal, own school", std::nullopt, R::principal, a, a, std::nullopt, true},
      {"principal, other school", std::nullopt, R::principal, a, b, std::nullopt, false},
      {"teacher admin, case differs", std::nullopt, R::teacherAdmin, a, QStringLiteral("School_A"),
       std::nullopt, false},
      {"teacher, own school", std::nullopt, R::teacher, a, a, std::nullopt, true},
      {"parent, own school", std::nullopt, R::parent, a, a, std::nullopt, false},
      {"student, own school", std::nullopt, R::student, a, a, std::nullopt, false},
      {"public user, own school", std::nullopt, R::publicUser, a, a, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RoleHierarchy::canAccessSchool(c.actorNgo, c.role, c.actorSchool, c.targetSchool, c.targetNgo),
              c.expected);
  }
}

TEST(RoleHierarchyTest, HierarchyOrderAndAdminAccess) {
  EXPECT_EQ(RoleHierarchy::hierarchyOrder(), (QList<R>{R::superAdmin, R::ngoAdmin, R::principal,
                                                       R::teacherAdmin, R::teacher, R::parent, R::student}));
  // Runs over all roles and not over hierarchyOrder(), which leaves publicUser out; that role has
  // to be refused too.
  for (R role : UserRoleX::values()) {
    const bool admin =
        role == R::superAdmin || role == R::ngoAdmin || role == R::principal || role == R::teacherAdmin;
    EXPECT_EQ(RoleHierarchy::canAccessHierarchicalAdmin(role), admin) << UserRoleX::name(role).toStdString();
  }
}

}  // namespace
