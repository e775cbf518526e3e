/*
 * Takes a donor through three steps on one page: choose a mobile, an e-mail or a receipt number,
 * have a one-time code sent, then enter it to reach the matching donations and their documents.
 * The widgets are built once, and _refresh sets their visibility from m_method, m_codeSent,
 * m_verified and m_busy, so whoever changes that state calls it afterwards. Server calls run in
 * static coroutines that hold the page by QPointer, because it can close while they wait.
 * _runVerify fills m_donations, and _runDocuments turns one donation into two shared files.
 */
#include "features/donation_management/presentation/pages/certificate_download_page.h"

#include "core/donations/donor_copy.h"
#include "core/export/erp_export_service.h"
#include "core/functions/cloud_functions_service.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/donation_management/data/services/donation_certificate_service.h"
#include "features/template_management/data/dynamic_document_service.h"
#include "kit/async.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/section_heading.h"
#include "shared/widgets/segmented_choice.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "cloud/cloud_exception.h"

namespace {

const QString kDownloadTag = QStringLiteral("CertificateDownloadPage");

// The reverse of the mapping in the constructor's callback; both must match the values given to
// the SegmentedChoice, or _choose would select a segment that is not there. The receipt case
// leaves the switch, so a value outside the enum also gets a text.
QString methodValue(CertificateDownloadPage::Method m) {
  switch (m) {
    case CertificateDownloadPage::Method::mobile: return QStringLiteral("mobile");
    case CertificateDownloadPage::Method::email: return QStringLiteral("email");
    case CertificateDownloadPage::Method::receipt: break;
  }
  return QStringLiteral("receipt");
}

void showDownloadSnack(QWidget* page, const QString& text, bool failure = false) {
  AppSnackBar::Options options;
  if (failure) options.background = AppColors::color(AppColors::danger);
  AppSnackBar::show(page, text, options);
}

// Adding 50 paise before dividing by 100 rounds half a rupee up: 1250.50 is 125050 paise, 125100
// after the addition, and is shown as 1251.
QString roundedRupees(double amount) { return QString::number((kit::paiseOf(amount) + 50) / 100); }

}  // namespace

// Creates the fields for all three methods at once instead of building them on demand, so a typed
// text survives a change of method. The preselected segment has to agree with the initial value of
// m_method, which is receipt.
CertificateDownloadPage::CertificateDownloadPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("CertificateDownloadPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide});
  m_methods = column->add(new SegmentedChoice(
      {{QStringLiteral("mobile"), BiText("Mobile")}, {QStringLiteral("email"), BiText("Email")},
       {QStringLiteral("receipt"), BiText("Receipt #")}},
      QStringLiteral("receipt"), [this](const QString& value) {
        // A value other than mobile and email counts as receipt, the same fallback as in
        // methodValue.
        _choose(value == QLatin1String("mobile")  ? Method::mobile
                : value == QLatin1String("email") ? Method::email
                                                  : Method::receipt);
      }));
  m_methods->setObjectName(QStringLiteral("downloadMethods"));
  m_receipt = column->add(new TextField({.label = BiText("Receipt Number (DON-2026-000001)"),
                                         .leading = AppIcons::receiptLong,
                                         .name = QStringLiteral("downloadReceipt")}));
  m_mobile = column->add(new TextField(
      {.label = BiText("Mobile Number"), .name = QStringLiteral("downloadMobile")}));
  // Input hints steer an on-screen keyboard and do not validate, so the text still reaches the
  // server as it was typed, apart from trimming.
  m_mobile->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  m_email = column->add(new TextField(
      {.label = BiText("Email ID"), .leading = AppIcons::email, .name = QStringLiteral("downloadEmail")}));
  m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  m_sentTo = column->add(new AppText(BiText(), {.role = AppType::caption, .color = AppColors::secondaryText,
                                                .name = QStringLiteral("downloadSentTo")}));
  m_code = column->add(new TextField({.label = BiText("Enter OTP"), .name = QStringLiteral("downloadCode")}));
  m_code->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
  m_sendButton = column->add(new AppButton(BiText("Send OTP", "OTP भेजें"), [this] { _send(); }, {.fullWidth = true}));
  m_sendButton->setObjectName(QStringLiteral("downloadSend"));
  m_verifyButton = column->add(new AppButton(BiText("Verify & Download"), [this] { _verify(); }, {.fullWidth = true}));
  m_verifyButton->setObjectName(QStringLiteral("downloadVerify"));
  m_list = column->add(new QWidget);
  m_list->setObjectName(QStringLiteral("downloadDonations"));
  m_listColumn = new QVBoxLayout(m_list);
  m_listColumn->setContentsMargins(0, 0, 0, 0);
  m_listColumn->setSpacing(AppSpace::s);
  column->addStretch();
  AppPageScaffold::fill(this, m_container, BiText("Download Certificate", "प्रमाण पत्र"), column);
  // Has to come last because it touches the widgets built above. In the starting state it leaves
  // the receipt field and the send button visible and hides the contact fields, the code field,
  // the verify button and the list.
  _refresh();
}

