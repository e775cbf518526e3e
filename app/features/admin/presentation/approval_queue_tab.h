#pragma once

#include "core/admin/domain/admin_access.h"
#include "core/admin/domain/admin_request.h"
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
class AppDialog;
class PageColumn;
class QVBoxLayout;

// The "Approvals" tab: the pending account requests the administrator may decide, newest first, each
// with "Approve" (naming the account it applies to, if any) and "Reject".
class ApprovalQueueTab : public QWidget {
  Q_OBJECT
 public:
  ApprovalQueueTab(kit::ProviderContainer& container, AppUser actor, QWidget* parent = nullptr);

  // The request ids of the cards shown, in order.
  QStringList shownIds() const;
  QWidget* cardOf(const QString& id) const;
  // As a tap on a card's "Approve" (opens the approve dialog) or "Reject"; false without such a card.
  bool approve(const QString& id);
  bool reject(const QString& id);
  QString emptyText() const;

 private:
  void _render(const QList<AdminRequest>& requests);
  QWidget* _card(const AdminRequest& request);
  void _openApprove(const AdminRequest& request);

  static QCoro::Task<> _approve(QPointer<ApprovalQueueTab> tab, QPointer<AppDialog> dialog,
                                AdminRequest request, std::optional<QString> targetUid);
  static QCoro::Task<> _reject(QPointer<ApprovalQueueTab> tab, AdminRequest request);

  kit::ProviderContainer& m_container;
  AppUser m_actor;
  kit::BroadcastStream<AdminFeed<AdminRequest>> m_stream;
  kit::Subscription m_subscription;
  QVBoxLayout* m_list = nullptr;
  QList<AdminRequest> m_requests;
  QList<QWidget*> m_cards;
  QString m_emptyText;
};
