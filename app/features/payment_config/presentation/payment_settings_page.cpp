/*
 * Builds a three-tab settings page for a school or an NGO and keeps it on the right tenant. The
 * constructor works out the tenant, makes the tabs for it and listens to the user and school
 * providers. A change there leads to _refresh, which replaces the three tabs only when the tenant
 * id differs. One floating button serves the page: its label, its visibility and the dialog it
 * opens follow the selected tab index.
 */
#include "features/payment_config/presentation/payment_settings_page.h"

#include "core/auth/session/auth_session_notifier.h"
#include "core/navigation/app_bar_actions.h"
#include "core/routing/presentation/app_screens.h"
#include "core/school_context/selected_school/selected_school_provider.h"
#include "features/payment_config/presentation/account_form_dialog.h"
#include "features/payment_config/presentation/gateways_config_tab.h"
#include "features/payment_config/presentation/ngo_account_category_picker.h"
#include "features/payment_config/presentation/payment_accounts_tab.h"
#include "features/payment_config/presentation/payment_qr_tab.h"
#include "features/payment_config/presentation/qr_form_dialog.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/common_primary_button.h"

#include <QDialog>
#include <QStackedWidget>
#include <QTabBar>

namespace {

// These indexes must match the order in which the tabs are passed to AdminTabFrame::fill and added
// back in _buildTabs.
constexpr int kAccountsTabIndex = 0;
constexpr int kQrTabIndex = 1;

// The forms close themselves through this after a successful save.
void closePaymentForm(QDialog& dialog) { dialog.done(1); }

}  // namespace

PaymentSettingsPage::PaymentSettingsPage(kit::ProviderContainer& container, PaymentTenantType type, QWidget* parent)
    : QWidget(parent), m_container(container), m_type(type) {
  const bool school = type == PaymentTenantType::school;
  setObjectName(school ? QStringLiteral("schoolPaymentSettingsPage") : QStringLiteral("ngoPaymentSettingsPage"));
  // Has to come before the tabs, which take the tenant id when they are constructed.
  m_tenantId = _tenantNow();
  m_accounts = new PaymentAccountsTab(container, m_type, m_tenantId);
  m_qr = new PaymentQrTab(container, m_type, m_tenantId);
  m_gateways = new GatewaysConfigTab(container, m_type, m_tenantId);

  // English in both languages.
  m_add = new CommonPrimaryButton(BiText("Add Account"), [this] { openAddForm(); }, {.icon = AppIcons::add});
  m_add->setObjectName(QStringLiteral("paymentAdd"));
  QList<QWidget*> actions;
  if (ScreenEntries::shows("/payment_verification"_screen)) {
    m_verification = AppBarActions::icon(
        AppIcons::verified,
        [this] {
          // The router is looked up at the click; without one the click does nothing.
          if (kit::AppRouter* router = kit::AppRouter::of(this)) router->push("/payment_verification"_screen);
        },
        BiText("Payment Verification", "भुगतान सत्यापन"));
    m_verification->setObjectName(QStringLiteral("paymentVerificationAction"));
    actions << m_verification;
  }
  // "QR Codes / QR" is one text in both languages.
  const AdminTabFrame::Parts parts = AdminTabFrame::fill(
      this, container,
      school ? BiText("School Payment Settings", "स्कूल भुगतान") : BiText("NGO Payment Settings", "NGO भुगतान"),
      {{BiText("Accounts", "खाते"), m_accounts},
       {BiText("QR Codes / QR"), m_qr},
       {BiText("Gateways", "गेटवे"), m_gateways}},
      {.floatingActionButton = m_add, .actions = actions, .name = QStringLiteral("payment")});
  m_tabs = parts.tabs;
  m_views = parts.views;
  connect(m_tabs, &QTabBar::currentChanged, this, [this] { _followTab(); });
  // The signal reports changes only, so the button is set once by hand for the starting tab.
  _followTab();
  container.listen(currentUserProvider, this, [this] { _refresh(); });
  container.listen(effectiveSchoolIdProvider, this, [this] { _refresh(); });
  // The effective id and the school record come from separate providers, and ngoTenantOf can give
  // another NGO when only the record changes.
  container.listen(selectedSchoolProvider, this, [this] { _refresh(); });
}

