/*
 * Takes a payer's report of a payment, lets a manager approve or reject it, and prints a receipt
 * for a transaction. A submission is stored as pending; approve and reject both check the manager,
 * re-read the stored record through _pending, write the decision and end with an audit entry.
 * Approval also settles the receipt number and passes on school fees to the fee ledger and NGO
 * donations to reconciliation. Receipts take a separate path: generate loads the fonts, draws on a
 * worker thread and saves the bytes.
 */
#include "features/payment_config/data/payment_verification_service.h"

#include "core/audit/audit_log_service.h"
#include "core/export/erp_export_service.h"
#include "core/functions/cloud_functions_service.h"
#include "core/l10n/app_locale.h"
#include "core/logging/app_logger.h"
#include "core/pdf/pdf_document.h"
#include "core/pdf/pdf_font_service.h"
#include "features/fees_management/data/fee_payment.h"
#include "features/fees_management/data/fees_firestore_service.h"
#include "features/fees_management/data/receipt_column.h"
#include "features/payment_config/data/payment_config_firestore_service.h"
#include "kit/async.h"
#include "kit/file_names.h"
#include "kit/money.h"

#include <QCoroFuture>
#include <QFuture>
#include <QtConcurrent>

#include <memory>
#include <utility>

const kit::Provider<PaymentVerificationService> paymentVerificationServiceProvider{
    "paymentVerificationServiceProvider", [](kit::Ref& ref) {
      // The service keeps references to these four, not copies, so they have to outlive it.
      return std::make_shared<PaymentVerificationService>(
          ref.read(paymentConfigFirestoreServiceProvider), ref.read(feesFirestoreServiceProvider),
          ref.read(auditLogServiceProvider), ref.read(cloudFunctionsServiceProvider));
    }};

namespace {

// The switch has no default: cash breaks out to the final return, so a method added to the enum
// without a case here would be booked as cash.
PaymentMode feeModeOf(PaymentMethodType method) {
  switch (method) {
    case PaymentMethodType::upi:
      return PaymentMode::upi;
    case PaymentMethodType::bankTransfer:
      return PaymentMode::bankTransfer;
    case PaymentMethodType::onlineGateway:
      return PaymentMode::online;
    case PaymentMethodType::cash:
      break;
  }
  return PaymentMode::cash;
}

}  // namespace

// The strings are taken by value because the coroutine's frame must own them: a caller's
// temporaries may be gone once it has suspended.
QCoro::Task<QString> PaymentVerificationService::submitManualPayment(QString schoolId, double amount,
                                                                     PaymentMethodType method, QString payerName,
                                                                     std::optional<QString> transactionRef) {
  PaymentTransaction t;
  t.tenantType = PaymentTenantType::school;
  t.tenantId = schoolId;
  t.transactionType = PaymentTransactionType::schoolFee;
  t.amount = amount;
  t.method = method;
  t.status = PaymentVerificationStatus::pending;
  t.payerName = payerName;
  t.transactionRef = transactionRef;
  t.createdAt = kit::LocalDateTime::now();
  // The payer is whoever is signed in: the store refuses a submission for anyone else.
  t.payerUid = m_config.signedInUid();
  co_return co_await m_config.createTransaction(t);
}

// Both decisions go through here, so the status that counts is the stored one, not that of the
// caller's copy, which may be older. The reference parameter stays valid across the suspension
// because approve and reject await the call at once and hold the transaction in their own frames.
QCoro::Task<PaymentTransaction> PaymentVerificationService::_pending(const PaymentTransaction& transaction) {
  const std::optional<PaymentTransaction> stored =
      co_await m_config.fetchTransaction(transaction.tenantType, transaction.tenantId, transaction.id);
  if (!stored) throw std::runtime_error(::tr("Payment not found.", "भुगतान नहीं मिला।").toStdString());
  if (stored->status != PaymentVerificationStatus::pending) {
    const QString status = paymentEnumName(stored->status);
    // A type of its own lets a caller tell a payment already decided from one that is missing; the
    // text carries the stored name, for instance "Payment is already approved."
    throw PaymentAlreadyDecided(::tr(QStringLiteral("Payment is already %1.").arg(status),
                                   QStringLiteral("भुगतान पहले ही %1 है।").arg(status)));
  }
  co_return *stored;
}

