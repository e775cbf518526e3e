#pragma once

#include "core/auth/domain/app_user.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AppDialog;
class ApprovalQueueTab;
class HierarchyTreeTab;
class PermissionMatrixTab;
class QTabBar;
class RoleManagementTab;

struct HierarchicalAdminPageOptions {
  // Inside the super-administrator console: no app bar or drawer of its own; the tabs stand at the top.
  bool inConsole = false;
};

// Where an administrator runs the part of the hierarchy below them: the users they may manage
// ("Roles"), the capability and role-creation tables ("Matrix"), the account requests they may
// decide ("Approvals") and the tree with the audit trail and the principal transfer ("Tree"); a
// floating button files a request for a new account. Only super and NGO administrators, principals
// and teacher administrators get past "Access Denied". The services make every check again.
class HierarchicalAdminPage : public QWidget {
  Q_OBJECT
 public:
  using Options = HierarchicalAdminPageOptions;

  explicit HierarchicalAdminPage(kit::ProviderContainer& container, Options options = {},
                                 QWidget* parent = nullptr);

  const Options& options() const { return m_options; }
  bool accessDenied() const { return m_denied; }
  QTabBar* tabBar() const { return m_tabs; }
  RoleManagementTab* rolesTab() const { return m_roles; }
  PermissionMatrixTab* matrixTab() const { return m_matrix; }
  ApprovalQueueTab* approvalsTab() const { return m_approvals; }
  HierarchyTreeTab* treeTab() const { return m_tree; }
  // The "Create Admin" button, or null when the role may create nobody.
  QWidget* createAdminButton() const { return m_createAdmin; }
  // As a tap on "Create Admin".
  void openRequestDialog();
  // The dialog open over this page's window, or null.
  AppDialog* openDialog() const;

 private:
  void _build();
  void _buildDenied();

  static QCoro::Task<> _submit(QPointer<HierarchicalAdminPage> page, QPointer<AppDialog> dialog,
                               AppUser actor, UserRole role, QString email, QString name);

  kit::ProviderContainer& m_container;
  Options m_options;
  AppUser m_actor;
  bool m_denied = false;
  QWidget* m_frame = nullptr;
  QTabBar* m_tabs = nullptr;
  RoleManagementTab* m_roles = nullptr;
  PermissionMatrixTab* m_matrix = nullptr;
  ApprovalQueueTab* m_approvals = nullptr;
  HierarchyTreeTab* m_tree = nullptr;
  QWidget* m_createAdmin = nullptr;
};
