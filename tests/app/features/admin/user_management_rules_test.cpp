/*
 * Runs the rules of UserManagementRules over tables of actors and accounts, without a page or a
 * database. An actor is filled in directly, while an account goes through
 * ManagedUser::fromFirestore, so a missing key is tested as the users collection would hold it.
 * The first two tests cover what an actor may do to one account, the third which accounts a list
 * holds and how many count as blocked, and the last what the dialogs start with and which roles
 * need which field. Lists are compared in order, so the order of buttons, roles and rows is part
 * of what is checked.
 */
#include "features/admin/domain/user_management_rules.h"

#include "cloud/value.h"

#include <gtest/gtest.h>

namespace {

// The uid is fixed to "me", so an account made with that uid stands for the actor's own one.
AppUser actorOf(UserRole role, std::optional<QString> school, std::optional<QString> ngo = std::nullopt) {
  AppUser u;
  u.uid = "me";
  u.role = role;
  // Without a school the field keeps the value AppUser starts with, and this flag is what marks it
  // as not really given.
  u.schoolIdDefaulted = !school;
  if (school) u.schoolId = *school;
  u.ngoId = ngo;
  return u;
}

// An account as the users collection holds it (no "schoolId" key when `school` is none).
ManagedUser account(const QString& uid, UserRole role, UserAccountStatus status,
                    std::optional<QString> school, std::optional<QString> ngo = std::nullopt) {
  // Role and status go in as their stored names and are parsed back by fromFirestore; the uid
  // doubles as the name.
  cloud::Map data{
      {"name", uid}, {"role", UserRoleX::name(role)}, {"status", UserAccountStatusX::name(status)}};
  if (school) data.insert("schoolId", *school);
  if (ngo) data.insert("ngoId", *ngo);
  return ManagedUser::fromFirestore(uid, data);
}

QStringList uidsOf(const QList<ManagedUser>& users) {
  QStringList out;
  for (const ManagedUser& u : users) out << u.uid;
  return out;
}

}  // namespace

