/*
 * Checks the rules that decide whether a route needs a selected school, how the redirect to the
 * school choice is built, and whether a role may read a given school's data. The calls take plain
 * values and need no fixture or backend. Each test walks a table whose rows do not depend on each
 * other.
 */
#include "core/school_context/domain/school_context_guard.h"
#include "core/school_context/domain/school_tenant_guard.h"

#include <gtest/gtest.h>

namespace {

TEST(SchoolContextGuardTest, SchoolScopedRoutes) {
  // The query, the fragment and extra slashes do not count in the match, so "//fees/" is treated
  // like "/fees".
  const char* const scoped[] = {
      "/principal", "/attendance", "/calendar",   "/communication",  "/student_id_card",          "/fees",
      "/hostel",    "/lost_found", "/csr_campus", "/bulk_documents", "/attendance?class=Class_8", "/fees#due",
      "//fees/",    "/attendance_register",
  };
  for (const char* route : scoped) {
    EXPECT_TRUE(SchoolContextGuard::requiresSchoolContext(QString::fromLatin1(route))) << route;
  }
  // A scoped name further down the path does not count, as in "/admin/attendance".
  // "/attendance_register" needs a school but "/attendance_register/x" does not, the leading slash
  // is required, and ".." is not resolved.
  const char* const unscoped[] = {"/admin",
                                  "/admin/schools",
                                  "/admin/attendance",
                                  "/schools",
                                  "/schools/add",
                                  "/schools/abc123/edit",
                                  "/schools/attendance",
                                  "/transport",
                                  "/school_select",
                                  "/school_preview",
                                  "/school_finder",
                                  "/parent",
                                  "/attendance_register/x",
                                  "/",
                                  "",
                                  "attendance",
                                  "/admin/../attendance"};
  for (const char* route : unscoped) {
    EXPECT_FALSE(SchoolContextGuard::requiresSchoolContext(QString::fromLatin1(route))) << route;
  }
}

TEST(SchoolContextGuardTest, RedirectEncodesTheReturnRoute) {
  // The route travels as one query value, so its own "&" and "#" must be escaped or they would end
  // that value early. A space becomes "+", क becomes its UTF-8 bytes E0 A4 95, and "-", ".", "_"
  // and "~" stay as they are.
  const std::pair<QString, const char*> cases[] = {
      {"/principal", "/school_select?return=%2Fprincipal"},
      {"/erp_reports", "/school_select?return=%2Ferp_reports"},
      {"/a b-c.d_e~f", "/school_select?return=%2Fa+b-c.d_e~f"},
      {"/x?y=1&z=2#f", "/school_select?return=%2Fx%3Fy%3D1%26z%3D2%23f"},
      {QString::fromUtf8("/क"), "/school_select?return=%2F%E0%A4%95"},
      {"", "/school_select?return="},
  };
  for (const auto& [route, expected] : cases) {
    EXPECT_EQ(SchoolContextGuard::schoolSelectRedirect(route), QString::fromLatin1(expected));
  }
}

TEST(SchoolTenantGuardTest, WhoReadsWhichSchool) {
  struct Case {
    UserRole role;
    const char* userSchool;
    std::optional<QString> ngo;
    const char* target;
    bool expected;
  };
  // The two administrator roles pass without a matching school; the other roles here need an exact
  // match, in which case counts. Two empty ids are equal yet refused, so a student without a
  // school does not match a blank target.
  const Case cases[] = {
      {UserRole::superAdmin, "", std::nullopt, "school_002", true},
      {UserRole::ngoAdmin, "school_001", std::nullopt, "school_002", true},
      {UserRole::ngoAdmin, "school_001", QStringLiteral("ngo_1"), "any", true},
      {UserRole::parent, "school_001", std::nullopt, "school_002", false},
      {UserRole::parent, "school_001", std::nullopt, "school_001", true},
      {UserRole::principal, "school_001", std::nullopt, "School_001", false},
      {UserRole::teacher, "school_001", std::nullopt, "school_001", true},
      {UserRole::student, "", std::nullopt, "", false},
      {UserRole::publicUser, "school_009", std::nullopt, "school_009", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SchoolTenantGuard::canAccessSchoolData(QString::fromLatin1(c.target), c.role,
                                                     QString::fromLatin1(c.userSchool), c.ngo),
              c.expected)
        << UserRoleX::name(c.role).toStdString() << " " << c.target;
  }
}

}  // namespace