QCoro::Task<> PaymentVerificationService::approve(QString studentName, PaymentTransaction transaction) {
  const AppUser actor = co_await m_config.requireManager(transaction.tenantType, transaction.tenantId);
  const PaymentTransaction stored = co_await _pending(transaction);
  // Settled before the update because the record, the fee ledger entry and the audit entry all
  // carry this same number.
  const QString receiptNo =
      co_await m_config.freeReceiptNumber(stored.tenantType, stored.tenantId, stored.receiptNumber, stored.id);
  PaymentTransaction::Changes changes;
  changes.status = PaymentVerificationStatus::approved;
  changes.receiptNumber = receiptNo;
  changes.verifiedBy = actor.name;
  changes.verifiedAt = kit::LocalDateTime::now();
  // The changes go onto the freshly read record, so fields that differ in the caller's copy are
  // not written back.
  co_await m_config.updateTransaction(stored.copyWith(changes));

  // Only a school fee that names a student is booked; other school payments end with the approved
  // record and the audit entry. This test and the donation test below need different tenant types,
  // so at most one of the two branches runs.
  if (stored.tenantType == PaymentTenantType::school && stored.transactionType == PaymentTransactionType::schoolFee &&
      stored.studentId) {
    FeePayment payment;
    payment.schoolId = stored.tenantId;
    payment.studentId = *stored.studentId;
    payment.studentName = studentName;
    payment.feeStructureId = stored.feeStructureId.value_or(QString());
    payment.amount = kit::rupeesOf(kit::paiseOf(stored.amount));
    payment.mode = feeModeOf(stored.method);
    payment.receiptNo = receiptNo;
    // The stored transaction reference wins; the gateway's payment id stands in only when there is
    // no reference.
    payment.transactionRef = stored.transactionRef ? stored.transactionRef : stored.gatewayPaymentId;
    // The ledger dates the payment at its approval, not at the submission time held in createdAt.
    payment.paidAt = kit::LocalDateTime::now();
    payment.collectedBy = actor.name;
    co_await m_fees.recordPayment(payment);
  }
  if (stored.tenantType == PaymentTenantType::ngo && stored.transactionType == PaymentTransactionType::donation) {
    const QVariantMap request{{"paymentType", QStringLiteral("donation")},
                              {"ngoId", stored.tenantId},
                              {"amount", double(kit::rupeesOf(kit::paiseOf(stored.amount)))},
                              {"donorName", stored.payerName},
                              {"gateway", QStringLiteral("manual")},
                              {"status", QStringLiteral("success")}};
    co_await m_functions.autoReconcilePayment(request);  // a failure answers a map; approval stands
  }
  // The audit entry keeps the amount as stored, without the pass through paise used above.
  const QVariantMap metadata{
      {"amount", stored.amount}, {"tenantId", stored.tenantId}, {"receiptNo", receiptNo}};
  co_await m_audit.log(QStringLiteral("payment_approved"), actor, stored.id, QStringLiteral("payment_transaction"),
                       metadata);
}

// Follows the same order as approve, but settles no receipt number and books nothing. The reason
// is kept twice, on the record and in the audit metadata.
QCoro::Task<> PaymentVerificationService::reject(QString reason, PaymentTransaction transaction) {
  const AppUser actor = co_await m_config.requireManager(transaction.tenantType, transaction.tenantId);
  const PaymentTransaction stored = co_await _pending(transaction);
  PaymentTransaction::Changes changes;
  changes.status = PaymentVerificationStatus::rejected;
  changes.verifiedBy = actor.name;
  changes.verifiedAt = kit::LocalDateTime::now();
  changes.rejectionReason = reason;
  co_await m_config.updateTransaction(stored.copyWith(changes));
  const QVariantMap metadata{{"reason", reason}};
  co_await m_audit.log(QStringLiteral("payment_rejected"), actor, stored.id, QStringLiteral("payment_transaction"),
                       metadata);
}

// --- receipts ---

QString PaymentReceiptService::fileName(const PaymentTransaction& transaction) {
  // The whole name is sanitized because nothing here limits a receipt number or an id to
  // characters that a file name can hold.
  return kit::sanitizeFileName(QStringLiteral("receipt_") + transaction.receiptNumber.value_or(transaction.id) +
                               QStringLiteral(".pdf"));
}

