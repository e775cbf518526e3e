/*
 * Shows a form for company contributions above a live list of those already recorded, with an
 * export action in the app bar. A valid form goes from _saveCsr to _runSave, which writes it to
 * the store. The list is not touched there: it is redrawn by _showRecords when the watched stream
 * delivers. Export reads the records afresh instead of using what is on screen. m_saving spans one
 * save from the tap to its end, and failures of saving and exporting are only logged.
 */
#include "features/donation_management/presentation/pages/csr_donations_page.h"

#include "core/cloud/live_list.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_bar_actions.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/theme/app_tokens.h"
#include "features/donation_management/data/services/donation_report_service.h"
#include "features/donation_management/presentation/donation_management_look.h"
#include "features/donation_management/presentation/presenters/donation_screen_presenters.h"
#include "features/donation_management/presentation/widgets/donation_line_card.h"
#include "kit/async.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_divider.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

const QString kCsrTag = QStringLiteral("CsrDonationsPage");

// Builds the card for one record. donationLineCard supplies the card with its icon and amount, and
// its texts layout is filled here. The returned card has no lasting owner until the caller adds it
// to a layout.
QWidget* csrLine(const CsrDonation& csr) {
  const DonationLineCard line = donationLineCard(
      QStringLiteral("csrRecord"), new AppIconView(AppIcons::business, {.color = DonationLook::statsBanner}),
      donation_screens::rupees(csr.amount), QStringLiteral("csrAmount"), false, AppColors::onSurface);
  line.texts->addWidget(
      new AppText(BiText(csr.companyName), {.role = AppType::bodyLarge, .name = QStringLiteral("csrCompany")}));
  const QString contactLine = csr.contactPerson + QStringLiteral(" · ") + donation_screens::shortDate(csr.donatedAt);
  line.texts->addWidget(new AppText(BiText(contactLine), {.role = AppType::caption,
                                                          .color = AppColors::secondaryText,
                                                          .name = QStringLiteral("csrContactLine")}));
  return line.card;
}

}  // namespace

CsrDonationsPage::CsrDonationsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("CsrDonationsPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::wide});

  m_company = new TextField({.label = BiText("Company Name"), .name = QStringLiteral("csrCompanyField")});
  m_contact = new TextField({.label = BiText("CSR Contact Person"), .name = QStringLiteral("csrContactField")});
  m_email = new TextField({.label = BiText("Email"), .name = QStringLiteral("csrEmailField")});
  m_mobile = new TextField({.label = BiText("Mobile"), .name = QStringLiteral("csrMobileField")});
  m_amount = new TextField({.label = BiText("CSR Amount (₹)"), .name = QStringLiteral("csrAmountField")});
  m_amount->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  auto* contacts = new QWidget;
  auto* contactRow = new QHBoxLayout(contacts);
  contactRow->setContentsMargins(0, 0, 0, 0);
  contactRow->setSpacing(AppSpace::m);
  // The equal stretch of 1 gives the four contact fields the same share of the row; the amount
  // follows on a line of its own.
  for (TextField* field : {m_company, m_contact, m_email, m_mobile}) contactRow->addWidget(field, 1);
  column->add(contacts);
  column->add(m_amount);
  auto* record = new AppButton(BiText("Record CSR Donation"), [this] { _saveCsr(); }, {.icon = AppIcons::business});
  record->setObjectName(QStringLiteral("csrRecordButton"));
  column->add(record, 0, Qt::AlignLeft);
  column->add(new AppDivider);

  auto* list = new QWidget;
  m_list = new QVBoxLayout(list);
  m_list->setContentsMargins(0, 0, 0, 0);
  m_list->setSpacing(AppSpace::s);
  column->add(list);
  column->addStretch();

  // The export runs detached with a guarded pointer, so the tap returns at once and the page may
  // close before the report is ready.
  auto* download = AppBarActions::icon(
      AppIcons::download, [this] { kit::detached(_exportCsrReport(QPointer<CsrDonationsPage>(this)), kCsrTag); },
      BiText("Export"));
  download->setObjectName(QStringLiteral("csrExport"));
  AppPageScaffold::fill(this, m_container, BiText("CSR Donations", "कॉर्पोरेट CSR"), column, {.actions = {download}});

  // Subscribed after m_list exists, because a delivery goes straight to _showRecords, which writes
  // into that layout.
  m_csrStream = m_container.read(donationFirestoreServiceProvider).watchCsr();
  m_csrStream.listen(this, [this](const DonationFeed<CsrDonation>& feed) { _showRecords(feed); });
}

