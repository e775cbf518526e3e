/*
 * Follows a permission from its definition to its use. Modules and their actions form keys, the
 * keys form the full set, role chains and extras decide which keys a user holds, and
 * ScreenAccessTable names the key that RouteGuard asks for at a location. Key sets are ordered,
 * and several tests compare that order along with the content. SuperAdminRoutePolicy is checked
 * apart from this: it judges a location by its path alone and matches paths more strictly than the
 * screen table does.
 */
#include "core/auth/domain/app_module.h"
#include "core/auth/domain/rbac/permission_resolver.h"
#include "core/auth/domain/rbac/role_inheritance.h"
#include "core/auth/domain/rbac/super_admin_route_policy.h"
#include "core/routing/route_guard.h"
#include "core/routing/screen_access.h"

#include <gtest/gtest.h>

namespace {

using R = UserRole;

TEST(AppModuleTest, ModulesOfferTheirActionsInOrder) {
  struct Row {
    AppModule module;
    const char* name;
    const char* label;
    const char* keys;  // the module's keys, space separated
  };
  const Row rows[] = {
      {AppModule::attendance, "attendance", "Attendance",
       "attendance.view attendance.create attendance.edit attendance.export"},
      {AppModule::exam, "exam", "Exams", "exam.view exam.create exam.edit exam.approve exam.export"},
      {AppModule::fees, "fees", "Fees", "fees.view fees.create fees.edit fees.approve fees.export"},
      {AppModule::library, "library", "Library", "library.view library.create library.edit library.delete"},
      {AppModule::student, "student", "Students",
       "student.view student.create student.edit student.delete student.export"},
      {AppModule::teacher, "teacher", "Teachers", "teacher.view teacher.create teacher.edit"},
      {AppModule::reports, "reports", "Reports", "reports.view reports.export reports.print"},
      {AppModule::inventory, "inventory", "Inventory",
       "inventory.view inventory.create inventory.edit inventory.delete"},
      {AppModule::hostel, "hostel", "Hostel", "hostel.view hostel.create hostel.edit"},
      {AppModule::transport, "transport", "Transport", "transport.view transport.create transport.edit"},
      {AppModule::sports, "sports", "Sports", "sports.view sports.create sports.edit"},
      {AppModule::certificates, "certificates", "Certificates",
       "certificates.view certificates.create certificates.print"},
  };
  // The loop indexes rows by the position of the module, so a length mismatch has to end the test
  // here.
  ASSERT_EQ(AppModuleX::values().size(), std::size(rows));
  QStringList all;
  for (qsizetype i = 0; i < AppModuleX::values().size(); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(AppModuleX::values().at(i), row.module);
    EXPECT_EQ(AppModuleX::name(row.module), QString::fromLatin1(row.name));
    EXPECT_EQ(AppModuleX::labelEn(row.module), QString::fromLatin1(row.label));
    QStringList keys;
    for (PermissionAction action : AppModuleX::availableActions(row.module)) {
      // A key is the module's name, a dot and the action's name, as in "attendance.view"; the
      // order of availableActions decides the order of the keys.
      keys.append(permissionKey(row.module, action));
    }
    EXPECT_EQ(keys.join(u' '), QString::fromLatin1(row.keys));
    // Gathers the keys in module order, the order in which allModuleKeys() must return them below.
    all += keys;
  }
  // The twelve rows give 4 + 5 + 5 + 4 + 5 + 3 + 3 + 4 + 3 + 3 + 3 + 3 = 45. The later tests use
  // this number as the size of the full set, so adding an action means changing it there as well.
  EXPECT_EQ(all.size(), 45);
  EXPECT_EQ(RoleInheritance::allModuleKeys().keys(), all);
}

TEST(AppModuleTest, ActionLabels) {
  QStringList names;
  QStringList labels;
  for (PermissionAction action : PermissionActionX::values()) {
    names.append(PermissionActionX::name(action));
    labels.append(PermissionActionX::labelEn(action));
  }
  EXPECT_EQ(names.join(u' '), QStringLiteral("view create edit delete approve export print"));
  EXPECT_EQ(labels.join(u' '), QStringLiteral("View Create Edit Delete Approve Export Print"));
}

// A staff role collects the keys of its whole chain, and the chain starts at superAdmin, which
// already holds all 45. That is why a teacher has fees.approve. Parent, student and publicUser
// stand outside the chain and get nothing from their role.
TEST(RoleInheritanceTest, EveryStaffChainEndsWithTheFullSet) {
  const PermissionSet full = RoleInheritance::permissionsForRole(R::superAdmin);
  EXPECT_EQ(full.size(), 45);
  for (R role : {R::ngoAdmin, R::principal, R::teacherAdmin, R::teacher}) {
    SCOPED_TRACE(UserRoleX::name(role).toStdString());
    EXPECT_EQ(RoleInheritance::permissionsForRole(role), full);  // same keys, same order
  }
  const PermissionSet teacher = RoleInheritance::permissionsForRole(R::teacher);
  EXPECT_TRUE(teacher.contains(QStringLiteral("fees.approve")));
  EXPECT_TRUE(teacher.contains(QStringLiteral("certificates.view")));
  for (R role : {R::parent, R::student, R::publicUser}) {
    EXPECT_TRUE(RoleInheritance::permissionsForRole(role).isEmpty());
  }
}

TEST(RoleInheritanceTest, ChainsRunFromTheTopOfTheList) {
  // A chain lists the roles from superAdmin down to the role asked about, both included. A
  // parent's chain holds the parent alone, so nothing is inherited from the staff roles.
  EXPECT_EQ(RoleInheritance::chainOf(R::principal), (QList<R>{R::superAdmin, R::ngoAdmin, R::principal}));
  EXPECT_EQ(RoleInheritance::chainOf(R::superAdmin), (QList<R>{R::superAdmin}));
  EXPECT_EQ(RoleInheritance::chainOf(R::parent), (QList<R>{R::parent}));
  // Base sets of the lower roles add nothing beyond the modules' keys.
  const PermissionSet full = RoleInheritance::allModuleKeys();
  for (R role : {R::ngoAdmin, R::principal, R::teacherAdmin, R::teacher}) {
    // A key outside the module keys would make the staff sets larger than 45 and break their
    // equality with superAdmin's set.
    for (const QString& key : RoleInheritance::baseSetOf(role))
      EXPECT_TRUE(full.contains(key)) << key.toStdString();
  }
  // A base set is what the role itself contributes before inheritance, hence 21 keys here against
  // 45 for the resolved role.
  EXPECT_EQ(RoleInheritance::baseSetOf(R::principal).size(), 21);
  EXPECT_EQ(RoleInheritance::baseSetOf(R::teacherAdmin).keys().first(), QStringLiteral("attendance.edit"));
}

TEST(PermissionResolverTest, ExtrasOnlyAddKeysInTheirOrder) {
  // A student's role gives no keys, so the result shows the extra alone.
  EXPECT_EQ(PermissionResolver::resolve(R::student, {.templateKeys = PermissionSet{"library.view"}}).keys(),
            QStringList{"library.view"});
  EXPECT_EQ(PermissionResolver::resolve(R::teacher), RoleInheritance::permissionsForRole(R::teacher));
  EXPECT_TRUE(PermissionResolver::resolve(R::parent).isEmpty());

  // A parent starts with no keys, which leaves the order of the extras visible: template, custom,
  // temporary, then override, whatever the order of the fields. "shared" is in both the template
  // and the custom set; it is kept once, at the place where it first came in.
  const PermissionSet resolved =
      PermissionResolver::resolve(R::parent, {.customKeys = PermissionSet{"c", "shared"},
                                              .overrideKeys = PermissionSet{"o"},
                                              .templateKeys = PermissionSet{"t", "shared"},
                                              .temporaryKeys = PermissionSet{"tmp"}});
  EXPECT_EQ(resolved.keys(), (QStringList{"t", "shared", "c", "tmp", "o"}));

  // An override set that lacks a role key does not take it away.
  const PermissionSet teacher =
      PermissionResolver::resolve(R::teacher, {.overrideKeys = PermissionSet{"fees.view"}});
  // fees.view is already among the teacher's 45 keys, so the size neither grows nor shrinks.
  EXPECT_EQ(teacher.size(), 45);
}

// Each screen declares the permission key a school role needs besides its role, for its own path and
// every location that starts with it; a screen without one is decided by the role alone.
TEST(ScreenPermissionTest, EachScreenDeclaresTheKeyItNeeds) {
  struct Case {
    const char* location;
    const char* key;  // nullptr: no permission needed
  };
  const Case cases[] = {
      {"/attendance", "attendance.view"},
      {"/attendance_register", "attendance.view"},
      {"/face_attendance", "attendance.create"},
      {"/face_enrollment", nullptr},
      {"/exams", "exam.view"},
      {"/exam_marks", "exam.edit"},
      {"/fees", "fees.view"},
      {"/students", "student.view"},
      {"/student", nullptr},
      {"/student_form", "student.create"},
      {"/student_bulk_import", "student.create"},
      {"/student_id_card", nullptr},
      {"/staff", "teacher.view"},
      {"/personnel_bulk_import", "teacher.create"},
      {"/erp_reports", "reports.view"},
      {"/inventory", "inventory.view"},
      {"/inventory_scan", "inventory.view"},
      {"/hostel", "hostel.view"},
      {"/transport", "transport.view"},
      {"/certificates", "certificates.view"},
      {"/certificates_templates", "certificates.view"},
      {"/certificate_download", nullptr},
      {"/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    const ScreenAccess* access = ScreenAccessTable::find(QString::fromLatin1(c.location));
    // find() returns a pointer that is null when there is no entry, so this must hold before
    // access is read below. Screens that need no key still have an entry, with an empty
    // permission.
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->permission, c.key ? QString::fromLatin1(c.key) : QString());
    EXPECT_EQ(ScreenAccessTable::permissionFor(QString::fromLatin1(c.location)), access->permission);
  }
  // A location below or beside a declared path, as text, needs the key of the longest such path.
  for (const auto& [location, key] : {std::pair{"/students/abc", "student.view"}, {"/hostel/rooms", "hostel.view"},
                                      {"/feesx", "fees.view"}, {"/exam", ""}, {"/student", ""}}) {
    // Matching is by plain text, not by path segment, so "/feesx" falls under "/fees".
    // "/students/abc" begins with both "/student", which needs no key, and "/students"; the longer
    // one decides. "/exam" is shorter than "/exams" and is not covered by it.
    EXPECT_EQ(ScreenAccessTable::permissionFor(QString::fromLatin1(location)), QString::fromLatin1(key)) << location;
  }
  // A parent, admitted to a location no screen declares, is still asked for the key; administrators
  // are not asked.
  ASSERT_FALSE(RoleInheritance::permissionsForRole(R::parent).contains("hostel.view"));
  // "/campus" on the next line opens for the same role, so it is the missing hostel.view that
  // closes this location, not the parent role as such.
  EXPECT_FALSE(RouteGuard::canOpen(R::parent, "/hostel/rooms"));
  EXPECT_TRUE(RouteGuard::canOpen(R::parent, "/campus"));
  EXPECT_TRUE(RouteGuard::canOpen(R::ngoAdmin, "/hostel/rooms"));
}

TEST(SuperAdminRoutePolicyTest, SchoolOperations) {
  struct Case {
    const char* location;
    bool expected;
  };
  // A listed path matches itself and whatever follows it after "/", "?" or "#". Plain text
  // beginnings are not enough here: "/studentsx" is refused, unlike "/feesx" in the screen table.
  // A location without the leading slash is refused as well, and so is "/students/../admin", whose
  // beginning matches although the path leads out of "/students".
  const Case cases[] = {
      {"/principal", true},
      {"/attendance", true},
      {"/homework", true},
      {"/assessment", true},
      {"/exams", true},
      {"/exam_marks", true},
      {"/face_attendance", true},
      {"/face_enrollment", true},
      {"/certificates", true},
      {"/students", true},
      {"/student_form", true},
      {"/student_bulk_import", true},
      {"/student_id_card", true},
      {"/personnel_bulk_import", true},
      {"/fees", true},
      {"/staff", true},
      {"/payroll", true},
      {"/transport", true},
      {"/inventory", true},
      {"/inventory_scan", true},
      {"/hostel", true},
      {"/timetable", true},
      {"/parent", true},
      {"/student", true},
      {"/ngo", true},
      {"/students/123/edit", true},
      {"/hostel/rooms", true},
      {"/exams?tab=2", true},
      {"/exams#top", true},
      {"/admin", false},
      {"/exam", false},
      {"/studentsx", false},
      {"/admin/finance", false},
      {"/schools/add", false},
      {"/", false},
      {"", false},
      {"exams", false},
      {"/students/../admin", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SuperAdminRoutePolicy::isSchoolOperation(QString::fromLatin1(c.location)), c.expected)
        << c.location;
  }
}

}  // namespace
