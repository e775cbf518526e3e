#pragma once

#include "features/payment_config/data/payment_config_firestore_service.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class AppDialog;
class QVBoxLayout;

namespace kit {
class ProviderContainer;
}

// The online gateways of one tenant, live: a card per provider with its state and a switch that only
// shows it; a tap opens the provider's editor. A typed secret goes only to the server.
class GatewaysConfigTab : public QWidget {
  Q_OBJECT
 public:
  // What the editor holds as typed.
  struct Edit {
    QString keyId;
    QString secret;
    bool enabled = false;
  };

  GatewaysConfigTab(kit::ProviderContainer& container, PaymentTenantType type, QString tenantId,
                    QWidget* parent = nullptr);

  // The stored configuration of `provider` (the later document wins), or none.
  std::optional<GatewayConfig> stored(PaymentGatewayProvider provider) const;
  // The editor of `provider`, as a tap on its card opens it.
  AppDialog* openEditor(PaymentGatewayProvider provider);

  // "Enabled" for a stored configuration that is enabled and holds a secret, else "Not configured".
  static QString stateText(const std::optional<GatewayConfig>& stored);
  // The record Save writes: demo mode exactly when no secret is typed and none is stored.
  static GatewayConfig configOf(const Edit& edit, PaymentTenantType type, const QString& tenantId,
                                PaymentGatewayProvider provider, const std::optional<GatewayConfig>& stored);

 private:
  void _render();
  static QCoro::Task<> _runSave(kit::ProviderContainer* container, QPointer<AppDialog> dialog, GatewayConfig config);

  kit::ProviderContainer& m_container;
  PaymentTenantType m_type;
  QString m_tenantId;
  QVBoxLayout* m_list = nullptr;
  QWidget* m_listBox = nullptr;
  std::optional<kit::BroadcastStream<PaymentFeed<GatewayConfig>>> m_stream;
  kit::Subscription m_subscription;
  QHash<int, GatewayConfig> m_stored;
};
