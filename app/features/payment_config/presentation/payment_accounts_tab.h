#pragma once

#include "features/payment_config/data/payment_config_firestore_service.h"
#include "shared/widgets/page_states.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The payment accounts of one tenant, live. A school's list tells loading and a failed read apart and
// deletes an account at once from its card; an NGO's shows each account's fund and has no actions.
class PaymentAccountsTab : public QWidget {
  Q_OBJECT
 public:
  PaymentAccountsTab(kit::ProviderContainer& container, PaymentTenantType type, QString tenantId,
                     QWidget* parent = nullptr);

  // What shows: "loading", "error", "empty" or "list".
  QString state() const { return m_state; }
  const QList<PaymentAccount>& accounts() const { return m_accounts; }
  // Each card's title and subtitle, as shown.
  QStringList cardTitles() const;
  QStringList cardSubtitles() const;
  // The delete of the card of `accountId` (a school's list only); false when no such card shows.
  bool remove(const QString& accountId);

  // A school account's subtitle: bank and IFSC; the masked number with UPI id and contact when set; the
  // enabled methods.
  static QString schoolSubtitle(const PaymentAccount& account);
  // An NGO account's: its fund ("Account" without one) and UPI id ("—" without one); bank and number.
  static QString ngoSubtitle(const PaymentAccount& account);

 private:
  void _render(const PaymentFeed<PaymentAccount>& feed);
  static QCoro::Task<> _runDelete(QPointer<PaymentAccountsTab> tab, QString accountId);

  kit::ProviderContainer& m_container;
  PaymentTenantType m_type;
  QString m_tenantId;
  QStackedLayout* m_views = nullptr;
  PageStates m_states;
  QWidget* m_listBox = nullptr;
  QVBoxLayout* m_list = nullptr;
  std::optional<kit::BroadcastStream<PaymentFeed<PaymentAccount>>> m_stream;
  kit::Subscription m_subscription;
  QList<PaymentAccount> m_accounts;
  QString m_state = QStringLiteral("loading");
};
