/*
 * Shows an NGO's donations for a chosen period, or its reconciliation log, above the latest
 * webhook events, and exports the donations as PDF or spreadsheet. Three live streams each store
 * their latest feed in a member, and the show methods rebuild their part of the page from those
 * members alone, so a change of period needs no new read. The exports do not use the stored feeds:
 * they read the donations afresh in detached coroutines, one at a time under the m_exporting flag.
 * Those coroutines hold the page through a QPointer, as it may close before they end.
 */
#include "features/payment_reconciliation/presentation/pages/reconciliation_reports_page.h"

#include "core/cloud/live_list.h"
#include "core/export/erp_export_service.h"
#include "core/logging/app_logger.h"
#include "core/navigation/app_page_scaffold.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_flow.h"
#include "core/pdf/pdf_font_service.h"
#include "core/theme/app_tokens.h"
#include "features/donation_management/data/services/donation_report_service.h"
#include "features/donation_management/presentation/presenters/donation_screen_presenters.h"
#include "kit/async.h"
#include "kit/format.h"
#include "kit/money.h"
#include "kit/provider.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_card.h"
#include "shared/widgets/app_icon_view.h"
#include "shared/widgets/app_text.h"
#include "shared/widgets/circular_progress.h"
#include "shared/widgets/layout_tools.h"
#include "shared/widgets/page_column.h"
#include "shared/widgets/segmented_choice.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

const QString kReportsTag = QStringLiteral("ReconciliationReportsPage");
// Gives the order of the segments and also the periods that reportsPeriodNamed() can find. A
// period missing here has no segment, and its name would be read as monthly.
const QList<ReportPeriod> kReportsPeriods{ReportPeriod::daily, ReportPeriod::monthly, ReportPeriod::annual,
                                          ReportPeriod::reconciliation};

// Turns a segment's value back into its period, the reverse of reportPeriodName(). A name that
// matches none of the listed periods falls back to monthly.
ReportPeriod reportsPeriodNamed(const QString& name) {
  for (ReportPeriod p : kReportsPeriods) {
    if (reportPeriodName(p) == name) return p;
  }
  return ReportPeriod::monthly;
}

// "₹" and whole rupees, from the amount rounded to the paisa.
QString reportsWholeRupees(qint64 paise) {
  return QStringLiteral("₹") + QString::number(kit::wholeRupeesOf(paise));
}

QString reportsDayMonthYear(const std::optional<QDateTime>& at) {
  // Uses the viewer's time zone and no leading zeros, so 5 March 2026 reads "5/3/2026". A missing
  // time gives an empty text, for which reportsLine() makes no end label.
  return at ? at->toLocalTime().toString(QStringLiteral("d/M/yyyy")) : QString();
}

AppText* reportsText(const QString& text, AppTextOptions options) {
  auto* label = new AppText(BiText(text), std::move(options));
  // Without this, a donor name that contains markup could be drawn as formatted text instead of
  // the characters it holds.
  label->setTextFormat(Qt::PlainText);  // names and receipts come from outside
  return label;
}

// One compact line of a list: an optional icon, a title with a line below it, and a text at the end.
QWidget* reportsLine(const QString& name, AppIconView* icon, const QString& title, const QString& below,
                     const QString& trailing = {}) {
  // The given name is also the stem for the names of the texts inside: "logLine" leads to
  // "logLineTitle", "logLineLine" and "logLineDate". The rows of one list share these names.
  auto* card = new AppCard({.elevation = AppCard::Elevation::flat,
                            .padding = {AppSpace::m, AppSpace::s, AppSpace::m, AppSpace::s},
                            .name = name});
  QWidget* texts = LayoutTools::stackedLines(
      {reportsText(title, {.role = AppType::body.weighted(600), .name = name + QStringLiteral("Title")}),
       reportsText(below, {.role = AppType::caption,
                           .color = AppColors::secondaryText,
                           .name = name + QStringLiteral("Line")})},
      AppSpace::xxs);
  AppText* end = trailing.isEmpty() ? nullptr
                                    : reportsText(trailing, {.role = AppType::caption,
                                                             .color = AppColors::secondaryText,
                                                             .wrap = false,
                                                             .name = name + QStringLiteral("Date")});
  card->add(LayoutTools::listRow(icon, texts, end, AppSpace::m));
  return card;
}

