/*
 * Builds two display tables from the role rules. allRows evaluates one rule per capability for
 * each role of the hierarchy order, while creationMatrix asks RoleHierarchy who may create whom.
 * Both take their columns from hierarchyOrder, so a change there changes both tables.
 */
#include "core/auth/domain/rbac/permission_matrix.h"

#include "core/auth/domain/role_hierarchy.h"

#include <functional>
#include <initializer_list>

namespace {

using Rule = std::function<bool(UserRole)>;

// Copies the roles into a list that the lambda owns, because the array behind an initializer_list
// does not outlive the call that made it.
Rule roles(std::initializer_list<UserRole> allowed) {
  QList<UserRole> list(allowed);
  return [list](UserRole role) { return list.contains(role); };
}

struct RowRule {
  const char* label;
  const char* labelHi;
  Rule rule;
};

// Some rows name their roles here, while others call RoleHierarchy or UserRoleX and follow changes
// made there. The first row, for example, holds for a role whose list of assignable roles is not
// empty.
QList<RowRule> rowRules() {
  using R = UserRole;
  const Rule schoolStaff = roles({R::principal, R::teacherAdmin, R::teacher});
  const Rule overseers = roles({R::superAdmin, R::ngoAdmin, R::principal});
  return {
      {"Create Lower Admins", "निचले एडमिन बनाएं",
       [](UserRole role) { return !RoleHierarchy::assignableRoles(role).isEmpty(); }},
      {"Approve User Requests", "उपयोगकर्ता अनुरोध स्वीकृत करें", &RoleHierarchy::canAccessHierarchicalAdmin},
      {"Manage Schools", "स्कूल प्रबंधन", roles({R::superAdmin, R::ngoAdmin})},
      {"Manage Students", "छात्र प्रबंधन", schoolStaff},
      {"Bulk Import", "बल्क आयात", schoolStaff},
      {"Manage Staff", "कर्मचारी प्रबंधन", roles({R::principal, R::teacherAdmin})},
      {"Mark Attendance", "उपस्थिति", schoolStaff},
      {"Homework / Marks", "गृहकार्य / अंक", schoolStaff},
      {"Send Communications", "संचार", &UserRoleX::canSendCommunications},
      {"View Analytics", "विश्लेषण", overseers},
      {"View Audit Trail", "ऑडिट ट्रेल", overseers},
      {"Role Transfer", "भूमिका हस्तांतरण", overseers},
  };
}

}  // namespace

bool PermissionMatrixRow::allows(UserRole role) const {
  for (const auto& [r, allowed] : byRole) {
    if (r == role) return allowed;
  }
  // publicUser ends here in rows built by allRows, since hierarchyOrder leaves it out.
  return false;
}

QList<PermissionMatrixRow> PermissionMatrix::allRows() {
  QList<PermissionMatrixRow> rows;
  for (const RowRule& rule : rowRules()) {
    PermissionMatrixRow row{QString::fromUtf8(rule.label), QString::fromUtf8(rule.labelHi), {}};
    // Each rule is run once per role and its answer stored, so a finished row no longer depends on
    // the rule.
    for (UserRole role : RoleHierarchy::hierarchyOrder()) row.byRole.append({role, rule.rule(role)});
    rows.append(row);
  }
  return rows;
}

QList<QStringList> PermissionMatrix::creationMatrix() {
  const QList<UserRole> order = RoleHierarchy::hierarchyOrder();
  QStringList header{QStringLiteral("Actor ↓ / Target →")};
  for (UserRole role : order) header.append(UserRoleX::label(role));
  QList<QStringList> matrix{header};
  // The first four roles of the order are those with a non-empty assignable list, so this count
  // depends on the order in hierarchyOrder. The result has five rows of eight cells. The
  // principal's row reads ✘, ✘, — and then four ✔, for teacherAdmin, teacher, parent and student.
  for (UserRole actor : order.first(4)) {
    QStringList row{UserRoleX::label(actor)};
    for (UserRole target : order) {
      if (target == actor) {
        row.append(QStringLiteral("—"));
      } else {
        row.append(RoleHierarchy::canCreateRole(actor, target) ? QStringLiteral("✔") : QStringLiteral("✘"));
      }
    }
    matrix.append(row);
  }
  return matrix;
}
