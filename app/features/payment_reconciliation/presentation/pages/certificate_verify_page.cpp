/*
 * Lets a visitor check a donation receipt with the server and shows the verdict as a coloured
 * card. A press of the button, or a receipt number given by the route, leads to _check(), which
 * locks the button, empties the result area and starts _runCheck(). That coroutine waits for the
 * answer, unlocks the page and passes the answer to _showResult(). The m_running flag spans this
 * whole path, so one check runs at a time.
 */
#include "features/payment_reconciliation/presentation/pages/certificate_verify_page.h"

#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/payment_reconciliation/data/services/reconciliation_service.h"
#include "features/payment_reconciliation/presentation/payment_reconciliation_look.h"
#include "kit/async.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "kit/router.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/qr_code_view.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kVerifyTag = QStringLiteral("CertificateVerifyPage");

// "₹" and the amount with two decimals, from whole paise.
QString verifiedAmount(const QVariant& amount) {
  // An amount the answer lacks shows as a plain "₹0", without decimals.
  if (!amount.isValid() || amount.isNull()) return QStringLiteral("₹0");
  const qint64 paise = kit::paiseOf(amount.toDouble());
  // The remainder is padded to two digits: 1500.05 becomes 150005 paise, which splits into 1500
  // and 5 and shows as "₹1500.05" rather than "₹1500.5".
  return QStringLiteral("₹%1.%2").arg(paise / 100).arg(paise % 100, 2, 10, QLatin1Char('0'));
}

QWidget* resultRow(const BiText& label, const QString& value, const QString& name) {
  auto* row = new QWidget;
  row->setObjectName(name);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(AppSpace::s);
  auto* key = new AppText(label, {.color = AppColors::secondaryText});
  // The same fixed width in each row lines the values up in one column; the value takes the
  // remaining width.
  key->setFixedWidth(ReconciliationLook::resultLabelWidth);
  line->addWidget(key, 0, Qt::AlignTop);
  line->addWidget(new AppText(BiText(value), {.role = AppType::body.weighted(600), .name = name + "Value"}), 1);
  return row;
}

}  // namespace

CertificateVerifyPage::CertificateVerifyPage(kit::ProviderContainer& container, QString receipt, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("CertificateVerifyPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  column->add(new AppText(BiText("Enter receipt number or QR payload to verify donation authenticity.",
                                 "रसीद नंबर या QR कोड से प्रमाण पत्र की प्रामाणिकता जांचें।"),
                          {.role = AppType::body.sized(13), .name = QStringLiteral("verifyIntro")}));
  m_receipt = column->add(new TextField({.label = BiText("Receipt / Certificate No (e.g. DON-2026-000001)"),
                                         .leading = AppIcons::receiptLong,
                                         .name = QStringLiteral("verifyReceipt")}));
  m_payload = column->add(new TextField(
      {.label = BiText("QR Payload (optional)"), .leading = AppIcons::qrCode, .name = QStringLiteral("verifyPayload")}));
  m_verify = column->add(new AppButton(BiText("Verify", "सत्यापित करें"), [this] { _check(); },
                                       {.labelWhileLoading = true, .fullWidth = true, .icon = AppIcons::shield}));
  m_verify->setObjectName(QStringLiteral("verifyButton"));
  m_resultBox = column->add(new QWidget);
  // This layout stays for the page's life: _check() empties it and _showResult() adds the next
  // card to it.
  m_resultColumn = new QVBoxLayout(m_resultBox);
  m_resultColumn->setContentsMargins(0, 0, 0, 0);
  column->addStretch();
  AppPageScaffold::fill(this, m_container, BiText("Verify Certificate", "प्रमाण पत्र सत्यापन"), column);

  // A receipt that is empty or only spaces leaves the page waiting for input, with no check
  // started.
  receipt = receipt.trimmed();
  if (!receipt.isEmpty()) {
    // The field has to be filled before the check, since _check() reads the receipt from it and
    // not from the route.
    m_receipt->setText(receipt);
    // Checked once the page is on screen, as if the button were pressed.
    QTimer::singleShot(0, this, [this] { _check(); });
  }
}

QWidget* CertificateVerifyPage::fromRoute(kit::ProviderContainer& container, const kit::RouterState& state) {
  // Without a "receipt" in the query, value() gives an empty text, and the constructor then starts
  // no check. With "?receipt=DON-2026-000001" the page opens and checks that number.
  return new CertificateVerifyPage(container, state.queryParameters.value(QStringLiteral("receipt")));
}