QString CertificateDownloadPage::maskedContact(const QString& contact) { return donor_copy::masked(contact); }

// Meaningful for the two contact methods only: under receipt it would return the mobile field's
// text, so _runSend and _runVerify handle that method before they ask for a contact.
QString CertificateDownloadPage::_contactText() const {
  return (m_method == Method::email ? m_email : m_mobile)->text().trimmed();
}

// Starts the process over: a code sent or a proof given under one method does not carry over to
// another, so the code flags, the contact and the donations are dropped together.
void CertificateDownloadPage::_choose(Method method) {
  // The typed contact is one text, whichever of the two fields shows it.
  if (m_method == Method::mobile && method == Method::email) m_email->setText(m_mobile->text());
  if (m_method == Method::email && method == Method::mobile) m_mobile->setText(m_email->text());
  // Set after the two copies above, which compare the old method with the new one.
  m_method = method;
  m_methods->setSelected(methodValue(method));
  m_codeSent = false;
  m_verified = false;
  m_contact.reset();
  m_donations.clear();
  _refresh();
}

void CertificateDownloadPage::_setBusy(bool busy) {
  m_busy = busy;
  _refresh();
}

// Derives the whole view from the state and changes none of it, so it can be called at any time
// after construction. It also rebuilds the donation list.
void CertificateDownloadPage::_refresh() {
  const bool receipt = m_method == Method::receipt;
  m_receipt->setVisible(receipt);
  m_mobile->setVisible(m_method == Method::mobile);
  m_email->setVisible(m_method == Method::email);
  // Shown for a receipt only, where the donor typed no contact and has to learn which one received
  // the code. An answer without a contact leaves an empty text here, and the line stays hidden.
  const bool showSentTo = receipt && m_codeSent && m_contact && !m_contact->isEmpty();
  m_sentTo->setText(BiText(showSentTo ? QStringLiteral("OTP sent to: ") + maskedContact(*m_contact) : QString()));
  m_sentTo->setVisible(showSentTo);
  m_code->setVisible(m_codeSent);
  m_sendButton->setVisible(!m_codeSent);
  m_verifyButton->setVisible(m_codeSent);
  m_sendButton->button()->setEnabled(!m_busy);
  m_verifyButton->button()->setEnabled(!m_busy);
  // m_codeSent decides which of the two buttons is visible, so the loading state goes to that one.
  m_sendButton->setLoading(m_busy && !m_codeSent);
  m_verifyButton->setLoading(m_busy && m_codeSent);
  _showDonations();
}

