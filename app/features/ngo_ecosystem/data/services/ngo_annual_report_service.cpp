/*
 * Lays out a year's transparency figures as a PDF, saves it and passes it to the share sheet. The
 * layout runs top to bottom through one PdfFlow: header, five totals, then the amounts by project
 * and by school, each line drawn by the same row helper. generateAndShare fixes the order of the
 * steps: fonts loaded, bytes made, file written, file shared. The figures arrive ready-made, and
 * nothing here adds them up or reads the store.
 */
#include "features/ngo_ecosystem/data/services/ngo_annual_report_service.h"

#include "core/l10n/app_locale.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_flow.h"
#include "core/pdf/pdf_font_service.h"
#include "kit/money.h"

const kit::Provider<NgoAnnualReportService> ngoAnnualReportServiceProvider{
    "ngoAnnualReportServiceProvider", [](kit::Ref&) { return std::make_shared<NgoAnnualReportService>(); }};

namespace {

constexpr double kNgoReportMargin = 40;
constexpr double kNgoReportRowPadding = 4;
constexpr double kNgoReportRowSize = 11;

// The amount goes from a double to whole paise first, so that the step to whole rupees starts from
// an integer.
QString ngoReportRupees(double rupees) {
  return QStringLiteral("₹") + QString::number(kit::wholeRupeesOf(kit::paiseOf(rupees)));
}

// One line: the label filling the left, the value in bold on the right, 4 points above and below.
void ngoReportRow(PdfFlow& flow, const QString& label, const QString& value) {
  const PdfTextStyle plain = PdfFontService::textStyle(false, std::nullopt, kNgoReportRowSize);
  const PdfTextStyle bold = PdfFontService::textStyle(true, std::nullopt, kNgoReportRowSize);
  const double valueWidth = flow.document().measureText(value, bold).width();
  // The value is measured first and the label gets the rest, less a gap. On an A4 line of 595 - 2
  // * 40 = 515 points, a value 60 points wide leaves 515 - 60 - 4 = 451. A value wider than the
  // line gives 0 and not a negative width.
  const double labelWidth = std::max(0.0, flow.width() - valueWidth - kNgoReportRowPadding);
  // A long label may wrap, so its height is measured at the width it will be drawn in, and the
  // taller of the two texts sets the height of the row.
  const double height = std::max(flow.document().measureText(label, plain, labelWidth).height(),
                                 flow.document().measureText(value, bold).height());
  // Room is asked for before the remaining area is read: making room may move the flow to a new
  // page, and an area read earlier would then belong to the old one.
  flow.reserve(height + 2 * kNgoReportRowPadding);
  const QRectF area = flow.remaining();
  const double top = area.top() + kNgoReportRowPadding;
  flow.document().drawText(QRectF(area.left(), top, labelWidth, height), label, plain);
  // Drawn over the full width and aligned to the right and top, so the value stays level with the
  // first line of a wrapped label.
  flow.document().drawText(QRectF(area.left(), top, area.width(), height), value, bold,
                           {.alignment = Qt::AlignRight | Qt::AlignTop, .wrap = false});
  // Direct drawing bypasses the flow, so the row moves it on by the same amount that it reserved.
  // Without this the next row would be drawn over this one.
  flow.space(height + 2 * kNgoReportRowPadding);
}

}  // namespace

QString NgoAnnualReportService::fileNameFor(int year) {
  return QStringLiteral("annual_transparency_") + QString::number(year) + QStringLiteral(".pdf");
}

QByteArray NgoAnnualReportService::reportPdf(const AnnualTransparencyData& data) {
  PdfDocument pdf;
  PdfFlow flow(pdf, PdfPageSize::a4,
               QMarginsF(kNgoReportMargin, kNgoReportMargin, kNgoReportMargin, kNgoReportMargin));
  const QString year = QString::number(data.year);
  flow.add(ErpExportService::reportHeader(QStringLiteral("Annual Public Transparency Report ") + year,
                                          QStringLiteral("Dornavi Trust Morvashi")));
  flow.paragraph(QStringLiteral("वार्षिक सार्वजनिक पारदर्शिता रिपोर्ट"),
                 PdfFontService::textStyle(false, std::nullopt, 12));
  flow.space(20);
  ngoReportRow(flow, ::tr("Total Donations Received", "कुल दान"), ngoReportRupees(data.totalDonations));
  ngoReportRow(flow, ::tr("Total Expenses", "कुल व्यय"), ngoReportRupees(data.totalExpenses));
  ngoReportRow(flow, ::tr("CSR Contributions", "CSR योगदान"), ngoReportRupees(data.csrTotal));
  ngoReportRow(flow, ::tr("Beneficiaries", "लाभार्थी"), QString::number(data.beneficiaries));
  ngoReportRow(flow, ::tr("Schools Impacted", "स्कूल"), QString::number(data.schools));
  const PdfTextStyle heading = PdfFontService::textStyle(true, std::nullopt, 12);
  flow.space(16);
  flow.paragraph(QStringLiteral("Project-wise Expenses"), heading);
  // Rows keep the order of the list they come from. With an empty list the heading stands alone.
  for (const auto& [project, rupees] : data.projectExpenses)
    ngoReportRow(flow, project, ngoReportRupees(rupees));
  flow.space(16);
  flow.paragraph(QStringLiteral("School-wise Impact"), heading);
  for (const auto& [school, rupees] : data.schoolImpact) ngoReportRow(flow, school, ngoReportRupees(rupees));
  flow.space(24);
  flow.paragraph(QStringLiteral("This report is auto-generated for public transparency."),
                 PdfFontService::textStyle(false, std::nullopt, 9));
  return pdf.finish();
}

// Takes the figures by value: the task holds its own copy across the waits, whatever becomes of
// the caller's.
QCoro::Task<ShareOutcome> NgoAnnualReportService::generateAndShare(AnnualTransparencyData data) {
  // Has to come before reportPdf, which measures text with these faces and, not being a coroutine,
  // cannot wait for them.
  co_await PdfFontService::ensureLoaded();
  const QByteArray bytes = reportPdf(data);
  const QString path = co_await ErpExportService::savePdfBytes(bytes, fileNameFor(data.year));
  co_return co_await ErpExportService::shareFile(path);
}
