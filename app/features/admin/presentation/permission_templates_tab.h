#pragma once

#include "core/admin/domain/managed_user.h"
#include "core/auth/domain/app_user.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

namespace kit {
class ProviderContainer;
}
class AppDialog;

// The "Templates" tab: the six ready-made templates, each assignable to a user of the school worked in
// whom the administrator may manage.
class PermissionTemplatesTab : public QWidget {
  Q_OBJECT
 public:
  PermissionTemplatesTab(kit::ProviderContainer& container, AppUser actor, QString schoolId,
                         QWidget* parent = nullptr);

  QList<QWidget*> cards() const { return m_cards; }
  // As a tap on the "Assign" of the template `templateId`: reads the users, then opens the dialog
  // unless there is nobody to offer. Finishes when the dialog is open or it is clear none opens.
  QCoro::Task<> assign(QString templateId);
  // The users the administrator may be offered, in the order read.
  static QList<ManagedUser> offerable(const AppUser& actor, const QString& schoolId,
                                      const QList<ManagedUser>& all);

 private:
  void _openDialog(const QString& templateId, const QList<ManagedUser>& users);
  static QCoro::Task<> _assign(QPointer<PermissionTemplatesTab> tab, QPointer<AppDialog> dialog, QString uid,
                               QString templateId);

  kit::ProviderContainer& m_container;
  AppUser m_actor;
  QString m_school;
  QList<QWidget*> m_cards;
  bool m_reading = false;
};