AppText* reportsNote(const QString& text, const QString& name) {
  return reportsText(text, {.color = AppColors::secondaryText, .name = name});
}

// A failed read names its reason instead of passing for an empty list.
AppText* reportsReadFailure(const QString& error, const QString& name) {
  return reportsText(QStringLiteral("Error: ") + error, {.color = AppColors::danger, .name = name});
}

QWidget* reportsWaiting() {
  return LayoutTools::centredBox(new CircularProgress(AppColors::color(AppColors::primary), 28, 3));
}

// What stands in for a list until it can be shown: the spinner before its first delivery, the reason a
// delivery failed, or `emptyText` for an empty one (none: an empty list is shown as such). True when one
// of them was shown.
template <class Feed>
bool reportsShowInsteadOfList(QVBoxLayout* into, const std::optional<Feed>& feed, const QString& prefix,
                              const QString& emptyText = {}) {
  // The order matters: the feed may be read only once it has been delivered, and an error is
  // tested before emptiness so that a failed read is not reported as an empty list.
  if (!feed) {
    into->addWidget(reportsWaiting());
  } else if (feed->error) {
    into->addWidget(reportsReadFailure(*feed->error, prefix + QStringLiteral("Error")));
  } else if (feed->items.isEmpty() && !emptyText.isEmpty()) {
    into->addWidget(reportsNote(emptyText, prefix + QStringLiteral("Empty")));
  } else {
    // Callers may read the feed's items only after this false, which means that the feed is there
    // and carries no error.
    return false;
  }
  return true;
}

// The chosen period's completed donations as the store holds them now (one read); a failed read fails.
QCoro::Task<QList<DonationRecord>> donationsOfPeriodNow(DonationFirestoreService& store,
                                                        ReportPeriod period) {
  // Opens a stream of its own and takes just its first delivery, so an export depends neither on
  // what the page has received so far nor on the page still being open.
  auto stream = store.watchDonations(DonationFirestoreService::kNgoId);
  const DonationFeed<DonationRecord> feed = co_await firstDelivery(stream);
  // Turned into an exception so that the export stops here; otherwise a failed read would produce
  // a report with no donations.
  if (feed.error) throw std::runtime_error(feed.error->toStdString());
  co_return filterByPeriod(feed.items, period, kit::LocalDateTime::now());
}

}  // namespace

