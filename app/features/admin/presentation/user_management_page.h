#pragma once

#include "core/admin/domain/managed_user.h"
#include "features/admin/domain/user_management_rules.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class AppDialog;
class PageColumn;
class QVBoxLayout;

// Where the user list is shown and what it holds.
struct UserManagementPageOptions {
  // Only accounts of this role are listed and counted.
  std::optional<UserRole> role = std::nullopt;
  // Inside the super-administrator console: no app bar of its own (so no clean-up action) and no drawer.
  bool inConsole = false;
};

// The accounts an administrator looks after, each with what the administrator may do to it: approve,
// reject, disable, change the role, reset the password, delete; super administrators also remove the
// accounts of deleted schools. Every change goes through the administration services, which check the
// same rules again.
class UserManagementPage : public QWidget {
  Q_OBJECT
 public:
  using Options = UserManagementPageOptions;

  explicit UserManagementPage(kit::ProviderContainer& container, Options options = {}, QWidget* parent = nullptr);

  const Options& options() const { return m_options; }
  bool accessDenied() const { return m_denied; }

  UserListFilter filter() const { return m_filter; }
  // As a tap on the chip of `filter`.
  void setFilter(UserListFilter filter);
  // The chip texts as shown ("All (3)").
  QString chipText(UserListFilter filter) const;
  // The uids of the tiles shown, in order.
  QStringList shownUids() const;
  // The tile of an account, or null.
  QWidget* tileOf(const QString& uid) const;
  // The texts of the buttons on an account's tile, in order.
  QStringList buttonsOf(const QString& uid) const;
  // As a tap on the button of `action` on the account's tile; false when the tile offers none.
  bool trigger(const QString& uid, UserAction action);
  // The text shown in place of the list (empty list, failed read), or empty.
  QString emptyText() const;

  // As the app bar's clean-up action.
  void startCleanup();
  bool isCleaning() const { return m_cleaning; }
  // The dialog this page has open (approve, assign role, a confirmation), or null.
  AppDialog* openDialog() const;

 private:
  void _buildDenied();
  void _build();
  void _render();
  void _setCleaning(bool cleaning);
  QWidget* _tile(const ManagedUser& user, const AppUser& actor);
  void _act(UserAction action, const ManagedUser& user);
  void _openApprove(const ManagedUser& user);
  void _openAssignRole(const ManagedUser& user);
  bool _refuseProtected(const ManagedUser& user);
  void _notify(const QString& text, QRgb color, int durationMs = 0);

  static QCoro::Task<> _approve(QPointer<UserManagementPage> page, QPointer<AppDialog> dialog,
                                ManagedUser user, UserRole role, std::optional<QString> ngoId,
                                std::optional<QString> schoolId);
  static QCoro::Task<> _assignRole(QPointer<UserManagementPage> page, QPointer<AppDialog> dialog,
                                   ManagedUser user, UserRole role);
  static QCoro::Task<> _reject(QPointer<UserManagementPage> page, ManagedUser user);
  static QCoro::Task<> _disable(QPointer<UserManagementPage> page, ManagedUser user);
  static QCoro::Task<> _resetPassword(QPointer<UserManagementPage> page, ManagedUser user);
  static QCoro::Task<> _delete(QPointer<UserManagementPage> page, ManagedUser user);
  static QCoro::Task<> _deleteForever(QPointer<UserManagementPage> page, ManagedUser user);
  static QCoro::Task<> _cleanup(QPointer<UserManagementPage> page);

  kit::ProviderContainer& m_container;
  Options m_options;
  bool m_denied = false;
  UserListFilter m_filter = UserListFilter::all;
  bool m_cleaning = false;
  PageColumn* m_column = nullptr;
  QWidget* m_chips = nullptr;
  QVBoxLayout* m_list = nullptr;
  QWidget* m_cleanupButton = nullptr;
  QWidget* m_cleanupProgress = nullptr;
  QString m_emptyText;
  QList<QWidget*> m_tiles;
  bool m_renderQueued = false;
};
