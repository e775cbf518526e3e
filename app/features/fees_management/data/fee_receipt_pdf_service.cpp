/*
 * Draws the receipt of one payment as a PDF and saves it. generate waits for the fonts, settles
 * the heading, runs draw on a worker with copies of its input, and saves the bytes once the worker
 * is done. A failure while drawing is logged and raised again as std::runtime_error, while a
 * failure while saving passes straight to the caller. draw uses no members and gets all its input
 * as arguments, which lets it run away from the calling thread.
 */
#include "features/fees_management/data/fee_receipt_pdf_service.h"

#include "features/fees_management/data/receipt_column.h"

#include "core/export/erp_export_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "features/fees_management/data/fee_texts.h"
#include "kit/async.h"
#include "kit/worker.h"
#include "kit/file_names.h"
#include "kit/format.h"
#include "kit/money.h"

#include <QCoroFuture>
#include <QFuture>

#include <stdexcept>
#include <utility>

namespace {

const QString kReceiptTag = QStringLiteral("FeeReceiptPdfService");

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
  ReceiptColumn column(pdf, PdfPageSize::a5);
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
  // Both optional lines are tested after rounding to paise, so a late fee of 0.004 counts as 0 and
  // is left out rather than shown as 0.00.
  if (kit::paiseOf(payment.lateFee) > 0) column._row(QStringLiteral("Late Fee"), kit::paiseOf(payment.lateFee));
  // Negated so that the printed lines add up to the total: 1500.00, 20.00 and -50.00 give 1470.00.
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
  // Looked up before the worker starts and passed along as text, so draw needs no language lookup
  // of its own.
  const QString heading = ::tr("FEE RECEIPT", "शुल्क रसीद");
  // Captured by value, because the lambda is moved to another thread and must own what it reads.
  // Of the school and the structure it needs just one text each.
  auto drawing = [heading, payment, name = school.name, title = structure.title] {
    return draw(heading, payment, name, title);
  };
  QByteArray bytes;
  QString error;
  try {
    bytes = co_await kit::onWorker(std::move(drawing));
  } catch (...) {
    // std::current_exception() is set only while a handler runs, so the text has to be taken here;
    // logging and throwing can then follow outside it.
    error = kit::describeException(std::current_exception());
  }
  if (!error.isEmpty()) {
    AppLogger::error(QStringLiteral("Fee receipt PDF failed"), kReceiptTag, error);
    // The caller gets this one type whatever drawing threw, and no file has been written yet.
    throw std::runtime_error(error.toStdString());
  }
  co_return co_await ErpExportService::savePdfBytes(bytes, fileName(payment));
}