QString PaymentSettingsPage::schoolTenantOf(kit::ProviderContainer& container, const AppUser& user) {
  const QString office = officeSchoolId(container, user);
  return office.isEmpty() ? user.schoolId : office;
}

QString PaymentSettingsPage::ngoTenantOf(kit::ProviderContainer& container, const AppUser& user) {
  if (user.ngoId && !user.ngoId->trimmed().isEmpty()) return *user.ngoId;
  const std::optional<QString> effective = container.read(effectiveSchoolIdProvider);
  // Two levels are tested below: the pointer is null while the state has no value, and the
  // optional it points to is empty when no school is chosen.
  const std::optional<School>* chosen = container.read(selectedSchoolProvider).state().value();
  // The record counts only when it belongs to the effective school. With school A effective and
  // the record of B still held, the NGO of B is ignored.
  if (effective && chosen && *chosen && (*chosen)->id == *effective && (*chosen)->ngoId &&
      !(*chosen)->ngoId->trimmed().isEmpty()) {
    return *(*chosen)->ngoId;
  }
  // Only when no NGO is known at all.
  return QStringLiteral("ngo_001");
}

QString PaymentSettingsPage::_tenantNow() const {
  const AppUser user = m_container.read(currentUserProvider);
  return m_type == PaymentTenantType::school ? schoolTenantOf(m_container, user) : ngoTenantOf(m_container, user);
}

// Comparing ids keeps the tabs and their feeds when a provider fires without moving the tenant. A
// user with an NGO id of their own, for example, keeps the NGO tabs through a change of school.
void PaymentSettingsPage::_refresh() {
  const QString tenant = _tenantNow();
  if (tenant == m_tenantId) return;
  m_tenantId = tenant;
  _buildTabs();
}

// Expects m_tenantId to be updated already, since the new tabs read it. The tab bar is left alone
// and keeps its selection; only the pages behind it are swapped, in the same order.
void PaymentSettingsPage::_buildTabs() {
  // Read before the removals, because QStackedWidget moves its current index as pages leave.
  const int current = m_views->currentIndex();
  for (QWidget* old : {static_cast<QWidget*>(m_accounts), static_cast<QWidget*>(m_qr),
                       static_cast<QWidget*>(m_gateways)}) {
    m_views->removeWidget(old);
    old->hide();
    // Taking a page out of the stack does not delete it. Deletion waits for the event loop, so
    // code of an old tab that is still running can finish.
    old->deleteLater();
  }
  m_accounts = new PaymentAccountsTab(m_container, m_type, m_tenantId);
  m_qr = new PaymentQrTab(m_container, m_type, m_tenantId);
  m_gateways = new GatewaysConfigTab(m_container, m_type, m_tenantId);
  m_views->addWidget(m_accounts);
  m_views->addWidget(m_qr);
  m_views->addWidget(m_gateways);
  // The tab bar sends no change here, so the page that matches it is selected by hand, such as 1
  // for the QR codes.
  m_views->setCurrentIndex(current);
}

void PaymentSettingsPage::_followTab() {
  const int index = m_tabs->currentIndex();
  m_add->setVisible(index == kAccountsTabIndex || index == kQrTabIndex);
  // The gateways tab gets the account label too, but the button is hidden there.
  m_add->setLabel(index == kQrTabIndex ? BiText("Add QR") : BiText("Add Account"));
}

// An NGO picks an account category first, while a school goes straight to the account form. The
// picker and both forms are given closePaymentForm, which ends the dialog with result 1 after a
// save.
AppDialog* PaymentSettingsPage::openAddForm() {
  const int index = m_tabs->currentIndex();
  if (index == kAccountsTabIndex) {
    if (m_type == PaymentTenantType::ngo)
      return NgoAccountCategoryPicker::open(this, m_container, m_tenantId, closePaymentForm);
    return AccountFormDialog::open(this, m_container,
                                   {.tenantType = m_type, .tenantId = m_tenantId, .done = closePaymentForm});
  }
  if (index == kQrTabIndex)
    return QrFormDialog::open(this, m_container, {.tenantType = m_type, .tenantId = m_tenantId, .done = closePaymentForm});
  return nullptr;
}
