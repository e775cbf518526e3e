#include "features/fees_management/data/fee_receipt_pdf_service.h"

#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "features/fees_management/data/fee_texts.h"
#include "kit/async.h"
#include "kit/file_names.h"
#include "kit/format.h"
#include "kit/money.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent>

#include <stdexcept>
#include <utility>

namespace {

const QString kReceiptTag = QStringLiteral("FeeReceiptPdfService");
constexpr double kReceiptMargin = 32;

// Draws top to bottom in one column; `_row` is the amount line.
class ReceiptColumn {
 public:
  explicit ReceiptColumn(PdfDocument& pdf)
      : m_pdf(pdf), m_width(PdfPageSize::a5.width() - 2 * kReceiptMargin), m_y(kReceiptMargin) {}

  void text(const QString& text, const PdfTextStyle& style, Qt::Alignment align = Qt::AlignLeft) {
    m_y += m_pdf.drawText(QRectF(kReceiptMargin, m_y, m_width, 0), text, style, {.alignment = align | Qt::AlignTop});
  }
  void gap(double points) { m_y += points; }
  void rule() {
    m_y += 4;
    m_pdf.drawLine({kReceiptMargin, m_y}, {kReceiptMargin + m_width, m_y});
    m_y += 4;
  }
  void _row(const QString& label, qint64 paise, bool bold = false) {
    const PdfTextStyle style = PdfFontService::textStyle(bold);
    m_y += 2;
    const QRectF box(kReceiptMargin, m_y, m_width, 0);
    const double height = m_pdf.drawText(box, label, style, {.alignment = Qt::AlignLeft | Qt::AlignTop});
    m_pdf.drawText(box, FeeReceiptPdfService::amountText(paise), style,
                   {.alignment = Qt::AlignRight | Qt::AlignTop, .wrap = false});
    m_y += height + 2;
  }
  // The lines that stand at the foot of the page, whatever is above them.
  void foot(const QStringList& lines, const PdfTextStyle& style) {
    double height = 0;
    for (const QString& line : lines) height += m_pdf.measureText(line, style, m_width).height();
    m_y = std::max(m_y, PdfPageSize::a5.height() - kReceiptMargin - height);
    for (const QString& line : lines) text(line, style);
  }

 private:
  PdfDocument& m_pdf;
  double m_width;
  double m_y;
};

}  // namespace

QString FeeReceiptPdfService::amountText(qint64 paise) {
  return QStringLiteral("₹") + kit::fixed(kit::rupeesOf(paise), 2);
}

QString FeeReceiptPdfService::fileName(const FeePayment& payment) {
  return kit::sanitizeFileName(QStringLiteral("receipt_") + payment.receiptNo.value_or(QString()) +
                               QStringLiteral(".pdf"));
}

QByteArray FeeReceiptPdfService::draw(const QString& heading, const FeePayment& payment, const QString& schoolName,
                                      const QString& feeTitle) {
  PdfDocument pdf;
  pdf.addPage(PdfPageSize::a5);
  ReceiptColumn column(pdf);
  const PdfTextStyle plain = PdfFontService::textStyle(false);
  const PdfTextStyle small = PdfFontService::textStyle(false, std::nullopt, 9);
  column.text(heading, PdfFontService::textStyle(true, std::nullopt, 14), Qt::AlignHCenter);
  column.gap(8);
  column.text(schoolName, PdfFontService::textStyle(true));
  column.text(QStringLiteral("Receipt: ") + payment.receiptNo.value_or(QString()), small);
  column.rule();
  column.text(QStringLiteral("Student: ") + payment.studentName, plain);
  column.text(QStringLiteral("Fee: ") + feeTitle, plain);
  column.text(QStringLiteral("Mode: ") + PaymentModeX::label(payment.mode), plain);
  column.gap(8);
  column._row(QStringLiteral("Amount"), kit::paiseOf(payment.amount));
  if (kit::paiseOf(payment.lateFee) > 0) column._row(QStringLiteral("Late Fee"), kit::paiseOf(payment.lateFee));
  if (kit::paiseOf(payment.discount) > 0) column._row(QStringLiteral("Discount"), -kit::paiseOf(payment.discount));
  column.rule();
  column._row(QStringLiteral("Total Paid"), payment.totalPaidPaise(), true);
  column.foot({QStringLiteral("Date: ") + FeeTexts::dayMonthYear(payment.paidAt),
               QStringLiteral("Collected by: ") + payment.collectedBy.value_or(QStringLiteral("Office"))},
              small);
  return pdf.finish();
}

QCoro::Task<QString> FeeReceiptPdfService::generate(FeePayment payment, School school, FeeStructure structure) {
  try {
    co_await PdfFontService::ensureLoaded();
  } catch (const std::exception&) {
    // Logged by the font service; drawing then fails with its "not loaded" error.
  }
  const QString heading = ::tr("FEE RECEIPT", "शुल्क रसीद");
  auto job = [heading, payment, name = school.name, title = structure.title]() -> std::pair<QByteArray, QString> {
    try {
      return {draw(heading, payment, name, title), {}};
    } catch (...) {
      return {{}, kit::describeException(std::current_exception())};
    }
  };
  QFuture<std::pair<QByteArray, QString>> pending = QtConcurrent::run(job);
  const auto [bytes, error] = co_await pending;
  if (!error.isEmpty()) {
    AppLogger::error(QStringLiteral("Fee receipt PDF failed"), kReceiptTag, error);
    throw std::runtime_error(error.toStdString());
  }
  co_return co_await ErpExportService::savePdfBytes(bytes, fileName(payment));
}