TEST(UserManagementRules, TheButtonsFollowTheStatusAndAppearOnlyOnManageableAccounts) {
  using A = UserAction;
  // These four come after the buttons that depend on the status. A pending account therefore
  // expects approve, reject, assignRole, deleteForever, resetPassword, remove, in that order,
  // while a disabled or suspended one expects just these four.
  const QList<A> always{A::assignRole, A::deleteForever, A::resetPassword, A::remove};
  const AppUser principal = actorOf(UserRole::principal, "s1");
  struct Case {
    const char* what;
    AppUser actor;
    ManagedUser user;
    QList<A> actions;
  };
  // The status rows share one principal and one school, so only the status changes the result. The
  // rows expecting an empty list each break one condition: the account is the actor's own, its
  // role is out of the actor's reach, it has no school, or it belongs to another NGO.
  const Case cases[] = {
      {"pending", principal, account("t", UserRole::teacher, UserAccountStatus::pending, "s1"),
       QList<A>{A::approve, A::reject} + always},
      {"approved", principal, account("t", UserRole::teacher, UserAccountStatus::approved, "s1"),
       QList<A>{A::disable} + always},
      {"rejected", principal, account("t", UserRole::teacher, UserAccountStatus::rejected, "s1"),
       QList<A>{A::approve} + always},
      {"disabled", principal, account("t", UserRole::teacher, UserAccountStatus::disabled, "s1"), always},
      {"suspended", principal, account("t", UserRole::teacher, UserAccountStatus::suspended, "s1"), always},
      {"own tile", principal, account("me", UserRole::principal, UserAccountStatus::approved, "s1"), {}},
      {"pending super administrator",
       principal,
       account("r", UserRole::superAdmin, UserAccountStatus::pending, "s1"),
       {}},
      {"another principal",
       principal,
       account("p", UserRole::principal, UserAccountStatus::pending, "s1"),
       {}},
      {"teacher without a school",
       principal,
       account("t", UserRole::teacher, UserAccountStatus::pending, {}),
       {}},
      {"teacher administrator and a parent", actorOf(UserRole::teacherAdmin, "s1"),
       account("g", UserRole::parent, UserAccountStatus::approved, "s1"), QList<A>{A::disable} + always},
      {"NGO administrator and another NGO's principal",
       actorOf(UserRole::ngoAdmin, {}, "n1"),
       account("p", UserRole::principal, UserAccountStatus::pending, "s1", "n2"),
       {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UserManagementRules::actionsFor(c.actor, c.user), c.actions) << c.what;
  }
}

TEST(UserManagementRules, ApprovingOffersTheAccountsRoleFirstThenTheActorsAssignableRoles) {
  using R = UserRole;
  struct Case {
    R actor;
    R account;
    QList<R> approve;
  };
  // The expected list is the account's role followed by the actor's assignable roles without it. A
  // principal may assign teacherAdmin, teacher, parent and student: a teacher account moves
  // teacher to the front and still gives four entries, while publicUser is not among them and is
  // put before all four, giving five.
  const Case cases[] = {
      {R::principal, R::teacher, {R::teacher, R::teacherAdmin, R::parent, R::student}},
      {R::principal, R::publicUser, {R::publicUser, R::teacherAdmin, R::teacher, R::parent, R::student}},
      {R::superAdmin, R::teacher, {R::teacher, R::ngoAdmin, R::principal}},
      {R::superAdmin, R::principal, {R::principal, R::ngoAdmin}},
      {R::teacherAdmin, R::student, {R::student, R::teacher, R::parent}},
      {R::ngoAdmin, R::teacher, {R::teacher, R::principal}},
  };
  for (const Case& c : cases) {
    // Actor and account share one school in each row, so the rows differ in the two roles alone.
    const AppUser actor = actorOf(c.actor, "s1");
    EXPECT_EQ(
        UserManagementRules::approveRoles(actor, account("u", c.account, UserAccountStatus::pending, "s1")),
        c.approve)
        << qPrintable(UserRoleX::name(c.actor)) << " / " << qPrintable(UserRoleX::name(c.account));
  }
  // Assigning offers only what the actor may create; nobody gets all eight roles.
  EXPECT_EQ(UserManagementRules::assignRoles(actorOf(R::superAdmin, {})),
            (QList<R>{R::ngoAdmin, R::principal}));
  EXPECT_TRUE(UserManagementRules::assignRoles(actorOf(R::teacher, "s1")).isEmpty());
}

TEST(UserManagementRules, TheListHoldsTheAccountsWithinReachAndTheChipsCountThem) {
  const QList<ManagedUser> users{
      account("me", UserRole::principal, UserAccountStatus::approved, "s1"),
      account("root", UserRole::superAdmin, UserAccountStatus::pending, "s1"),
      account("t1", UserRole::teacher, UserAccountStatus::disabled, "s1", "n1"),
      account("t2", UserRole::teacher, UserAccountStatus::rejected, "s2", "n2"),
      account("p2", UserRole::principal, UserAccountStatus::pending, "s2", "n1"),
      account("loose", UserRole::teacher, UserAccountStatus::pending, {}),
  };
  struct Case {
    const char* what;
    AppUser actor;
    std::optional<UserRole> role;
    QStringList listed;
    qsizetype blocked;
  };
  // Being listed is wider than being manageable: the principal sees "root" here although the first
  // test offers no button for such an account. For the NGO administrator of n1, accounts without
  // an ngoId stay in and only "t2" of n2 drops out. Blocked means disabled or rejected, not
  // pending, so the super administrator counts t1 and t2, which makes 2. A principal without a
  // school gets nothing, not even "loose", which has no school either.
  const Case cases[] = {
      {"principal", actorOf(UserRole::principal, "s1"), {}, {"me", "root", "t1"}, 1},
      {"principal without a school", actorOf(UserRole::principal, {}), {}, {}, 0},
      {"super administrator",
       actorOf(UserRole::superAdmin, {}),
       {},
       {"me", "root", "t1", "t2", "p2", "loose"},
       2},
      {"principals only", actorOf(UserRole::superAdmin, {}), UserRole::principal, {"me", "p2"}, 0},
      {"NGO administrator",
       actorOf(UserRole::ngoAdmin, {}, "n1"),
       {},
       {"me", "root", "t1", "p2", "loose"},
       1},
  };
  for (const Case& c : cases) {
    // The count and the filters below work on this narrowed list, so an account out of the actor's
    // reach never adds to a chip.
    const QList<ManagedUser> listed = UserManagementRules::listed(c.actor, users, c.role);
    EXPECT_EQ(uidsOf(listed), c.listed) << c.what;
    EXPECT_EQ(UserManagementRules::blockedCount(listed), c.blocked) << c.what;
    // The number on the chip and the rows behind it must agree, so both are held against the same
    // expected value.
    EXPECT_EQ(UserManagementRules::filtered(listed, UserListFilter::blocked).size(), c.blocked) << c.what;
    EXPECT_EQ(UserManagementRules::filtered(listed, UserListFilter::all), listed) << c.what;
  }
}

TEST(UserManagementRules, DialogFieldsAndWhatTheyStartWith) {
  // A real school id is offered as it stands, while "lumora_open" and a missing school both leave
  // the field empty.
  EXPECT_EQ(UserManagementRules::initialSchoolText(
                account("u", UserRole::teacher, UserAccountStatus::pending, "s1")),
            "s1");
  EXPECT_EQ(UserManagementRules::initialSchoolText(
                account("u", UserRole::teacher, UserAccountStatus::pending, QString("lumora_open"))),
            "");
  // The demo school shown for an account without one is not offered as its school.
  EXPECT_EQ(
      UserManagementRules::initialSchoolText(account("u", UserRole::teacher, UserAccountStatus::pending, {})),
      "");
  EXPECT_EQ(UserManagementRules::initialNgoText(
                account("u", UserRole::ngoAdmin, UserAccountStatus::pending, {}, QString("n4"))),
            "n4");
  // Going through all the values makes a role added to them later fail here if one of these rules
  // says yes to it without this test being changed.
  for (UserRole r : UserRoleX::values()) {
    EXPECT_EQ(UserManagementRules::needsSchool(r), r == UserRole::principal || r == UserRole::teacherAdmin);
    EXPECT_EQ(UserManagementRules::needsNgo(r), r == UserRole::ngoAdmin);
    EXPECT_EQ(UserManagementRules::mayOpen(r), r == UserRole::superAdmin || r == UserRole::ngoAdmin ||
                                                   r == UserRole::principal || r == UserRole::teacherAdmin);
  }
}
