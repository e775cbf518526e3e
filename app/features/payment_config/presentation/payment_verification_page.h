#pragma once

#include "features/payment_config/data/payment_config_firestore_service.h"
#include "kit/stream.h"
#include "shared/widgets/page_states.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class AppDialog;
class QStackedLayout;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The payments payers reported by hand, pending, of one tenant: a super or NGO administrator decides
// the NGO's, everyone else (a principal) the school's. Each card approves (a school's approval shares
// its receipt) or rejects with a reason.
class PaymentVerificationPage : public QWidget {
  Q_OBJECT
 public:
  explicit PaymentVerificationPage(kit::ProviderContainer& container, QWidget* parent = nullptr);

  PaymentTenantType tenantType() const { return m_tenantType; }
  const QString& tenantId() const { return m_tenantId; }
  // The listed transactions' ids, newest first.
  QStringList shownIds() const;
  // Each card's text lines, in order.
  QStringList cardLines(const QString& transactionId) const;
  bool approve(const QString& transactionId);
  // Opens the reason dialog; none when the transaction is not listed.
  AppDialog* reject(const QString& transactionId);

  // "₹1500.00 | UPI / यूपीआई"
  static QString amountLine(const PaymentTransaction& transaction);

 private:
  void _watch();
  void _render();
  const PaymentTransaction* _listed(const QString& id) const;
  void _setBusy(bool busy);
  static QCoro::Task<> _resolveTenant(QPointer<PaymentVerificationPage> page);
  static QCoro::Task<> _runApprove(QPointer<PaymentVerificationPage> page, PaymentTransaction transaction);
  static QCoro::Task<> _runReject(QPointer<PaymentVerificationPage> page, QPointer<AppDialog> dialog,
                                  QString reason, PaymentTransaction transaction);

  kit::ProviderContainer& m_container;
  PaymentTenantType m_tenantType = PaymentTenantType::school;
  QString m_tenantId;
  QList<PaymentTransaction> m_transactions;
  std::optional<kit::BroadcastStream<PaymentFeed<PaymentTransaction>>> m_stream;
  kit::Subscription m_subscription;
  QStackedLayout* m_views = nullptr;
  PageStates m_states;
  QWidget* m_listBox = nullptr;
  QVBoxLayout* m_list = nullptr;
  bool m_busy = false;
};