// Rebuilds the cards from m_donations on every refresh. The list stays hidden until a code was
// accepted and brought at least one donation, so the heading is not shown alone.
void CertificateDownloadPage::_showDonations() {
  m_list->hide();
  LayoutTools::clearLater(m_list);
  if (!m_verified || m_donations.isEmpty()) return;
  m_listColumn->addWidget(new SectionHeading(BiText("Your Donations")));
  for (const DonationRecord& d : m_donations) {
    auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                              .padding = {AppSpace::m, AppSpace::s, AppSpace::s, AppSpace::s},
                              .name = QStringLiteral("downloadDonation")});
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout;
    texts->addWidget(new AppText(BiText(QStringLiteral("₹") + roundedRupees(d.amount) + QStringLiteral(" — ") + d.receiptNumber),
                                 {.role = AppType::bodyLarge, .name = QStringLiteral("downloadDonationTitle")}));
    const QDate day = d.donatedAt.toQDate();
    texts->addWidget(new AppText(BiText(QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year())),
                                 {.role = AppType::caption, .color = AppColors::secondaryText}));
    line->addLayout(texts, 1);
    // The button holds its own copy of the donation, because m_donations may be replaced or
    // cleared while the card or its download still needs the record.
    auto* download = new IconButton(AppIcons::download, BiText("Download"), [this, d] {
      kit::detached(_runDocuments(QPointer<CertificateDownloadPage>(this), d), kDownloadTag);
    });
    download->setObjectName(QStringLiteral("downloadDonationButton"));
    line->addWidget(download);
    card->add(row);
    m_listColumn->addWidget(card);
  }
  m_list->show();
}

// Common end for errors from _runVerify and _runDocuments: it releases the buttons first, so the
// donor can try again while the message is shown.
void CertificateDownloadPage::_fail(const QString& error) {
  m_busy = false;
  _refresh();
  showDownloadSnack(this, QStringLiteral("Error: ") + error, true);
}

void CertificateDownloadPage::_send() {
  if (m_busy) return;
  // Set before the coroutine starts, so a second tap is already turned away by the check above.
  _setBusy(true);
  kit::detached(_runSend(QPointer<CertificateDownloadPage>(this)), kDownloadTag);
}

void CertificateDownloadPage::_verify() {
  if (m_busy) return;
  // A receipt's code is checked by its receipt number: a server that names no contact still lets it through.
  _setBusy(true);
  kit::detached(_runVerify(QPointer<CertificateDownloadPage>(this)), kDownloadTag);
}

// Uses the page unchecked up to the first co_await, because _send passes a live page and a QCoro
// task starts running at once. After the wait the pointer may be null.
QCoro::Task<> CertificateDownloadPage::_runSend(QPointer<CertificateDownloadPage> page) {
  CloudFunctionsService& functions = page->m_container.read(cloudFunctionsServiceProvider);
  if (page->m_method != Method::receipt) {
    const QString channel = page->m_method == Method::mobile ? QStringLiteral("sms") : QStringLiteral("email");
    // Kept in a local, so m_contact records the contact the code was requested for, even if the
    // field is edited during the wait.
    const std::optional<QString> contact = page->_contactText();
    const QVariantMap answer = co_await functions.sendDonationOtp(contact, channel);
    if (!page) co_return;
    page->m_busy = false;
    // A missing "success" key converts to false, so an incomplete answer counts as not sent and
    // the send button stays.
    page->m_codeSent = answer.value("success").toBool();
    page->m_contact = contact;
    page->_refresh();
    showDownloadSnack(page, page->m_codeSent ? ::tr("OTP sent", "OTP भेजा गया") : QStringLiteral("Failed to send OTP"),
                      !page->m_codeSent);
    co_return;
  }
  // The donations are the NGO's records, closed to this page: the server finds the receipt's contact, sends
  // the code there (by SMS when the donation has a mobile, else by e-mail) and names it only masked.
  const std::optional<QString> receiptNumber = page->m_receipt->text().trimmed();
  const QVariantMap answer = co_await functions.sendDonationOtp(std::nullopt, QStringLiteral("sms"), receiptNumber);
  if (!page) co_return;
  page->m_busy = false;
  if (answer.value("notFound").toBool()) {
    // m_codeSent is left false here, so the receipt field and the send button remain for a
    // corrected number.
    page->_refresh();
    showDownloadSnack(page, QStringLiteral("Receipt not found"), true);
    co_return;
  }
  page->m_codeSent = answer.value("success").toBool();
  page->m_contact = answer.value("contact").toString();
  page->_refresh();
  showDownloadSnack(page, page->m_codeSent ? QStringLiteral("OTP sent to registered contact") : QStringLiteral("Failed to send OTP"),
                    !page->m_codeSent);
}

