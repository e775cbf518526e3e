#pragma once

#include "core/admin/domain/managed_user.h"
#include "core/audit/audit_log_service.h"
#include "core/auth/domain/app_user.h"
#include "kit/stream.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace kit {
class ProviderContainer;
}
class ActionButton;
class QVBoxLayout;
class TextField;

// The "Tree" tab: the administrator's place in the hierarchy, the users they manage grouped by role,
// the newest audit records they may read and, for super and NGO administrators and principals, the
// form that hands a school's principal rights to another user.
class HierarchyTreeTab : public QWidget {
  Q_OBJECT
 public:
  HierarchyTreeTab(kit::ProviderContainer& container, AppUser actor, QWidget* parent = nullptr);

  // "You: 🎓 Principal Admin (Level 3)".
  QString youText() const;
  // The group headings in order ("📚 Student (2)"), and the user lines under the heading at `index`.
  QStringList groupHeadings() const;
  QStringList groupLines(int index) const;
  // One "action\nname · time" text per audit record shown, newest first.
  QStringList auditLines() const;

  // The transfer form; null for the roles that have none.
  TextField* fromField() const { return m_from; }
  TextField* toField() const { return m_to; }
  ActionButton* transferButton() const { return m_transfer; }
  // The school a transfer names now: a principal's own, else the school chosen on this computer.
  std::optional<QString> transferSchool() const;

 private:
  void _renderGroups(const QList<ManagedUser>& users);
  void _renderAudit(const AuditFeed<AuditEntry>& feed);
  QWidget* _transferCard();
  void _refreshTransferButton();

  static QCoro::Task<> _transfer(QPointer<HierarchyTreeTab> tab, QString fromUid, QString schoolId,
                                 QString toUid);

  kit::ProviderContainer& m_container;
  AppUser m_actor;
  kit::BroadcastStream<QList<ManagedUser>> m_users;
  kit::Subscription m_usersSubscription;
  kit::BroadcastStream<AuditFeed<AuditEntry>> m_audit;
  kit::Subscription m_auditSubscription;
  QVBoxLayout* m_groups = nullptr;
  QVBoxLayout* m_auditList = nullptr;
  QString m_youText;
  QStringList m_headings;
  QList<QStringList> m_lines;
  QStringList m_auditLines;
  TextField* m_from = nullptr;
  TextField* m_to = nullptr;
  ActionButton* m_transfer = nullptr;
  bool m_transferring = false;
};