ReconciliationReportsPage::ReconciliationReportsPage(kit::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container) {
  setObjectName(QStringLiteral("ReconciliationReportsPage"));
  auto* column = new PageColumn({.width = PageColumn::Width::extraWide});

  QList<SegmentedChoice::Segment> segments;
  for (ReportPeriod p : kReportsPeriods) segments.append({reportPeriodName(p), BiText(reportPeriodLabel(p))});
  m_periods =
      column->add(new SegmentedChoice(segments, reportPeriodName(m_period), [this](const QString& value) {
        setPeriod(reportsPeriodNamed(value));
      }));
  m_periods->setObjectName(QStringLiteral("reportPeriods"));

  // The constructor makes only the empty box and its layout; _showMiddle() fills it and refills it
  // on each change.
  m_middle = column->add(new QWidget);
  m_middle->setObjectName(QStringLiteral("reportMiddle"));
  auto* middle = new QVBoxLayout(m_middle);
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(AppSpace::s);

  auto* buttons = new QWidget;
  auto* buttonRow = new QHBoxLayout(buttons);
  buttonRow->setContentsMargins(0, 0, 0, 0);
  buttonRow->setSpacing(AppSpace::m);
  m_exportPdf =
      new AppButton(BiText("Export PDF"), [this] { _startExport(true); }, {.icon = AppIcons::pictureAsPdf});
  m_exportPdf->setObjectName(QStringLiteral("exportPdf"));
  m_exportExcel = new AppButton(BiText("Export Excel"), [this] { _startExport(false); },
                                {.icon = AppIcons::tableView, .variant = AppButtonVariant::outlined});
  m_exportExcel->setObjectName(QStringLiteral("exportExcel"));
  buttonRow->addWidget(m_exportPdf);
  buttonRow->addWidget(m_exportExcel);
  buttonRow->addStretch(1);
  column->add(buttons);

  column->add(
      reportsText(QStringLiteral("Recent Webhook Events"),
                  {.role = AppType::bodyLarge.weighted(700), .name = QStringLiteral("webhookHeading")}));
  m_eventList = column->add(new QWidget);
  m_eventList->setObjectName(QStringLiteral("webhookEvents"));
  auto* events = new QVBoxLayout(m_eventList);
  events->setContentsMargins(0, 0, 0, 0);
  events->setSpacing(AppSpace::s);
  column->addStretch();

  AppPageScaffold::fill(this, m_container, BiText("Payment Reports", "भुगतान रिपोर्ट"), column);
  // Drawn before the streams are listened to: no feed has arrived yet, so both areas start with a
  // spinner.
  _showMiddle();
  _showEvents();

  const ReconciliationService& reconciliation = m_container.read(reconciliationServiceProvider);
  m_donationStream =
      m_container.read(donationFirestoreServiceProvider).watchDonations(DonationFirestoreService::kNgoId);
  m_logStream = reconciliation.watchReconciliationLogs();
  m_eventStream = reconciliation.watchWebhookEvents();
  // The feed is stored whichever period is chosen, but drawn only when the donations are in view.
  // setPeriod() can thus switch to them at once and find the latest delivery.
  m_donationStream.listen(this, [this](const DonationFeed<DonationRecord>& feed) {
    m_donations = feed;
    if (m_period != ReportPeriod::reconciliation) _showMiddle();
  });
  m_logStream.listen(this, [this](const ReconciliationFeed<ReconciliationLog>& feed) {
    m_logs = feed;
    // The log takes the place of the donations in the middle area, so its deliveries redraw that
    // area only while reconciliation is chosen.
    if (m_period == ReportPeriod::reconciliation) _showMiddle();
  });
  m_eventStream.listen(this, [this](const ReconciliationFeed<WebhookEvent>& feed) {
    m_events = feed;
    _showEvents();
  });
}

void ReconciliationReportsPage::setPeriod(ReportPeriod period) {
  // Set before _showMiddle(), which reads it to decide between the log and the donations. The
  // selection is set as well, for callers other than the segmented control.
  m_period = period;
  m_periods->setSelected(reportPeriodName(period));
  _showMiddle();
}

// Both exports write donations, while the reconciliation view lists log entries and has no
// donation period of its own; an export started there takes the monthly donations.
ReportPeriod ReconciliationReportsPage::exportedPeriod(ReportPeriod chosen) {
  return chosen == ReportPeriod::reconciliation ? ReportPeriod::monthly : chosen;
}

QString ReconciliationReportsPage::pdfFileName(ReportPeriod chosen) {
  // Named after the period chosen on the page, not the one exportedPeriod() gives; the heading in
  // reportPdf() follows the same rule.
  return reportPeriodName(chosen) + QStringLiteral("_donation_report.pdf");
}

void ReconciliationReportsPage::_showMiddle() {
  LayoutTools::clearLater(m_middle);
  // The cast relies on the constructor having given this box a QVBoxLayout; another kind of layout
  // there would make it invalid. The same holds for the cast in _showEvents().
  auto* into = static_cast<QVBoxLayout*>(m_middle->layout());
  if (m_period == ReportPeriod::reconciliation) {
    _showLogs(into);
  } else {
    _showDonations(into);
  }
}