void CsrDonationsPage::_showRecords(const DonationFeed<CsrDonation>& feed) {
  // A failed read keeps what is shown.
  if (feed.error) return;
  // Each delivery carries the full list, so the old rows go before the new ones are added. The
  // layout's parent widget is the plain container made for it in the constructor, so the form
  // above is left alone.
  LayoutTools::clearLater(m_list->parentWidget());
  if (feed.items.isEmpty()) {
    m_list->addWidget(new AppText(BiText("No CSR records yet"),
                                  {.color = AppColors::secondaryText, .name = QStringLiteral("csrEmpty")}));
    return;
  }
  for (const CsrDonation& csr : feed.items) m_list->addWidget(csrLine(csr));
}

void CsrDonationsPage::_saveCsr() {
  // A second tap while the first record is on its way would record the company twice.
  if (m_saving) return;
  // An empty result means the form could not be turned into a record: nothing is stored and the
  // typed texts stay.
  std::optional<CsrDonation> csr = donation_screens::csrFromForm(m_company->text(), m_contact->text(), m_email->text(),
                                                                 m_mobile->text(), m_amount->text());
  if (!csr) return;
  // Set after the form was accepted. Set earlier, a rejected form would block the button for good,
  // since only _runSave clears the flag.
  m_saving = true;
  kit::detached(_runSave(QPointer<CsrDonationsPage>(this), std::move(*csr)), kCsrTag);
}

// Takes the record by value, so it lives in the coroutine and does not depend on the form, which
// can be edited or closed during the save.
QCoro::Task<> CsrDonationsPage::_runSave(QPointer<CsrDonationsPage> page, CsrDonation csr) {
  if (!page) co_return;
  DonationFirestoreService& store = page->m_container.read(donationFirestoreServiceProvider);
  bool saved = false;
  try {
    co_await store.saveCsr(std::move(csr));
    saved = true;
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("The CSR donation was not saved: ") + QString::fromUtf8(e.what()), kCsrTag);
  }
  if (!page) co_return;
  // Cleared after success and after a caught failure alike, so the button works again in both
  // cases.
  page->m_saving = false;
  if (!saved) co_return;
  // Reached only after a successful save; a failed one keeps the texts, so the donor's details
  // need not be typed again.
  for (TextField* field : {page->m_company, page->m_contact, page->m_email, page->m_mobile, page->m_amount})
    field->setText({});
  AppSnackBar::show(page, QStringLiteral("CSR donation recorded"));
}

// Opens its own watch and uses the first delivery as a snapshot, so the export does not depend on
// whether the page's list has loaded.
QCoro::Task<> CsrDonationsPage::_exportCsrReport(QPointer<CsrDonationsPage> page) {
  if (!page) co_return;
  DonationFirestoreService& store = page->m_container.read(donationFirestoreServiceProvider);
  DonationReportService& reports = page->m_container.read(donationReportServiceProvider);
  try {
    auto stream = store.watchCsr();
    const DonationFeed<CsrDonation> feed = co_await firstDelivery(stream);
    // Turns an error carried inside the feed into an exception, so that it ends in the same
    // handler as a failed export. toStdString writes UTF-8 and the handler reads UTF-8, which
    // keeps Hindi text intact.
    if (feed.error) throw std::runtime_error(feed.error->toStdString());
    QList<DonationRecord> rows;
    // The donor report takes donation records, so each CSR record is converted first. With no
    // records the report is still requested, with an empty list.
    for (const CsrDonation& csr : feed.items) rows.append(donation_screens::csrAsDonation(csr));
    co_await reports.exportDonorReport(std::move(rows));
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("The CSR report was not exported: ") + QString::fromUtf8(e.what()), kCsrTag);
  }
}
