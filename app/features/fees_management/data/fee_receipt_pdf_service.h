#pragma once

#include "core/school_context/domain/school.h"
#include "features/fees_management/data/fee_payment.h"
#include "features/fees_management/data/fee_structure.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

class PdfDocument;

// The printed receipt of one fee payment: one A5 page of its own layout, saved in the documents folder
// as "receipt_<receipt number>.pdf" (a later receipt of that number replaces the file). Only the heading
// follows the language switch. Failures of drawing or saving reach the caller.
class FeeReceiptPdfService {
 public:
  // The saved file's path. The payment carries the receipt number stored with it.
  static QCoro::Task<QString> generate(FeePayment payment, School school, FeeStructure structure);

  // The receipt's PDF bytes (fonts must be loaded; any thread).
  static QByteArray draw(const QString& heading, const FeePayment& payment, const QString& schoolName,
                         const QString& feeTitle);
  // "receipt_<number>.pdf", with anything that could leave the folder made harmless.
  static QString fileName(const FeePayment& payment);
  // "₹" and the amount with exactly two decimals, no grouping: ₹1500.00, ₹-50.00.
  static QString amountText(qint64 paise);
};
