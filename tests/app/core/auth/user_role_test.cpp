/*
 * Checks the fixed facts about user roles and account statuses: the stored name, texts, level and
 * messaging right of a role, and how stored text turns back into a role or a status. One table
 * drives the role test and is compared by position with the app's own list of roles. Text that
 * matches nothing ends in a fallback, student for roles and pending for statuses. The language
 * test changes a shared static setting and puts it back.
 */
#include "core/auth/domain/user_account_status.h"
#include "core/auth/domain/user_role.h"
#include "core/l10n/app_locale.h"

#include <gtest/gtest.h>

namespace {

struct RoleRow {
  UserRole role;
  const char* name;
  const char* label;
  const char* labelHindi;
  const char* emoji;
  int level;
  bool communicates;
};

// Rows stand in the order of UserRoleX::values(), because the test compares by position: row 3 is
// teacherAdmin, which fromIndex(3) returns too. The level is not the position; publicUser is row 7
// with level 99.
const RoleRow kRoles[] = {
    {UserRole::superAdmin, "superAdmin", "Super Admin", "सुपर एडमिन", "👑", 1, true},
    {UserRole::ngoAdmin, "ngoAdmin", "NGO Admin", "NGO एडमिन", "🏢", 2, true},
    {UserRole::principal, "principal", "Principal Admin", "प्रधानाचार्य एडमिन", "🎓", 3, true},
    {UserRole::teacherAdmin, "teacherAdmin", "Teacher Admin", "शिक्षक एडमिन", "📋", 4, true},
    {UserRole::teacher, "teacher", "Teacher", "शिक्षक", "👩‍🏫", 5, true},
    {UserRole::parent, "parent", "Parent", "अभिभावक", "👨‍👩‍👧", 6, false},
    {UserRole::student, "student", "Student", "छात्र", "📚", 7, false},
    {UserRole::publicUser, "publicUser", "Public User", "सामान्य उपयोगकर्ता", "🌐", 99, false},
};

TEST(UserRoleTest, EveryRoleHasItsNameTextsLevelAndMessagingRight) {
  // Has to end the test on a mismatch: the loop runs over the app's list but indexes kRoles, and
  // would read past the array if that list were longer.
  ASSERT_EQ(UserRoleX::values().size(), std::size(kRoles));
  for (qsizetype i = 0; i < UserRoleX::values().size(); ++i) {
    const RoleRow& row = kRoles[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(UserRoleX::values().at(i), row.role);
    EXPECT_EQ(UserRoleX::fromIndex(i), row.role);
    EXPECT_EQ(UserRoleX::name(row.role), QString::fromUtf8(row.name));
    EXPECT_EQ(UserRoleX::tryFromName(QString::fromUtf8(row.name)), row.role);
    EXPECT_EQ(UserRoleX::label(row.role), QString::fromUtf8(row.label));
    EXPECT_EQ(UserRoleX::labelHindi(row.role), QString::fromUtf8(row.labelHindi));
    EXPECT_EQ(UserRoleX::emoji(row.role), QString::fromUtf8(row.emoji));
    EXPECT_EQ(UserRoleX::hierarchyLevel(row.role), row.level);
    EXPECT_EQ(UserRoleX::canSendCommunications(row.role), row.communicates);
  }
}

TEST(UserRoleTest, StoredTextsThatNameNoRoleFallBackToStudent) {
  // Matching is exact, so a different case, a leading space or an underscore makes a name unknown.
  // tryFromName reports this as nullopt, while fromName hides it behind student.
  for (const char* text : {"", "TeacherAdmin", "admin", " teacher", "teacher_admin"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(UserRoleX::tryFromName(QString::fromUtf8(text)), std::nullopt);
    EXPECT_EQ(UserRoleX::fromName(QString::fromUtf8(text)), UserRole::student);
  }
  EXPECT_EQ(UserRoleX::fromIndex(-1), std::nullopt);
  // Eight roles give positions 0 to 7, so 8 is the first one past the end.
  EXPECT_EQ(UserRoleX::fromIndex(8), std::nullopt);
  EXPECT_EQ(UserRoleX::fromIndex(3), UserRole::teacherAdmin);
}

TEST(UserRoleTest, DisplayNameFollowsTheLanguage) {
  // Remembered so that the last line can restore it. The checks between are EXPECT, not ASSERT, so
  // a failure still reaches that line.
  const bool wasHindi = AppLocale::isHindi();
  AppLocale::setHindi(true);
  EXPECT_EQ(UserRoleX::displayName(UserRole::principal), QString::fromUtf8("प्रधानाचार्य एडमिन"));
  AppLocale::setHindi(false);
  EXPECT_EQ(UserRoleX::displayName(UserRole::principal), QStringLiteral("Principal Admin"));
  AppLocale::setHindi(wasHindi);
}

TEST(UserAccountStatusTest, DecodesStoredTexts) {
  struct Case {
    // Keeps an absent field (nullopt) apart from one that holds a null text; both decode to
    // pending.
    std::optional<QString> stored;
    UserAccountStatus expected;
  };
  const Case cases[] = {
      {QStringLiteral("pending"), UserAccountStatus::pending},
      {QStringLiteral("approved"), UserAccountStatus::approved},
      {QStringLiteral("suspended"), UserAccountStatus::suspended},
      {QStringLiteral("rejected"), UserAccountStatus::rejected},
      {QStringLiteral("disabled"), UserAccountStatus::disabled},
      {QStringLiteral("deactivated"), UserAccountStatus::disabled},
      {QStringLiteral("Approved"), UserAccountStatus::pending},
      {QString(), UserAccountStatus::pending},
      {std::nullopt, UserAccountStatus::pending},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored.value_or(QStringLiteral("<absent>")).toStdString());
    EXPECT_EQ(UserAccountStatusX::fromFirestore(c.stored), c.expected);
  }
}

TEST(UserAccountStatusTest, NamesReadBackAsTheSameStatusExceptDeactivated) {
  // deactivated is left out because its name decodes to disabled and so does not lead back to
  // itself; only its name is checked, after the loop.
  for (UserAccountStatus s :
       {UserAccountStatus::pending, UserAccountStatus::approved, UserAccountStatus::suspended,
        UserAccountStatus::rejected, UserAccountStatus::disabled}) {
    EXPECT_EQ(UserAccountStatusX::fromFirestore(UserAccountStatusX::name(s)), s);
  }
  EXPECT_EQ(UserAccountStatusX::name(UserAccountStatus::deactivated), QStringLiteral("deactivated"));
}

}  // namespace
