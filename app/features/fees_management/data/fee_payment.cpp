/*
 * Converts a fee payment to its Firestore document and back, and gives each payment mode its
 * stored name and its labels. The stored name ties the two directions together: toFirestore writes
 * PaymentModeX::name, and fromFirestore finds the mode by comparing with that same function, so
 * changing a name would make payments already stored under the old one read back as cash. Totals
 * are worked out in integer paise from the three amounts whenever they are needed.
 */
#include "features/fees_management/data/fee_payment.h"

#include "core/cloud/document_reader.h"
#include "kit/money.h"

// fromName searches this list alone, so a new mode has to be added here as well as to the switches
// below, or its stored name would read back as cash.
const QList<PaymentMode>& PaymentModeX::values() {
  static const QList<PaymentMode> all{PaymentMode::cash, PaymentMode::upi, PaymentMode::bankTransfer,
                                      PaymentMode::online};
  return all;
}

// Without a default case the compiler can warn about a mode the switch forgets. Cash leaves by
// break, so the last return also covers a value outside the enum.
QString PaymentModeX::name(PaymentMode mode) {
  switch (mode) {
    case PaymentMode::upi:
      return QStringLiteral("upi");
    case PaymentMode::bankTransfer:
      return QStringLiteral("bankTransfer");
    case PaymentMode::online:
      return QStringLiteral("online");
    case PaymentMode::cash:
      break;
  }
  return QStringLiteral("cash");
}

// The match is exact and case-sensitive: "upi" is found, while "UPI", an unknown name or an absent
// one ends as cash.
PaymentMode PaymentModeX::fromName(const std::optional<QString>& name) {
  for (PaymentMode mode : values()) {
    if (name == PaymentModeX::name(mode)) return mode;
  }
  return PaymentMode::cash;
}

QString PaymentModeX::englishLabel(PaymentMode mode) {
  switch (mode) {
    case PaymentMode::upi:
      return QStringLiteral("UPI");
    case PaymentMode::bankTransfer:
      return QStringLiteral("Bank Transfer");
    case PaymentMode::online:
      return QStringLiteral("Online");
    case PaymentMode::cash:
      break;
  }
  return QStringLiteral("Cash");
}

QString PaymentModeX::hindiLabel(PaymentMode mode) {
  switch (mode) {
    case PaymentMode::upi:
      return QStringLiteral("यूपीआई");
    case PaymentMode::bankTransfer:
      return QStringLiteral("बैंक ट्रांसफर");
    case PaymentMode::online:
      return QStringLiteral("ऑनलाइन");
    case PaymentMode::cash:
      break;
  }
  return QStringLiteral("नकद");
}

QString PaymentModeX::label(PaymentMode mode) {
  return englishLabel(mode) + QStringLiteral(" / ") + hindiLabel(mode);
}

// 1500.00 with a late fee of 20.00 and a discount of 50.00 is 150000 + 2000 - 5000 = 147000 paise.
// A discount above the other two together makes the total negative.
qint64 FeePayment::totalPaidPaise() const {
  return kit::paiseOf(amount) + kit::paiseOf(lateFee) - kit::paiseOf(discount);
}

cloud::Map FeePayment::toFirestore() const {
  return cloud::Map{{"schoolId", schoolId},
                    {"studentId", studentId},
                    {"studentName", studentName},
                    {"feeStructureId", feeStructureId},
                    {"amount", amount},
                    {"lateFee", lateFee},
                    {"discount", discount},
                    {"mode", PaymentModeX::name(mode)},
                    {"receiptNo", nullableText(receiptNo)},
                    {"transactionRef", nullableText(transactionRef)},
                    {"paidAt", cloud::Timestamp::fromMicros(paidAt.toUtcMicros())},
                    {"collectedBy", nullableText(collectedBy)},
                    {"totalPaid", kit::rupeesOf(totalPaidPaise())}};
}

FeePayment FeePayment::fromFirestore(const QString& id, const cloud::Map& data) {
  const DocumentReader read(data);
  FeePayment p;
  p.id = id;
  p.schoolId = read.text(QStringLiteral("schoolId"), {});
  p.studentId = read.text(QStringLiteral("studentId"), {});
  p.studentName = read.text(QStringLiteral("studentName"), {});
  p.feeStructureId = read.text(QStringLiteral("feeStructureId"), {});
  p.amount = read.number(QStringLiteral("amount")).value_or(0);
  p.lateFee = read.number(QStringLiteral("lateFee")).value_or(0);
  p.discount = read.number(QStringLiteral("discount")).value_or(0);
  p.mode = PaymentModeX::fromName(read.text(QStringLiteral("mode")));
  p.receiptNo = read.text(QStringLiteral("receiptNo"));
  p.transactionRef = read.text(QStringLiteral("transactionRef"));
  // A payment without this key is dated anew at each reading, so two readings of it can compare
  // unequal, and a filter by day takes it for one of today's.
  const std::optional<cloud::Timestamp> paid = read.timestamp(QStringLiteral("paidAt"));
  p.paidAt = paid ? kit::LocalDateTime::fromMicrosSinceEpoch(paid->micros) : kit::LocalDateTime::now();
  p.collectedBy = read.text(QStringLiteral("collectedBy"));
  return p;
}