void ReconciliationReportsPage::_showDonations(QVBoxLayout* into) {
  // No text for an empty list is passed, so a delivered feed without donations goes on to the
  // lines below and shows a zero total and "0 transactions".
  if (reportsShowInsteadOfList(into, m_donations, QStringLiteral("donations"))) return;
  // Filtered anew on each drawing against the current time, so the period moves on with the clock
  // whenever the area is redrawn.
  const QList<DonationRecord> shown = filterByPeriod(m_donations->items, m_period, kit::LocalDateTime::now());
  into->addWidget(reportsText(reportPeriodName(m_period).toUpper() + QStringLiteral(" Donations: ") +
                                  reportsWholeRupees(totalPaise(shown)),
                              {.role = AppType::title, .name = QStringLiteral("periodTotal")}));
  into->addWidget(reportsNote(QString::number(shown.size()) + QStringLiteral(" transactions"),
                              QStringLiteral("periodCount")));
  // Only the list is cut short; the total and the count above cover the whole period. mid()
  // returns what there is when fewer donations exist.
  for (const DonationRecord& d : shown.mid(0, kListedDonations)) {
    into->addWidget(
        reportsLine(QStringLiteral("donationLine"), nullptr,
                    d.donorName + QStringLiteral(" — ") + donation_screens::rupees(d.amount),
                    d.receiptNumber + QStringLiteral(" | ") + donation_screens::shortDate(d.donatedAt)));
  }
}

// Lists the log as delivered, with no period filter: the limit and the order come from the query
// in watchReconciliationLogs(). An entry without a receipt number shows "-" in its place.
void ReconciliationReportsPage::_showLogs(QVBoxLayout* into) {
  if (reportsShowInsteadOfList(into, m_logs, QStringLiteral("logs"),
                               QStringLiteral("No reconciliation logs yet.")))
    return;
  for (const ReconciliationLog& log : m_logs->items) {
    into->addWidget(reportsLine(QStringLiteral("logLine"), nullptr,
                                log.paymentType + QStringLiteral(" — ") + reportsWholeRupees(log.amountPaise),
                                log.gateway + QStringLiteral(" | ") + log.status + QStringLiteral(" | ") +
                                    log.receiptNumber.value_or(QStringLiteral("-")),
                                reportsDayMonthYear(log.createdAt)));
  }
}

void ReconciliationReportsPage::_showEvents() {
  LayoutTools::clearLater(m_eventList);
  auto* into = static_cast<QVBoxLayout*>(m_eventList->layout());
  if (reportsShowInsteadOfList(into, m_events, QStringLiteral("events"),
                               QStringLiteral("No webhook events logged yet.")))
    return;
  // The query delivers the newest events first, so cutting from the front keeps the latest ones.
  for (const WebhookEvent& e : m_events->items.mid(0, kListedEvents)) {
    auto* icon = new AppIconView(e.signatureVerified ? AppIcons::verified : AppIcons::warning,
                                 {.color = e.signatureVerified ? AppColors::success : AppColors::warning});
    // The object name follows the signature check as the icon and colour do, so the two states can
    // be told apart without looking at the drawing.
    icon->setObjectName(e.signatureVerified ? QStringLiteral("eventVerified")
                                            : QStringLiteral("eventUnverified"));
    // Shown in local time down to the millisecond, which keeps events that arrive within the same
    // second distinguishable.
    const QString processed =
        e.processedAt ? e.processedAt->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
                      : QString();
    into->addWidget(reportsLine(QStringLiteral("eventLine"), icon,
                                e.gateway + QStringLiteral(" — ") + e.eventType, processed));
  }
}

// Changes the flag and both buttons together, so they cannot disagree. Both buttons are locked by
// either export, since the two share the one flag.
void ReconciliationReportsPage::_setExporting(bool exporting) {
  m_exporting = exporting;
  m_exportPdf->button()->setEnabled(!exporting);
  m_exportExcel->button()->setEnabled(!exporting);
}

void ReconciliationReportsPage::_startExport(bool pdf) {
  // One export at a time: a second press while one runs would write the same file twice.
  if (m_exporting) return;
  // Has to come before the coroutine is started: QCoro runs a task at once up to its first real
  // wait, and one that ended right there would unlock the page before this line locked it.
  _setExporting(true);
  QPointer<ReconciliationReportsPage> self(this);
  if (pdf) {
    // The period is passed as a value, so choosing another one during the export does not change
    // what is written.
    kit::detached(_exportPdf(self, m_period), kReportsTag);
  } else {
    kit::detached(_exportExcel(self, m_period), kReportsTag);
  }
}

