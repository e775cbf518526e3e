/*
 * Holds literal copies of the two permission tables and compares them cell by cell: which role has
 * which capability, and which actor may create which target. Labels, row order and role order
 * count too, so a change to either table has to be repeated here.
 */
#include "core/auth/domain/rbac/permission_matrix.h"
#include "core/auth/domain/role_hierarchy.h"

#include <gtest/gtest.h>

namespace {

TEST(PermissionMatrixTest, CapabilityRows) {
  struct Row {
    const char* label;
    const char* labelHi;
    const char* marks;  // superAdmin, ngoAdmin, principal, teacherAdmin, teacher, parent, student
  };
  const Row expected[] = {
      {"Create Lower Admins", "निचले एडमिन बनाएं", "xxxx..."},
      {"Approve User Requests", "उपयोगकर्ता अनुरोध स्वीकृत करें", "xxxx..."},
      {"Manage Schools", "स्कूल प्रबंधन", "xx....."},
      {"Manage Students", "छात्र प्रबंधन", "..xxx.."},
      {"Bulk Import", "बल्क आयात", "..xxx.."},
      {"Manage Staff", "कर्मचारी प्रबंधन", "..xx..."},
      {"Mark Attendance", "उपस्थिति", "..xxx.."},
      {"Homework / Marks", "गृहकार्य / अंक", "..xxx.."},
      {"Send Communications", "संचार", "xxxxx.."},
      {"View Analytics", "विश्लेषण", "xxx...."},
      {"View Audit Trail", "ऑडिट ट्रेल", "xxx...."},
      {"Role Transfer", "भूमिका हस्तांतरण", "xxx...."},
  };
  const QList<PermissionMatrixRow> rows = PermissionMatrix::allRows();
  // Stops the test before the loop, which uses the table's own size to index expected.
  ASSERT_EQ(rows.size(), std::size(expected));
  const QList<UserRole> order = RoleHierarchy::hierarchyOrder();
  for (qsizetype i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].label);
    EXPECT_EQ(rows[i].label, QString::fromUtf8(expected[i].label));
    EXPECT_EQ(rows[i].labelHi, QString::fromUtf8(expected[i].labelHi));
    ASSERT_EQ(rows[i].byRole.size(), order.size());
    for (qsizetype r = 0; r < order.size(); ++r) {
      EXPECT_EQ(rows[i].byRole[r].first, order[r]);
      // Position r in marks belongs to role r of the hierarchy order: "..xx..." is true at 2 and
      // 3, principal and teacherAdmin.
      EXPECT_EQ(rows[i].byRole[r].second, expected[i].marks[r] == 'x')
          << UserRoleX::name(order[r]).toStdString();
    }
    // publicUser is not in the hierarchy order and so has no mark; asking about it must still give
    // false.
    EXPECT_FALSE(rows[i].allows(UserRole::publicUser));
  }
}

TEST(PermissionMatrixTest, CreationMatrix) {
  // The first row and column are headings, and a dash marks an actor's own role. Rows end at
  // Teacher Admin because the roles below it may create nobody.
  const QList<QStringList> expected{
      {"Actor ↓ / Target →", "Super Admin", "NGO Admin", "Principal Admin", "Teacher Admin", "Teacher",
       "Parent", "Student"},
      {"Super Admin", "—", "✔", "✔", "✘", "✘", "✘", "✘"},
      {"NGO Admin", "✘", "—", "✔", "✘", "✘", "✘", "✘"},
      {"Principal Admin", "✘", "✘", "—", "✔", "✔", "✔", "✔"},
      {"Teacher Admin", "✘", "✘", "✘", "—", "✔", "✔", "✔"},
  };
  EXPECT_EQ(PermissionMatrix::creationMatrix(), expected);
}

}  // namespace