// Works only on its arguments and a document local to the call, and looks up no translation
// itself; generate relies on this when it runs the drawing on a worker thread.
QByteArray PaymentReceiptService::draw(const QString& title, const QString& thanks, const QString& tenantName,
                                       const QString& purpose, const PaymentTransaction& t) {
  PdfDocument pdf;
  pdf.addPage(PdfPageSize::a5);
  ReceiptColumn column(pdf, PdfPageSize::a5);
  const PdfTextStyle plain = PdfFontService::textStyle(false);
  const PdfTextStyle small = PdfFontService::textStyle(false, std::nullopt, 9);
  column.text(title, PdfFontService::textStyle(true, std::nullopt, 14), Qt::AlignHCenter);
  column.gap(8);
  column.text(tenantName, PdfFontService::textStyle(true, std::nullopt, 12));
  column.text(purpose, small);
  column.rule();
  column.text(QStringLiteral("Receipt No: ") + t.receiptNumber.value_or(t.id), plain);
  // A missing reference or gateway id drops its line instead of printing an empty label.
  if (t.transactionRef) column.text(QStringLiteral("Transaction ID: ") + *t.transactionRef, plain);
  if (t.gatewayPaymentId) column.text(QStringLiteral("Gateway Payment: ") + *t.gatewayPaymentId, plain);
  column.gap(8);
  column.text(QStringLiteral("Payer: ") + t.payerName, plain);
  column.text(QStringLiteral("Type: ") + paymentEnumName(t.transactionType), plain);
  column.text(QStringLiteral("Method: ") + PaymentMethodTypeX::label(t.method) + QStringLiteral(" / ") +
                  PaymentMethodTypeX::labelHi(t.method),
              plain);
  column.gap(8);
  // The row takes paise, not rupees: an amount of 1250.5 is passed as 125050.
  column._row(QStringLiteral("Amount"), kit::paiseOf(t.amount), true);
  const kit::LocalDateTime& at = t.createdAt;
  // Only the minute is padded to two digits, so 5 March 2024 at 9:07 prints as "5/3/2024 9:07".
  QStringList foot{QStringLiteral("Date: %1/%2/%3 %4:%5")
                       .arg(at.day())
                       .arg(at.month())
                       .arg(at.year())
                       .arg(at.hour())
                       .arg(at.minute(), 2, 10, QLatin1Char('0'))};
  if (t.verifiedBy) foot << QStringLiteral("Verified by: ") + *t.verifiedBy;
  // The last argument is the room needed below the foot: the gap of 12 that follows plus the
  // height of the closing line. The width of 1e6 keeps that line from wrapping while it is
  // measured. Change the gap or the closing style below and this sum has to change with it.
  column.foot(foot, small, 12 + pdf.measureText(thanks, PdfFontService::textStyle(true, std::nullopt, 10), 1e6).height());
  column.gap(12);
  column.text(thanks, PdfFontService::textStyle(true, std::nullopt, 10), Qt::AlignHCenter);
  return pdf.finish();
}

QCoro::Task<QString> PaymentReceiptService::generate(QString tenantName, QString purpose,
                                                     PaymentTransaction transaction) {
  try {
    co_await PdfFontService::ensureLoaded();
  } catch (const std::exception&) {
    // Logged by the font service; drawing then fails with its "not loaded" error.
  }
  // Both texts are translated before the worker starts, so the drawing job needs no access to the
  // language setting.
  const QString title = ::tr("PAYMENT RECEIPT", "भुगतान रसीद");
  const QString thanks = ::tr("Thank you", "धन्यवाद");
  // The job captures copies, so the worker shares no variables with this coroutine. It answers a
  // pair: bytes with an empty error, or no bytes with the error text.
  auto job = [title, thanks, tenantName, purpose, transaction]() -> std::pair<QByteArray, QString> {
    try {
      return {draw(title, thanks, tenantName, purpose, transaction), {}};
    } catch (...) {
      // The exception is turned into text inside the worker, so the code after the await can log
      // it and raise it again for the caller.
      return {{}, kit::describeException(std::current_exception())};
    }
  };
  QFuture<std::pair<QByteArray, QString>> pending = QtConcurrent::run(job);
  const auto [bytes, error] = co_await pending;
  if (!error.isEmpty()) {
    AppLogger::error(QStringLiteral("Payment receipt PDF failed"), QStringLiteral("PaymentReceiptService"), error);
    throw std::runtime_error(error.toStdString());
  }
  co_return co_await ErpExportService::savePdfBytes(bytes, fileName(transaction));
}

QCoro::Task<QString> PaymentReceiptService::generateFeeReceipt(School school, PaymentTransaction transaction) {
  const QString purpose = ::tr("School Fee Payment", "स्कूल शुल्क");
  co_return co_await generate(school.name, purpose, transaction);
}