// Builds the document from its arguments alone, without the page. The fonts have to be loaded
// beforehand, which _exportPdf() waits for before it calls this.
QByteArray ReconciliationReportsPage::reportPdf(ReportPeriod chosen, const QList<DonationRecord>& donations) {
  PdfDocument pdf;
  const double margin = PdfPageSize::fromMillimetres(20);
  PdfFlow flow(pdf, PdfPageSize::a4, QMarginsF(margin, margin, margin, margin));
  flow.add(ErpExportService::reportHeader(reportPeriodName(chosen) + QStringLiteral(" Donation Report"),
                                          QStringLiteral("Lumora NGO")));
  const PdfTextStyle figure = PdfFontService::textStyle(false, std::nullopt, 12);
  // Total and count are taken from the full list, while the lines below stop at kPrintedDonations;
  // in a long report the printed lines therefore need not add up to the total.
  flow.paragraph(QStringLiteral("Total: ₹") + kit::fixed(kit::rupeesOf(totalPaise(donations)), 2), figure);
  flow.paragraph(QStringLiteral("Transactions: ") + QString::number(donations.size()), figure);
  flow.space(16);
  const PdfTextStyle line = PdfFontService::textStyle(false, std::nullopt, 9);
  for (const DonationRecord& d : donations.mid(0, kPrintedDonations)) {
    // The amount goes to paise and back so that it is printed to the paisa, in line with the
    // total: 99.999 becomes 10000 paise and then 100 rupees.
    flow.paragraph(d.receiptNumber + QStringLiteral(" | ") + d.donorName + QStringLiteral(" | ₹") +
                       kit::shortestDouble(kit::rupeesOf(kit::paiseOf(d.amount))) + QStringLiteral(" | ") +
                       donation_screens::shortDate(d.donatedAt),
                   line);
  }
  return pdf.finish();
}

QCoro::Task<> ReconciliationReportsPage::_exportPdf(QPointer<ReconciliationReportsPage> page,
                                                    ReportPeriod chosen) {
  // Fetched before the first wait, while the page is certain to exist; past that point the page is
  // touched only after a test.
  DonationFirestoreService& store = page->m_container.read(donationFirestoreServiceProvider);
  try {
    const QList<DonationRecord> donations = co_await donationsOfPeriodNow(store, exportedPeriod(chosen));
    // Comes before reportPdf(), which asks the font service for its text styles and cannot wait by
    // itself.
    co_await PdfFontService::ensureLoaded();
    const QByteArray bytes = reportPdf(chosen, donations);
    // The file is saved first because sharing works on its path. An exception in any step skips
    // the ones after it, so nothing is shared when the saving throws.
    const QString path = co_await ErpExportService::savePdfBytes(bytes, pdfFileName(chosen));
    co_await ErpExportService::shareFile(path);
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("The payment report was not exported: ") + QString::fromUtf8(e.what()),
                     kReportsTag);
  }
  // Stands after the try block so that a failed export unlocks the buttons too. If the page was
  // closed meanwhile, the export has still run to its end and there is nothing to unlock.
  if (page) page->_setExporting(false);
}

// Follows the same course as _exportPdf(), with the same fresh read and the same period rule, but
// leaves building and delivering the spreadsheet to the donation report service.
QCoro::Task<> ReconciliationReportsPage::_exportExcel(QPointer<ReconciliationReportsPage> page,
                                                      ReportPeriod chosen) {
  DonationFirestoreService& store = page->m_container.read(donationFirestoreServiceProvider);
  DonationReportService& reports = page->m_container.read(donationReportServiceProvider);
  try {
    QList<DonationRecord> donations = co_await donationsOfPeriodNow(store, exportedPeriod(chosen));
    // The list is moved, as it is not used here again.
    co_await reports.exportDonorReport(std::move(donations));
  } catch (const std::exception& e) {
    AppLogger::debug(QStringLiteral("The donor spreadsheet was not exported: ") + QString::fromUtf8(e.what()),
                     kReportsTag);
  }
  if (page) page->_setExporting(false);
}