QCoro::Task<> CertificateDownloadPage::_runVerify(QPointer<CertificateDownloadPage> page) {
  CloudFunctionsService& functions = page->m_container.read(cloudFunctionsServiceProvider);
  // Read before the wait, so the answer is handled by the method it was requested with.
  const Method method = page->m_method;
  const QString code = page->m_code->text().trimmed();
  QVariantMap answer;
  if (method == Method::receipt) {
    const QString receipt = page->m_receipt->text().trimmed();
    answer = co_await functions.verifyReceiptOtp(receipt, code);
  } else {
    const QString contact = page->_contactText();
    answer = co_await functions.verifyDonationOtp(contact, code);
  }
  if (!page) co_return;
  if (!answer.value("success").toBool()) {
    // m_codeSent stays true, which keeps the code field and the verify button in place for another
    // attempt.
    page->_setBusy(false);
    showDownloadSnack(page, QStringLiteral("Invalid OTP"), true);
    co_return;
  }
  // The server answers the accepted code with that donor's own donations, and only those.
  QList<DonationRecord> found;
  try {
    found = donor_copy::donationsOf(answer);
  } catch (const std::exception& e) {
    page->_fail(QString::fromUtf8(e.what()));
    co_return;
  }
  // A receipt stands for one donation, so a longer answer is cut to its first entry: of three
  // donations one remains.
  if (method == Method::receipt && found.size() > 1) found = found.mid(0, 1);
  // Both members are set before _setBusy, whose refresh reads them to build the list.
  page->m_verified = true;
  page->m_donations = found;
  page->_setBusy(false);
  // The receipt has already named the donation, so its documents start without another tap. The
  // other methods wait for a download button in the list.
  if (method == Method::receipt && !found.isEmpty())
    kit::detached(_runDocuments(page, found.front()), kDownloadTag);
}

// Tries the school's own designs first and the fixed layout second. The page is needed only at the
// start and for reporting an error, so closing it does not stop the documents.
QCoro::Task<> CertificateDownloadPage::_runDocuments(QPointer<CertificateDownloadPage> page, DonationRecord donation) {
  if (!page) co_return;
  DynamicDocumentService& designed = page->m_container.read(dynamicDocumentServiceProvider);
  DonationCertificateService& fixed = page->m_container.read(donationCertificateServiceProvider);
  try {
    std::optional<QString> receiptFile;
    std::optional<QString> certificateFile;
    const QString schoolId = donation.schoolId.value_or(QString());
    if (!schoolId.isEmpty()) {
      try {
        receiptFile = co_await designed.generateDonationFile(false, donation, schoolId);
        certificateFile = co_await designed.generateDonationFile(true, donation, schoolId);
      } catch (const cloud::CloudException& e) {
        // A donor who is not one of the school's people may not read its designs: the fixed layout serves.
        if (e.code() != QLatin1String("permission-denied")) throw;
        AppLogger::info(QStringLiteral("The school's designs are closed to this donor: ") + e.message(), kDownloadTag);
        // The receipt may already exist when the certificate is refused. It is dropped so that the
        // pair does not mix two layouts. The fixed layout is produced after this handler because
        // C++ allows no co_await inside a catch block.
        receiptFile.reset();
      }
    }
    // Without both of the school's designed documents, both come from the fixed layout.
    if (!receiptFile || !certificateFile) {
      receiptFile = co_await fixed.generateReceipt(donation);
      certificateFile = co_await fixed.generateThankYouCertificate(donation);
    }
    // Sharing begins once both files exist, so a certificate that fails leaves no receipt shared
    // on its own.
    co_await ErpExportService::shareFile(*receiptFile);
    co_await ErpExportService::shareFile(*certificateFile);
  } catch (const std::exception& e) {
    if (page) page->_fail(QString::fromUtf8(e.what()));
  }
}
