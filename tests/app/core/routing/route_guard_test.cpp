/*
 * Fixes the answers of RouteGuard::redirect, which takes the session phase, the role, the state of
 * the selected school and a location, and gives either nothing, meaning the navigation proceeds,
 * or the location to go to instead. Tables of cases cover visitors without a user, the school
 * roles and the administrators, while loops over roles, school states and known paths check
 * general rules. One such rule is that redirects come to rest instead of circling. Another is that
 * different spellings of one path get the same verdict from canOpen. A last group checks the flag
 * for a temporary password, which overrides the other rules for a signed-in user.
 */
#include "core/routing/route_guard.h"

#include "core/auth/domain/rbac/role_inheritance.h"
#include "core/routing/screen_access.h"

#include <gtest/gtest.h>

namespace {

using R = UserRole;

// None and loading are kept apart because the guard answers them differently: an NGO administrator
// opening /attendance is sent to choose a school under none, but is left in place while the choice
// is still loading.
const SelectedSchoolState kNone = SelectedSchoolState::none();
const SelectedSchoolState kLoading = SelectedSchoolState::loading();
const SelectedSchoolState kSelected = SelectedSchoolState::selected(QStringLiteral("school_001"));

std::string describe(std::optional<UserRole> role) {
  return role ? UserRoleX::name(*role).toStdString() : std::string("no user");
}

struct RedirectCase {
  const char* what;
  AuthPhase phase;
  std::optional<UserRole> role;
  SelectedSchoolState school;
  const char* location;
  const char* expected;  // nullptr: the navigation proceeds
};

void expectRedirects(const std::vector<RedirectCase>& cases) {
  for (const RedirectCase& c : cases) {
    // The trace names the row, since a failure inside this shared helper would otherwise point at
    // the same line for every table.
    SCOPED_TRACE(std::string(c.what) + ": " + c.location);
    const std::optional<QString> to =
        RouteGuard::redirect(c.phase, c.role, c.school, QString::fromUtf8(c.location));
    // The two outcomes need separate checks: converting a null pointer would give an empty
    // QString, which is a redirect to an empty location and not the absence of one.
    if (c.expected) {
      EXPECT_EQ(to, QString::fromUtf8(c.expected));
    } else {
      EXPECT_EQ(to, std::nullopt);
    }
  }
}

constexpr AuthPhase kIn = AuthPhase::authenticated;

TEST(RouteGuardTest, WithoutASignedInUser) {
  const AuthPhase loading = AuthPhase::loading;
  const AuthPhase out = AuthPhase::unauthenticated;
  // While the session loads, private locations wait on "/", and "/" itself gives no redirect, or
  // the wait would loop. Once signed out, "/" leads to /login. Public paths are matched without
  // their query, so "/donate?x=1" proceeds, but not by their first letters, so "/feedbackx" is
  // private. "/donate/../admin" is refused although it starts with a public path.
  expectRedirects({
      {"loading", loading, std::nullopt, kNone, "/donate", nullptr},
      {"loading", loading, std::nullopt, kNone, "/", nullptr},
      {"loading", loading, std::nullopt, kNone, "/attendance", "/"},
      {"loading", loading, std::nullopt, kNone, "/admin", "/"},
      {"loading", loading, std::nullopt, kNone, "", "/"},
      {"loading", loading, std::nullopt, kNone, "/donate?x=1", nullptr},
      {"signed out", out, std::nullopt, kNone, "/", "/login"},
      {"signed out", out, std::nullopt, kNone, "/login", nullptr},
      {"signed out", out, std::nullopt, kNone, "/profile", "/login"},
      {"signed out", out, std::nullopt, kNone, "/public", nullptr},
      {"signed out", out, std::nullopt, kNone, "/feedback", nullptr},
      {"signed out", out, std::nullopt, kNone, "/school_select", nullptr},
      {"signed out", out, std::nullopt, kNone, "/feedback?from=app", nullptr},
      {"signed out", out, std::nullopt, kNone, "/donate/../admin", "/login"},
      {"signed out", out, std::nullopt, kNone, "/feedbackx", "/login"},
      {"signed out", out, std::nullopt, kNone, "", "/login"},
      {"signed out", out, std::nullopt, kNone, "admin", "/login"},
      // A session that claims a sign-in but holds no user grants nothing.
      {"no user", kIn, std::nullopt, kSelected, "/admin", "/login"},
      {"no user", kIn, std::nullopt, kSelected, "/", "/login"},
      {"no user", kIn, std::nullopt, kSelected, "/feedback", nullptr},
  });
}

TEST(RouteGuardTest, SchoolRoles) {
  // A refused location leads to the role's home, and so do "/" and "/login". Respelling a path
  // does not open it: "/fees/", "//fees" and "/%61dmin", where %61 is the letter a, are judged
  // like the plain form. A principal may view /schools/abc but not add or edit a school, even with
  // the slash written as %2F. A teacher admin shares the principal's home but not all the rights,
  // as /fees and /schools/abc show.
  expectRedirects({
      {"teacher", kIn, R::teacher, kNone, "/", "/smart_board"},
      {"teacher", kIn, R::teacher, kNone, "/login", "/smart_board"},
      {"teacher", kIn, R::teacher, kNone, "/fees", "/smart_board"},
      {"teacher", kIn, R::teacher, kNone, "/fees?x=1", "/smart_board"},
      {"teacher", kIn, R::teacher, kNone, "/fees/", "/smart_board"},
      {"teacher", kIn, R::teacher, kNone, "//fees", "/smart_board"},
      {"teacher", kIn, R::teacher, kNone, "/calendar", nullptr},
      {"teacher", kIn, R::teacher, kNone, "/attendance", nullptr},
      {"teacher", kIn, R::teacher, kNone, "/communication", nullptr},
      {"teacher", kIn, R::teacher, kNone, "/smart_board", nullptr},
      {"teacher", kIn, R::teacher, kNone, "/admin", "/smart_board"},
      {"teacher", kIn, R::teacher, kNone, "/hostel", "/smart_board"},
      {"parent", kIn, R::parent, kNone, "/smart_board", "/parent"},
      {"parent", kIn, R::parent, kNone, "/student_id_card", nullptr},
      {"parent", kIn, R::parent, kNone, "/parent_payments", nullptr},
      {"parent", kIn, R::parent, kNone, "/communication", "/parent"},
      {"parent", kIn, R::parent, kNone, "/campus", nullptr},
      // Open by the role table, closed by the permission the prefix needs.
      {"parent", kIn, R::parent, kNone, "/hostel/rooms", "/parent"},
      {"parent", kIn, R::parent, kNone, "/students/abc", "/parent"},
      {"public user", kIn, R::publicUser, kNone, "/login", "/student"},
      {"public user", kIn, R::publicUser, kNone, "/donor_dashboard", nullptr},
      {"public user", kIn, R::publicUser, kNone, "/ngo", "/student"},
      {"student", kIn, R::student, kNone, "/student", nullptr},
      {"student", kIn, R::student, kNone, "/attendance_register", "/student"},
      {"principal", kIn, R::principal, kNone, "/schools/abc", nullptr},
      {"principal", kIn, R::principal, kNone, "/schools/abc?tab=1", nullptr},
      {"principal", kIn, R::principal, kNone, "/schools/add", "/principal"},
      {"principal", kIn, R::principal, kNone, "/schools/abc/edit", "/principal"},
      {"principal", kIn, R::principal, kNone, "/schools/abc/edit/", "/principal"},
      {"principal", kIn, R::principal, kNone, "/schools//abc/edit", "/principal"},
      {"principal", kIn, R::principal, kNone, "/schools/abc/edit?x=1", "/principal"},
      {"principal", kIn, R::principal, kNone, "/schools/abc%2Fedit", "/principal"},
      {"principal", kIn, R::principal, kNone, "/admin", "/principal"},
      {"principal", kIn, R::principal, kNone, "/admin/finance", "/principal"},
      {"principal", kIn, R::principal, kNone, "/%61dmin", "/principal"},
      {"principal", kIn, R::principal, kNone, "/fees", nullptr},
      {"principal", kIn, R::principal, kNone, "/attendance", nullptr},
      {"teacher admin", kIn, R::teacherAdmin, kNone, "/fees", "/principal"},
      {"teacher admin", kIn, R::teacherAdmin, kNone, "/staff", nullptr},
      {"teacher admin", kIn, R::teacherAdmin, kNone, "/schools/abc", "/principal"},
  });
}

TEST(RouteGuardTest, AdministratorsAndTheSelectedSchool) {
  // The return value holds the path without its query: "/attendance?class=Class_8" comes back as
  // %2Fattendance. A selected school with an empty id counts as none. For a super administrator
  // the order of rules shows in /attendance: with no school it leads to the selection, with a
  // school to /admin, and while loading also to /admin, as the selection rule does not apply then.
  // "/admin/../students" goes straight home, with no detour through the selection.
  expectRedirects({
      {"ngo admin, none", kIn, R::ngoAdmin, kNone, "/attendance", "/school_select?return=%2Fattendance"},
      {"ngo admin, none, register", kIn, R::ngoAdmin, kNone, "/attendance_register",
       "/school_select?return=%2Fattendance_register"},
      {"ngo admin, none", kIn, R::ngoAdmin, kNone, "/attendance?class=Class_8",
       "/school_select?return=%2Fattendance"},
      {"ngo admin, loading", kIn, R::ngoAdmin, kLoading, "/attendance", nullptr},
      {"ngo admin, none", kIn, R::ngoAdmin, kNone, "/parent", nullptr},
      {"ngo admin, none", kIn, R::ngoAdmin, kNone, "/admin", nullptr},
      {"ngo admin, none", kIn, R::ngoAdmin, kNone, "/ngo", nullptr},
      {"ngo admin, none", kIn, R::ngoAdmin, kNone, "/school_select", nullptr},
      {"ngo admin, none", kIn, R::ngoAdmin, kNone, "/", "/ngo"},
      {"ngo admin, selected", kIn, R::ngoAdmin, kSelected, "/attendance", nullptr},
      {"ngo admin, empty id", kIn, R::ngoAdmin, SelectedSchoolState::selected(QString()), "/fees",
       "/school_select?return=%2Ffees"},
      {"super admin, selected", kIn, R::superAdmin, kSelected, "/attendance", "/admin"},
      {"super admin, selected, register", kIn, R::superAdmin, kSelected, "/attendance_register", "/admin"},
      {"super admin, selected", kIn, R::superAdmin, kSelected, "/parent", "/admin"},
      {"super admin, selected", kIn, R::superAdmin, kSelected, "/students", "/admin"},
      {"super admin, selected", kIn, R::superAdmin, kSelected, "/students/1/edit", "/admin"},
      {"super admin, selected", kIn, R::superAdmin, kSelected, "/schools/add", nullptr},
      {"super admin, selected", kIn, R::superAdmin, kSelected, "/admin/finance", nullptr},
      {"super admin, selected", kIn, R::superAdmin, kSelected, "/school_select", nullptr},
      {"super admin, selected", kIn, R::superAdmin, kSelected, "/", "/admin"},
      // School selection comes first, then the school-operation rule.
      {"super admin, none", kIn, R::superAdmin, kNone, "/attendance", "/school_select?return=%2Fattendance"},
      {"super admin, none", kIn, R::superAdmin, kNone, "/students", "/school_select?return=%2Fstudents"},
      {"super admin, loading", kIn, R::superAdmin, kLoading, "/attendance", "/admin"},
      {"super admin, none", kIn, R::superAdmin, kNone, "/admin", nullptr},
      {"super admin, none", kIn, R::superAdmin, kNone, "/admin/../students", "/admin"},
  });
}

TEST(RouteGuardTest, HomesOfEveryRole) {
  // Homes are not unique: principal and teacher admin share one, and so do student and public
  // user.
  const std::pair<R, const char*> homes[] = {
      {R::superAdmin, "/admin"},       {R::ngoAdmin, "/ngo"},        {R::principal, "/principal"},
      {R::teacherAdmin, "/principal"}, {R::teacher, "/smart_board"}, {R::parent, "/parent"},
      {R::student, "/student"},        {R::publicUser, "/student"},
  };
  for (const auto& [role, home] : homes) {
    SCOPED_TRACE(home);
    EXPECT_EQ(RouteGuard::homeFor(role), QString::fromLatin1(home));
    // A home must be open to its own role in each school state, including none for an
    // administrator. Refused navigation is sent there, so a home that redirected again could trap
    // the user in a loop.
    for (const SelectedSchoolState& school : {kNone, kLoading, kSelected}) {
      EXPECT_EQ(RouteGuard::redirect(kIn, role, school, RouteGuard::homeFor(role)), std::nullopt);
    }
  }
}

// Locations named by the guard's tables, plus a few that no table names.
const char* const kKnownPaths[] = {
    "/",
    "/login",
    "/admin",
    "/admin/finance",
    "/schools",
    "/schools/add",
    "/schools/abc",
    "/schools/abc/edit",
    "/smart_board",
    "/student_id_card",
    "/lost_found",
    "/attendance",
    "/attendance_register",
    "/communication",
    "/canteen",
    "/assembly",
    "/principal",
    "/staff",
    "/inventory",
    "/parent_payments",
    "/donor_dashboard",
    "/student",
    "/parent",
    "/fees",
    "/hostel",
    "/hostel/rooms",
    "/students",
    "/students/1",
    "/ngo",
    "/csr_campus",
    "/timetable",
    "/calendar",
    "/school_select",
    "/feedback",
    "/campus",
    "/exams",
    "/erp_reports",
    "/transport",
    "/certificates",
    "/personnel_bulk_import",
    "/student_bulk_import",
    "/template_management",
    "/template_designer",
    "/document_preview",
    "/bulk_documents",
    "/certificates_templates",
    "/branding",
    "/accounts",
    "/school_payment",
    "/ngo_payment",
    "/payment_verification",
    "/donor_payments",
};

TEST(RouteGuardTest, EveryRedirectLandsWhereTheGuardLetsItStay) {
  // Follows the redirects from each known path as the router would, until the guard has nothing
  // more to say, and then checks that the place reached is one the role may be on.
  for (R role : UserRoleX::values()) {
    for (const SelectedSchoolState& school : {kNone, kLoading, kSelected}) {
      for (const char* path : kKnownPaths) {
        QString location = QString::fromLatin1(path);
        int hops = 0;
        while (const std::optional<QString> to = RouteGuard::redirect(kIn, role, school, location)) {
          location = *to;
          // At most two redirects are allowed; the third ends the test. Without this limit, two
          // rules sending a user back and forth would keep the loop running for ever.
          ASSERT_LT(++hops, 3) << describe(role) << " " << path;
        }
        // The query is cut off for the public check, so "/school_select?return=%2Fattendance" is
        // looked up as "/school_select". The other two checks cover a page that the role may open
        // and the role's own home.
        EXPECT_TRUE(RouteGuard::isPublicPath(location.section(u'?', 0, 0)) ||
                    RouteGuard::canOpen(role, location) || location == RouteGuard::homeFor(role))
            << describe(role) << " " << path << " -> " << location.toStdString();
      }
    }
  }
}

TEST(RouteGuardTest, CanOpen) {
  struct Case {
    R role;
    const char* location;
    bool expected;
  };
  // canOpen judges the role and the location alone, without the session or the school. It can
  // therefore say yes where redirect still sends the user elsewhere first: an NGO administrator
  // may open /fees, yet with no school chosen is led to the selection.
  const Case cases[] = {
      {R::superAdmin, "/hostel", false},
      {R::ngoAdmin, "/hostel", true},
      {R::teacher, "/campus", true},
      {R::superAdmin, "/admin/finance", true},
      {R::superAdmin, "/hostel/rooms", false},
      {R::superAdmin, "/students?tab=1", false},
      {R::superAdmin, "/schools/abc/edit", true},
      {R::teacher, "/fees", false},
      {R::teacher, "/attendance", true},
      {R::principal, "/schools/abc", true},
      {R::principal, "/schools/abc/edit", false},
      {R::teacherAdmin, "/communication", true},
      {R::student, "/communication", false},
      {R::parent, "/donor_payments", true},
      {R::publicUser, "/parent_payments", false},
      {R::parent, "/parent", true},
      {R::student, "/parent", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RouteGuard::canOpen(c.role, QString::fromLatin1(c.location)), c.expected)
        << describe(c.role) << " " << c.location;
  }
}

// The routes of the import, document, fee and payment pages: who is admitted, the key they need,
// whether an administrator must choose a school first, and which ones send a super administrator
// to the console.
TEST(RouteGuardTest, ImportDocumentAndPaymentRoutes) {
  struct Route {
    const char* path;
    QList<R> admitted;  // besides the super and NGO administrators
    const char* key;    // nullptr: none
    // When set, an administrator who has no school selected is sent to /school_select with this
    // path as the return location.
    bool needsSchool;
    // When set, the route is closed to the super administrator, who goes to /admin once a school
    // is selected. The NGO administrator is not affected.
    bool schoolOperation;
  };
  const QList<R> office{R::principal, R::teacherAdmin};
  const QList<R> staff{R::principal, R::teacherAdmin, R::teacher};
  // Role and key are separate conditions. A teacher is admitted to /certificates and so holds
  // certificates.view, yet /certificates_templates needs the same key and refuses the teacher. The
  // shared beginning of the two paths must not make one answer for the other either.
  const Route routes[] = {
      {"/student_bulk_import", staff, "student.create", true, true},
      {"/personnel_bulk_import", office, "teacher.create", true, true},
      {"/template_management", office, nullptr, false, false},
      {"/template_designer", office, nullptr, true, false},
      {"/document_preview", staff, nullptr, true, false},
      {"/bulk_documents", office, nullptr, true, false},
      {"/certificates_templates", office, "certificates.view", false, false},
      {"/certificates", staff, "certificates.view", true, true},
      {"/branding", office, nullptr, false, false},
      {"/fees", {R::principal}, "fees.view", true, true},
      {"/accounts", {R::principal}, nullptr, true, false},
      {"/school_payment", {R::principal}, nullptr, true, false},
      {"/ngo_payment", {}, nullptr, false, false},
      {"/payment_verification", {R::principal}, nullptr, false, false},
      {"/parent_payments", {R::principal, R::parent}, nullptr, false, false},
      {"/donor_payments", {R::parent, R::publicUser}, nullptr, false, false},
  };
  for (const Route& route : routes) {
    const QString path = QString::fromLatin1(route.path);
    SCOPED_TRACE(route.path);
    ASSERT_NE(ScreenAccessTable::find(path), nullptr);
    // A route that needs no key answers with an empty string, so the null key of the row is turned
    // into an empty QString for the comparison.
    EXPECT_EQ(ScreenAccessTable::permissionFor(path), route.key ? QString::fromLatin1(route.key) : QString());
    // The two administrators are left out of this loop because their answers depend on the
    // selected school; they are checked after it.
    for (R role : {R::principal, R::teacherAdmin, R::teacher, R::parent, R::student, R::publicUser}) {
      SCOPED_TRACE(describe(role));
      const bool admitted = route.admitted.contains(role);
      // An admitted role holds the key the route needs.
      if (admitted && route.key) EXPECT_TRUE(RoleInheritance::permissionsForRole(role).contains(route.key));
      EXPECT_EQ(RouteGuard::canOpen(role, path), admitted);
      // A school is selected here, so the answer depends on the role alone: an admitted role
      // stays, and the others are sent to their own home.
      EXPECT_EQ(RouteGuard::redirect(kIn, role, kSelected, path),
                admitted ? std::nullopt : std::optional<QString>(RouteGuard::homeFor(role)));
    }
    // The leading slash is dropped and written as %2F, so "/fees" gives
    // "/school_select?return=%2Ffees". Nothing else in these paths needs escaping, as each has
    // just one slash.
    const QString chooseSchool = QStringLiteral("/school_select?return=%2F") + path.mid(1);
    // A typed empty optional is needed because the conditional expressions below pair it with a
    // QString, and std::nullopt has no common type with that.
    const std::optional<QString> none = std::nullopt;
    // What the super administrator meets once a school is selected: the console for a school
    // operation, no redirect otherwise.
    const std::optional<QString> toConsole = route.schoolOperation ? std::optional<QString>("/admin") : none;
    EXPECT_TRUE(RouteGuard::canOpen(R::ngoAdmin, path));
    EXPECT_EQ(RouteGuard::canOpen(R::superAdmin, path), !route.schoolOperation);
    EXPECT_EQ(RouteGuard::redirect(kIn, R::ngoAdmin, kNone, path), route.needsSchool ? chooseSchool : none);
    EXPECT_EQ(RouteGuard::redirect(kIn, R::ngoAdmin, kSelected, path), none);
    // The need for a school is judged before the school operation. For /fees, which has both
    // marks, the answer with no school is the selection page, and only with a school selected does
    // it become /admin.
    EXPECT_EQ(RouteGuard::redirect(kIn, R::superAdmin, kNone, path),
              route.needsSchool ? chooseSchool : toConsole);
    EXPECT_EQ(RouteGuard::redirect(kIn, R::superAdmin, kSelected, path), toConsole);
  }
  // Spells out some of the rows above as literal locations, so that they do not rest on the
  // expected values computed in the loop.
  expectRedirects({
      {"teacher", kIn, R::teacher, kSelected, "/document_preview", nullptr},
      {"teacher", kIn, R::teacher, kSelected, "/certificates", nullptr},
      {"teacher", kIn, R::teacher, kSelected, "/personnel_bulk_import", "/smart_board"},
      {"teacher", kIn, R::teacher, kSelected, "/certificates_templates", "/smart_board"},
      {"parent", kIn, R::parent, kSelected, "/parent_payments", nullptr},
      {"parent", kIn, R::parent, kSelected, "/donor_payments", nullptr},
      {"public user", kIn, R::publicUser, kSelected, "/parent_payments", "/student"},
      {"super admin, selected", kIn, R::superAdmin, kSelected, "/fees", "/admin"},
      {"super admin, none", kIn, R::superAdmin, kNone, "/fees", "/school_select?return=%2Ffees"},
      {"super admin, selected", kIn, R::superAdmin, kSelected, "/ngo_payment", nullptr},
      {"principal", kIn, R::principal, kSelected, "/ngo_payment", "/principal"},
  });
}

TEST(RouteGuardTest, MalformedLocationsOpenNothing) {
  // The kinds of malformed text are a missing leading slash, an empty path before a query or
  // fragment, a ".." segment, also when written as %2e%2e, a first segment with encoded slashes,
  // and backslashes. They are refused for their shape and not for the role's rights: the super
  // administrator may open /schools/abc/edit, but not "/schools%2Fabc%2Fedit".
  const char* const malformed[] = {"",
                                   "admin",
                                   "fees",
                                   "?x=/admin",
                                   "#/fees",
                                   "/admin/../x",
                                   "/..",
                                   "/schools/abc/../edit",
                                   "/fees/%2e%2e/admin",
                                   "/schools%2Fabc%2Fedit",
                                   "\\admin",
                                   "/admin\\..\\fees"};
  for (R role : UserRoleX::values()) {
    for (const char* location : malformed) {
      SCOPED_TRACE(describe(role) + " " + location);
      const QString text = QString::fromLatin1(location);
      EXPECT_FALSE(RouteGuard::canOpen(role, text));
      for (const SelectedSchoolState& school : {kNone, kLoading, kSelected}) {
        // The answer is the role's home in each school state, so a malformed location is turned
        // away before the guard asks an administrator to choose a school.
        EXPECT_EQ(RouteGuard::redirect(kIn, role, school, text), RouteGuard::homeFor(role));
      }
    }
  }
}

TEST(RouteGuardTest, SpellingsOfALocationAreJudgedAlike) {
  for (R role : UserRoleX::values()) {
    for (const char* raw : kKnownPaths) {
      const QString path = QString::fromLatin1(raw);
      const bool open = RouteGuard::canOpen(role, path);
      // Six spellings of one path: with a query, a fragment, a trailing slash, a doubled slash, a
      // "." segment, and the first letter percent-encoded. For "/fees" the last two are "/./fees"
      // and "/%66ees", as f is 66 in hexadecimal. The root path has no character at index 1, so it
      // stands in for itself there.
      const QString variants[] = {
          path + "?tab=1",
          path + "#top",
          path + "/",
          "/" + path,
          path == "/" ? path : "/." + path,
          path == "/" ? path : "/%" + QString::number(path.at(1).unicode(), 16) + path.mid(2)};
      for (const QString& variant : variants) {
        EXPECT_EQ(RouteGuard::canOpen(role, variant), open) << describe(role) << " " << variant.toStdString();
      }
    }
  }
}

}  // namespace

