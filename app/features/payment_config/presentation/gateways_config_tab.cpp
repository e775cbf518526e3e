#include "features/payment_config/presentation/gateways_config_tab.h"

#include "core/theme/app_tokens.h"
#include "features/payment_config/presentation/payment_form_parts.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/tappable_card.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kGatewaysTag = QStringLiteral("GatewaysConfigTab");

const QList<PaymentGatewayProvider>& gatewayProviders() {
  static const QList<PaymentGatewayProvider> kShown{PaymentGatewayProvider::razorpay, PaymentGatewayProvider::phonePe,
                                                    PaymentGatewayProvider::paytm, PaymentGatewayProvider::cashfree};
  return kShown;
}

}  // namespace

GatewaysConfigTab::GatewaysConfigTab(kit::ProviderContainer& container, PaymentTenantType type, QString tenantId,
                                     QWidget* parent)
    : QWidget(parent), m_container(container), m_type(type), m_tenantId(std::move(tenantId)) {
  setObjectName(QStringLiteral("gatewaysConfigTab"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("gatewaysList")});
  m_listBox = column->add(new QWidget);
  m_list = new QVBoxLayout(m_listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::s);
  column->addStretch(1);
  layout->addWidget(column);
  _render();

  m_stream = container.read(paymentConfigFirestoreServiceProvider).watchGateways(m_type, m_tenantId);
  const QPointer<GatewaysConfigTab> self(this);
  m_subscription = m_stream->listen([self](const PaymentFeed<GatewayConfig>& feed) {
    if (!self) return;
    // A failed read leaves every card "Not configured".
    self->m_stored.clear();
    for (const GatewayConfig& g : feed.items) self->m_stored.insert(static_cast<int>(g.provider), g);
    self->_render();
  });
}

std::optional<GatewayConfig> GatewaysConfigTab::stored(PaymentGatewayProvider provider) const {
  const auto found = m_stored.constFind(static_cast<int>(provider));
  return found == m_stored.constEnd() ? std::nullopt : std::optional<GatewayConfig>(*found);
}

QString GatewaysConfigTab::stateText(const std::optional<GatewayConfig>& stored) {
  return stored && stored->isEnabled && stored->keySecretSet ? QStringLiteral("Enabled")
                                                             : QStringLiteral("Not configured");
}

GatewayConfig GatewaysConfigTab::configOf(const Edit& edit, PaymentTenantType type, const QString& tenantId,
                                          PaymentGatewayProvider provider, const std::optional<GatewayConfig>& stored) {
  GatewayConfig g;
  g.id = stored ? stored->id : paymentEnumName(provider);
  g.tenantType = type;
  g.tenantId = tenantId;
  g.provider = provider;
  g.keyId = edit.keyId.trimmed();
  const QString secret = edit.secret.trimmed();
  // Empty keeps the secret the server holds.
  if (!secret.isEmpty()) g.keySecret = secret;
  g.isEnabled = edit.enabled;
  g.isDemoMode = secret.isEmpty() && !(stored && stored->keySecretSet);
  return g;
}

void GatewaysConfigTab::_render() {
  LayoutTools::clearLater(m_listBox);
  for (PaymentGatewayProvider provider : gatewayProviders()) {
    const std::optional<GatewayConfig> config = stored(provider);
    auto* card = new TappableCard([this, provider] { openEditor(provider); },
                                  {.elevation = AppCard::Elevation::flat,
                                   .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
                                   .name = QStringLiteral("gatewayCard_") + paymentEnumName(provider)});
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    // The same in both languages.
    texts->addWidget(new AppText(BiText(PaymentGatewayProviderX::label(provider) + QStringLiteral(" / ") +
                                        PaymentGatewayProviderX::labelHi(provider)),
                                 {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("gatewayTitle")}));
    texts->addWidget(new AppText(BiText(stateText(config)), {.role = AppType::caption,
                                                             .color = AppColors::secondaryText,
                                                             .name = QStringLiteral("gatewayState")}));
    row->addLayout(texts, 1);
    auto* shown = new AppSwitch;
    shown->setObjectName(QStringLiteral("gatewaySwitch"));
    const bool enabled = config && config->isEnabled;
    shown->setChecked(enabled);
    // It only shows the stored state: a press puts it back.
    connect(shown, &QAbstractButton::clicked, shown, [shown, enabled] { shown->setChecked(enabled); });
    row->addWidget(shown, 0, Qt::AlignVCenter);
    card->column()->addLayout(row);
    m_list->addWidget(card);
  }
}

AppDialog* GatewaysConfigTab::openEditor(PaymentGatewayProvider provider) {
  const std::optional<GatewayConfig> config = stored(provider);
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(AppSpace::s);
  // English in both languages.
  auto* keyId = new TextField({.label = BiText("Key ID"), .name = QStringLiteral("gatewayKeyId")});
  keyId->setText(config ? config->keyId.value_or(QString()) : QString());
  column->addWidget(keyId);
  // Never filled: the stored secret stays on the server.
  auto* secret = new TextField({.label = BiText("Secret"), .password = true, .name = QStringLiteral("gatewaySecret")});
  secret->edit()->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                                      Qt::ImhHiddenText);
  column->addWidget(secret);
  auto* enableRow = new QHBoxLayout;
  enableRow->addWidget(new AppText(BiText("Enable"), {.role = AppType::bodyLarge}), 1);
  auto* enable = new AppSwitch;
  enable->setObjectName(QStringLiteral("gatewayEnable"));
  enable->setChecked(config && config->isEnabled);
  enableRow->addWidget(enable);
  column->addLayout(enableRow);

  AppDialog* dialog = AppDialog::open(
      this, {.title = BiText(PaymentGatewayProviderX::label(provider) + QStringLiteral(" Config")),
             .content = content,
             .buttons = {{.label = BiText("Cancel"), .name = QStringLiteral("gatewayCancel")},
                         {.label = BiText("Save"),
                          .tone = DialogTone::primary,
                          .name = QStringLiteral("gatewaySave"),
                          .closes = false}},
             .name = QStringLiteral("gatewayEditor"),
             .minWidth = 440});
  const QPointer<AppDialog> guard(dialog);
  kit::ProviderContainer* owner = &m_container;
  const PaymentTenantType type = m_type;
  const QString tenantId = m_tenantId;
  connect(dialog, &AppDialog::answered, dialog, [=](int index) {
    if (index != 1 || !guard || guard->button(1)->isLoading()) return;
    const Edit typed{.keyId = keyId->text(), .secret = secret->text(), .enabled = enable->isChecked()};
    kit::detached(_runSave(owner, guard, configOf(typed, type, tenantId, provider, config)), kGatewaysTag);
  });
  return dialog;
}

QCoro::Task<> GatewaysConfigTab::_runSave(kit::ProviderContainer* container, QPointer<AppDialog> dialog,
                                          GatewayConfig config) {
  if (!dialog) co_return;
  PaymentConfigFirestoreService& service = container->read(paymentConfigFirestoreServiceProvider);
  dialog->button(1)->setLoading(true);
  std::optional<QString> error;
  try {
    co_await service.saveGateway(config);
  } catch (const std::exception& e) {
    error = QString::fromUtf8(e.what());
  }
  if (!dialog) co_return;
  dialog->button(1)->setLoading(false);
  if (error) {
    PaymentFormParts::showSaveFailure(dialog, *error);
    co_return;
  }
  dialog->done(1);
}
