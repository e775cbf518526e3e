#pragma once

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/custom_role.h"
#include "core/auth/domain/app_user.h"
#include "core/auth/domain/rbac/permission_set.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class ChoiceChip;
class CommonPrimaryButton;
class QVBoxLayout;
class TextField;

// The "Custom Role" tab: a name and a choice of keys of the first four modules, stored as a custom
// role of the school worked in, and the school's saved custom roles.
class CustomRoleTab : public QWidget {
  Q_OBJECT
 public:
  CustomRoleTab(kit::ProviderContainer& container, AppUser actor, QString schoolId,
                QWidget* parent = nullptr);

  TextField* nameField() const { return m_name; }
  ChoiceChip* chipOf(const QString& key) const { return m_chips.value(key); }
  int chipCount() const { return static_cast<int>(m_chips.size()); }
  const PermissionSet& selectedKeys() const { return m_selected; }
  // As a tap on "Create Custom Role": nothing while the name field is empty.
  void create();
  // The saved roles as shown: name and count line.
  QStringList savedRows() const { return m_rows; }

 private:
  void _toggle(const QString& key);
  void _render(const QList<CustomRole>& roles);
  static QCoro::Task<> _create(QPointer<CustomRoleTab> tab, QString name, PermissionSet keys);

  kit::ProviderContainer& m_container;
  AppUser m_actor;
  QString m_school;
  TextField* m_name = nullptr;
  QHash<QString, ChoiceChip*> m_chips;
  PermissionSet m_selected;
  CommonPrimaryButton* m_createButton = nullptr;
  bool m_creating = false;
  QVBoxLayout* m_list = nullptr;
  QStringList m_rows;
  kit::BroadcastStream<AdminFeed<CustomRole>> m_stream;
  kit::Subscription m_subscription;
};
