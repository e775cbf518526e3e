/*
 * Shows the QR codes of one tenant as a column of cards that follows a live feed. The constructor
 * builds a stack with a message view and a list view, draws it once while no codes are held, then
 * subscribes. Each feed event replaces the held codes and redraws the cards. The tenant is fixed
 * at construction, so another tenant needs a new tab.
 */
#include "features/payment_config/presentation/payment_qr_tab.h"

#include "core/theme/app_icon.h"
#include "core/theme/app_tokens.h"
#include "kit/provider.h"
#include "shared/widgets/admin_tab_frame.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/qr_code_view.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// The side of a school card's QR image, in logical pixels.
constexpr int kQrTabImageSide = 80;

}  // namespace

PaymentQrTab::PaymentQrTab(kit::ProviderContainer& container, PaymentTenantType type, QString tenantId,
                           QWidget* parent)
    : QWidget(parent), m_type(type) {
  setObjectName(QStringLiteral("paymentQrTab"));
  m_views = new QStackedLayout(this);
  const QMargins centred(AppSpace::l, AppSpace::xxxl, AppSpace::l, AppSpace::xxxl);
  m_states = addPageStates(m_views, QStringLiteral("paymentQr"), {.margins = centred});
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide, .name = QStringLiteral("paymentQrList")});
  m_listBox = column->add(new QWidget);
  m_list = new QVBoxLayout(m_listBox);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::s);
  // Leaves space below the last card, so the page's floating button need not cover it when
  // scrolled to the end.
  column->addSpacing(AdminTabFrame::kFloatingButtonRoom);
  column->addStretch(1);
  m_listView = column;
  m_views->addWidget(column);
  _render();

  // The stream and its subscription are kept as members, so both last as long as the tab.
  m_stream = container.read(paymentConfigFirestoreServiceProvider).watchQrCodes(type, tenantId);
  // The callback holds a guarded pointer, so an event delivered after the tab is gone does
  // nothing.
  const QPointer<PaymentQrTab> self(this);
  m_subscription = m_stream->listen([self](const PaymentFeed<PaymentQrCode>& feed) {
    if (!self) return;
    // A failed read shows the empty text.
    self->m_codes = feed.items;
    self->_render();
  });
}

BiText PaymentQrTab::purposeLabel(QrPaymentPurpose purpose) {
  return BiText(QrPaymentPurposeX::label(purpose), QrPaymentPurposeX::labelHi(purpose));
}

bool PaymentQrTab::showsList() const { return m_views->currentWidget() == m_listView; }

// Rebuilds the cards from m_codes instead of patching the old ones; the layout m_list is kept and
// refilled. The stack, the state views and the list must exist before the first call.
void PaymentQrTab::_render() {
  // This comes before the empty check, so that cards of removed codes do not linger behind the
  // message.
  LayoutTools::clearLater(m_listBox);
  const bool school = m_type == PaymentTenantType::school;
  if (m_codes.isEmpty()) {
    m_states.setMessage(school ? BiText("Upload QR codes for fees, events, donations.",
                                        "फीस, इवेंट, दान के लिए QR कोड अपलोड करें।")
                               : BiText("Add donation QR codes per fund.", "कोष-वार QR कोड जोड़ें।"));
    m_views->setCurrentWidget(m_states.messageBox);
    return;
  }
  for (const PaymentQrCode& qr : m_codes) {
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                              .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
                              .name = QStringLiteral("paymentQrCard")});
    auto* row = new QHBoxLayout;
    row->setSpacing(AppSpace::m);
    if (school) {
      auto* image = new QrCodeView(kQrTabImageSide);
      image->setObjectName(QStringLiteral("paymentQrImage"));
      image->setPayload(qr.displayPayload());
      row->addWidget(image, 0, Qt::AlignVCenter);
    } else {
      row->addWidget(new AppIconView(AppIcons::qrCode, {.size = 28, .color = AppColors::primary}), 0,
                     Qt::AlignVCenter);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpace::xxs);
    // This stretch and the one after the texts centre the two lines against the image or icon
    // beside them.
    texts->addStretch(1);
    // One title serves both languages, while the purpose below it has a label for each.
    texts->addWidget(new AppText(BiText(qr.title), {.role = AppType::bodyLarge.weighted(700),
                                                    .name = QStringLiteral("paymentQrTitle")}));
    texts->addWidget(new AppText(purposeLabel(qr.purpose), {.role = AppType::caption,
                                                            .color = AppColors::secondaryText,
                                                            .name = QStringLiteral("paymentQrPurpose")}));
    texts->addStretch(1);
    row->addLayout(texts, 1);
    card->column()->addLayout(row);
    m_list->addWidget(card);
  }
  // Also brings the list back when the first code arrives after the message was showing.
  m_views->setCurrentWidget(m_listView);
}
