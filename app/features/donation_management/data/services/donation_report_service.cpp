/*
 * Each export runs the same chain: a static builder makes the document, ErpExportService saves it
 * under a fixed name, and the path that the save returned is shared. The PDF prints whole rupees
 * while the spreadsheets keep the paise, so the same amount can look different in the two.
 */
#include "features/donation_management/data/services/donation_report_service.h"

#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_flow.h"
#include "core/pdf/pdf_font_service.h"
#include "kit/format.h"
#include "kit/money.h"

#include <QCoroFuture>
#include <QVariantList>

#include <vector>

// The service holds no state, so the factory takes nothing from the Ref.
const kit::Provider<DonationReportService> donationReportServiceProvider{
    "donationReportServiceProvider", [](kit::Ref&) { return std::make_shared<DonationReportService>(); }};

namespace {

const QString kReportDatePattern = QStringLiteral("d/M/yyyy");

// Whole rupees, halves away from zero, with the minus sign of a balance below zero.
QString reportRupees(double amount) {
  // The amount passes through whole paise before it is rounded to rupees: 2499.50 becomes 249950
  // paise and prints as 2500.
  return QString::number(kit::wholeRupeesOf(kit::paiseOf(amount)));
}

// A spreadsheet amount: the stored real to the paisa.
double reportAmountCell(double amount) {
  // The result stays a double, so the cell holds a number and not text.
  return kit::rupeesOf(kit::paiseOf(amount));
}

}  // namespace

QByteArray DonationReportService::statsPdf(const QString& title, const DonationStats& stats) {
  PdfDocument pdf;
  constexpr double kMargin = 40;
  PdfFlow flow(pdf, PdfPageSize::a4, QMarginsF(kMargin, kMargin, kMargin, kMargin));
  flow.add(ErpExportService::reportHeader(title, QStringLiteral("Lumora NGO")));
  const PdfTextStyle line = PdfFontService::textStyle(false, std::nullopt, 12);
  flow.paragraph(QStringLiteral("Total Donations: ₹") + reportRupees(stats.raisedTotal), line);
  flow.paragraph(QStringLiteral("Donors: ") + QString::number(stats.donorTotal), line);
  flow.paragraph(QStringLiteral("Utilized: ₹") + reportRupees(stats.utilizedTotal), line);
  flow.paragraph(QStringLiteral("Balance: ₹") + reportRupees(stats.balance), line);
  // The flow writes into pdf, so finishing has to come after the last paragraph.
  return pdf.finish();
}

XlsxWorkbook DonationReportService::donorWorkbook(const QList<DonationRecord>& donations) {
  std::vector<QVariantList> rows;
  rows.reserve(size_t(donations.size()));
  for (const DonationRecord& d : donations) {
    // Cells match the headings below by position only; a column added or moved here must be added
    // or moved there too.
    rows.push_back({d.displayName(), d.city, reportAmountCell(d.amount),
                    kit::formatDate(d.donatedAt, kReportDatePattern), d.purpose, d.receiptNumber});
  }
  return ErpExportService::tableExcel(QStringLiteral("Donors"),
                                      {"Name", "City", "Amount", "Date", "Purpose", "Receipt"}, rows);
}

XlsxWorkbook DonationReportService::utilizationWorkbook(const QList<UtilizationRecord>& records) {
  std::vector<QVariantList> rows;
  rows.reserve(size_t(records.size()));
  for (const UtilizationRecord& u : records) {
    // Only an absent school becomes "All"; an id that is present but empty is written as it
    // stands.
    rows.push_back({u.projectName, u.description, reportAmountCell(u.amount),
                    kit::formatDate(u.expenseDate, kReportDatePattern),
                    u.schoolId.value_or(QStringLiteral("All"))});
  }
  return ErpExportService::tableExcel(QStringLiteral("Utilization"),
                                      {"Project", "Description", "Amount", "Date", "School"}, rows);
}

// The arguments are taken by value because the coroutine suspends, and references to a caller's
// objects could dangle by the time it resumes.
QCoro::Task<ShareOutcome> DonationReportService::exportMonthlyPdf(QString title, DonationStats stats) {
  // statsPdf asks for its text style synchronously, so the faces have to be ready before it is
  // called.
  co_await PdfFontService::ensureLoaded();
  const QByteArray bytes = statsPdf(title, stats);
  const QString path = co_await ErpExportService::savePdfBytes(bytes, kStatsFile);
  co_return co_await ErpExportService::shareFile(path);
}

QCoro::Task<ShareOutcome> DonationReportService::exportDonorReport(QList<DonationRecord> donations) {
  // The temporary workbook lives until the awaited save has finished, because the co_await is part
  // of the same full expression.
  const QString path = co_await ErpExportService::saveExcel(donorWorkbook(donations), kDonorFile);
  co_return co_await ErpExportService::shareFile(path);
}

QCoro::Task<ShareOutcome> DonationReportService::exportUtilizationReport(QList<UtilizationRecord> records) {
  const QString path = co_await ErpExportService::saveExcel(utilizationWorkbook(records), kUtilizationFile);
  co_return co_await ErpExportService::shareFile(path);
}
