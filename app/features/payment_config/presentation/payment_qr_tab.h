#pragma once

#include "features/payment_config/data/payment_config_firestore_service.h"
#include "shared/widgets/page_states.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QStackedLayout;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The payment QR codes of one tenant, live, by purpose. A school's cards draw each code's QR image; an
// NGO's tiles show a QR icon. Loading and a failed read show the empty text.
class PaymentQrTab : public QWidget {
  Q_OBJECT
 public:
  PaymentQrTab(kit::ProviderContainer& container, PaymentTenantType type, QString tenantId,
               QWidget* parent = nullptr);

  bool showsList() const;
  const QList<PaymentQrCode>& codes() const { return m_codes; }
  // The purpose's English label in English, its Hindi label in Hindi.
  static BiText purposeLabel(QrPaymentPurpose purpose);

 private:
  void _render();

  PaymentTenantType m_type;
  QStackedLayout* m_views = nullptr;
  PageStates m_states;
  QWidget* m_listView = nullptr;
  QWidget* m_listBox = nullptr;
  QVBoxLayout* m_list = nullptr;
  std::optional<kit::BroadcastStream<PaymentFeed<PaymentQrCode>>> m_stream;
  kit::Subscription m_subscription;
  QList<PaymentQrCode> m_codes;
};