void CertificateVerifyPage::_check() {
  // The disabled button does not cover the constructor's timer, which calls this method directly,
  // so the flag is tested as well.
  if (m_running) return;
  m_running = true;
  m_verify->setLoading(true);
  m_verify->button()->setEnabled(false);
  // The previous verdict goes before the new check starts, so it cannot be taken for the answer to
  // what is now in the fields.
  m_resultBox->hide();
  LayoutTools::clearLater(m_resultBox);
  // The texts are copied now, so typing during the check does not change what is asked. The
  // payload goes first and the receipt second; both are texts, so the compiler would not notice a
  // swap.
  kit::detached(_runCheck(QPointer<CertificateVerifyPage>(this), m_payload->text(), m_receipt->text()), kVerifyTag);
}

QCoro::Task<> CertificateVerifyPage::_runCheck(QPointer<CertificateVerifyPage> page, QString qrPayload,
                                               QString receipt) {
  // The page needs no test here: QCoro starts a task at once, so this line still runs inside
  // _check(). The service is fetched before the wait, after which the page may be gone.
  ReconciliationService& service = page->m_container.read(reconciliationServiceProvider);
  QVariantMap answer;
  try {
    answer = co_await service.verifyCertificate(qrPayload, receipt);
  } catch (const std::exception&) {
    // A check that did not reach the server is never a genuine document.
    answer = {{"valid", false}, {"message", QStringLiteral("Verification unavailable")}};
  }
  // The page was closed during the wait, so there is nothing left to unlock or to show.
  if (!page) co_return;
  // Reached after a failed call too, as the catch above puts an answer in its place; the user can
  // then press the button again.
  page->m_running = false;
  page->m_verify->setLoading(false);
  page->m_verify->button()->setEnabled(true);
  page->_showResult(answer);
}

void CertificateVerifyPage::_showResult(const QVariantMap& answer) {
  // An answer without "valid" reads as false and gets the "Not Found" card.
  const bool valid = answer.value("valid").toBool();
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .border = false,
                            .fill = valid ? ReconciliationLook::authenticFill : ReconciliationLook::notFoundFill,
                            .name = QStringLiteral("verifyResult")});
  const QRgb ink = valid ? ReconciliationLook::authenticInk : ReconciliationLook::notFoundInk;
  card->add(new AppIconView(valid ? AppIcons::checkCircle : AppIcons::cancel,
                            {.size = ReconciliationLook::resultIcon, .color = ink}),
            0, Qt::AlignHCenter);
  card->add(new AppText(valid ? BiText("Authentic Certificate", "प्रामाणिक") : BiText("Not Found", "नहीं मिला"),
                        {.role = AppType::title.weighted(700), .color = ink, .align = Qt::AlignHCenter | Qt::AlignVCenter,
                         .name = QStringLiteral("verifyVerdict")}),
            0);
  if (valid) {
    card->add(new AppDivider);
    // A missing key gives an empty text. The city row and the QR code are left out when theirs is
    // empty; the other rows stay, with an empty value.
    const auto text = [&answer](const char* key) { return answer.value(QString::fromLatin1(key)).toString(); };
    card->add(resultRow(BiText("NGO"), text("ngoName"), QStringLiteral("verifyNgo")));
    card->add(resultRow(BiText("Donor"), text("donorName"), QStringLiteral("verifyDonor")));
    card->add(resultRow(BiText("Amount"), verifiedAmount(answer.value("amount")), QStringLiteral("verifyAmount")));
    card->add(resultRow(BiText("Purpose"), text("purpose"), QStringLiteral("verifyPurpose")));
    if (!text("city").isEmpty()) card->add(resultRow(BiText("City"), text("city"), QStringLiteral("verifyCity")));
    card->add(resultRow(BiText("Receipt"), text("receiptNumber"), QStringLiteral("verifyReceiptNumber")));
    if (!text("qrVerificationCode").isEmpty()) {
      auto* qr = new QrCodeView(ReconciliationLook::resultQrSide);
      qr->setObjectName(QStringLiteral("verifyQr"));
      qr->setPayload(text("qrVerificationCode"));
      card->add(qr, 0, Qt::AlignHCenter);
    }
  } else {
    // The answer's own message comes first, which includes the one _runCheck() sets when the call
    // failed; the fixed text serves only when there is none.
    const QString message = answer.value("message").toString();
    card->add(new AppText(BiText(message.isEmpty() ? QStringLiteral("Certificate not found") : message),
                          {.align = Qt::AlignHCenter | Qt::AlignVCenter, .name = QStringLiteral("verifyMessage")}));
  }
  m_resultColumn->addWidget(card);
  // Undoes the hide() in _check(), now that the area holds the new card.
  m_resultBox->show();
}