// A login made with a temporary password: the password page is the only place until the user has set
// their own; then the page itself leads home. Signing out leaves it, as the session has no user then.
TEST(RouteGuardTest, ATemporaryPasswordHoldsEveryRoleOnThePasswordPage) {
  // These add what the known paths lack: the public /donate, which is open even without a user,
  // malformed texts, and two other spellings of the password page itself.
  const char* const extra[] = {"/donate", "/profile", "/offline_control", "/settings",
                               "",        "admin",    "/set_password/",   "/set_password?from=app"};
  for (R role : UserRoleX::values()) {
    for (const SelectedSchoolState& school : {kNone, kLoading, kSelected}) {
      QStringList locations{RouteGuard::homeFor(role)};
      for (const char* p : kKnownPaths) locations << QString::fromLatin1(p);
      for (const char* p : extra) locations << QString::fromLatin1(p);
      for (const QString& location : locations) {
        SCOPED_TRACE(describe(role) + " " + location.toStdString());
        // A plain prefix test is enough here, because the only locations in the list that begin
        // this way are the two spellings of the password page.
        const bool onPage = location.startsWith("/set_password");
        // The last argument marks the temporary password. It outranks the other rules for a
        // signed-in user: "" and "admin", which otherwise lead home, lead to the password page,
        // and an administrator is not asked for a school first.
        EXPECT_EQ(RouteGuard::redirect(kIn, role, school, location, true),
                  onPage ? std::nullopt : std::optional<QString>("/set_password"));
      }
      // With the flag cleared the password page is closed again and leads home, so a user who has
      // just set a password moves on from it.
      EXPECT_EQ(RouteGuard::redirect(kIn, role, school, "/set_password", false), RouteGuard::homeFor(role))
          << describe(role);
    }
  }
  // Without a user the password page is an ordinary private location: it leads to /login when
  // signed out and to "/" while the session loads.
  expectRedirects({
      {"signed out", AuthPhase::unauthenticated, std::nullopt, kNone, "/set_password", "/login"},
      {"loading", AuthPhase::loading, std::nullopt, kNone, "/set_password", "/"},
  });
  // The flag counts only for a signed-in user. If it also applied here, a signed-out user could
  // not stay on the login page.
  EXPECT_EQ(RouteGuard::redirect(AuthPhase::unauthenticated, std::nullopt, kNone, "/login", true),
            std::nullopt);
}
