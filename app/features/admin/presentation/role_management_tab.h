#pragma once

#include "core/admin/domain/managed_user.h"
#include "core/auth/domain/app_user.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AppDialog;
class PageColumn;
class QVBoxLayout;

// What the menu of a managed user offers, in its order.
enum class RoleMenuEntry { suspend, disable, reactivate, changeRole };

// The "Roles" tab: the users the administrator may manage, newest first, each with a menu to suspend,
// disable or reactivate the account or change its role.
class RoleManagementTab : public QWidget {
  Q_OBJECT
 public:
  RoleManagementTab(kit::ProviderContainer& container, AppUser actor, QWidget* parent = nullptr);

  // The menu of `user`: suspend and disable for an approved account, reactivate for a suspended or
  // disabled one, then a role change when the administrator may create any role.
  static QList<RoleMenuEntry> menuFor(const AppUser& actor, const ManagedUser& user);
  static QString entryText(RoleMenuEntry entry);

  // The uids of the cards shown, in order.
  QStringList shownUids() const;
  QWidget* cardOf(const QString& uid) const;
  // The menu texts of a card, in order.
  QStringList menuOf(const QString& uid) const;
  // As choosing the entry in the card's menu; false when the card offers none.
  bool choose(const QString& uid, RoleMenuEntry entry);
  // The centred text shown in place of the list, or empty.
  QString emptyText() const;

 private:
  void _render(const QList<ManagedUser>& users);
  QWidget* _card(const ManagedUser& user);
  void _run(const ManagedUser& user, RoleMenuEntry entry);
  void _openAssignRole(const ManagedUser& user);

  static QCoro::Task<> _setStatus(QPointer<RoleManagementTab> tab, ManagedUser user, RoleMenuEntry entry);
  static QCoro::Task<> _assign(QPointer<RoleManagementTab> tab, QPointer<AppDialog> dialog, ManagedUser user,
                               UserRole role);

  kit::ProviderContainer& m_container;
  AppUser m_actor;
  kit::BroadcastStream<QList<ManagedUser>> m_stream;
  kit::Subscription m_subscription;
  PageColumn* m_column = nullptr;
  QVBoxLayout* m_list = nullptr;
  QList<ManagedUser> m_users;
  QList<QWidget*> m_cards;
  QString m_emptyText;
};
