#pragma once

#include "features/payment_config/data/payment_config_models.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class AppDialog;
class CommonPrimaryButton;
class GatewaysConfigTab;
class PaymentAccountsTab;
class PaymentQrTab;
class QStackedWidget;
class QTabBar;
struct AppUser;

namespace kit {
class ProviderContainer;
}

// The payment settings of one tenant in three tabs (accounts, QR codes, gateways), with the floating
// button of the selected tab that opens its add form. A change of user or school builds the tabs anew
// for the tenant it gives.
class PaymentSettingsPage : public QWidget {
  Q_OBJECT
 public:
  PaymentSettingsPage(kit::ProviderContainer& container, PaymentTenantType type, QWidget* parent = nullptr);

  PaymentTenantType tenantType() const { return m_type; }
  const QString& tenantId() const { return m_tenantId; }
  QTabBar* tabs() const { return m_tabs; }
  PaymentAccountsTab* accountsTab() const { return m_accounts; }
  PaymentQrTab* qrTab() const { return m_qr; }
  GatewaysConfigTab* gatewaysTab() const { return m_gateways; }
  // Shown on the accounts and QR tabs only.
  CommonPrimaryButton* addButton() const { return m_add; }
  // Null until the verification screen is built.
  QWidget* verificationAction() const { return m_verification; }
  // What the floating button opens for the selected tab (null on the gateways tab).
  AppDialog* openAddForm();

  // The school the school page works on: the effective school, else the user's own ("school_001" for a
  // profile naming none).
  static QString schoolTenantOf(kit::ProviderContainer& container, const AppUser& user);
  // The NGO the NGO page works on: the user's, else that of the effective school's record, else
  // "ngo_001".
  static QString ngoTenantOf(kit::ProviderContainer& container, const AppUser& user);

 private:
  QString _tenantNow() const;
  void _refresh();
  void _buildTabs();
  void _followTab();

  kit::ProviderContainer& m_container;
  PaymentTenantType m_type;
  QString m_tenantId;
  QTabBar* m_tabs = nullptr;
  QStackedWidget* m_views = nullptr;
  PaymentAccountsTab* m_accounts = nullptr;
  PaymentQrTab* m_qr = nullptr;
  GatewaysConfigTab* m_gateways = nullptr;
  CommonPrimaryButton* m_add = nullptr;
  QWidget* m_verification = nullptr;
};

// "/school_payment": the payment settings of the school the user works on.
class SchoolPaymentSettingsPage : public PaymentSettingsPage {
  Q_OBJECT
 public:
  explicit SchoolPaymentSettingsPage(kit::ProviderContainer& container, QWidget* parent = nullptr)
      : PaymentSettingsPage(container, PaymentTenantType::school, parent) {}
};

// "/ngo_payment": the payment settings of the user's NGO.
class NgoPaymentSettingsPage : public PaymentSettingsPage {
  Q_OBJECT
 public:
  explicit NgoPaymentSettingsPage(kit::ProviderContainer& container, QWidget* parent = nullptr)
      : PaymentSettingsPage(container, PaymentTenantType::ngo, parent) {}
};
