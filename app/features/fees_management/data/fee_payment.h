#pragma once

#include "cloud/value.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

#include <optional>

enum class PaymentMode { cash, upi, bankTransfer, online };

class PaymentModeX {
 public:
  static const QList<PaymentMode>& values();
  static QString name(PaymentMode mode);
  static PaymentMode fromName(const std::optional<QString>& name);
  // The label in both languages whatever the switch says: "Cash / नकद".
  static QString label(PaymentMode mode);
  static QString englishLabel(PaymentMode mode);
  static QString hindiLabel(PaymentMode mode);
};

// One collected fee ("fee_payments" below the school's document). Amounts are rupees.
struct FeePayment {
  QString id;
  QString schoolId;
  QString studentId;
  QString studentName;
  QString feeStructureId;
  double amount = 0;
  double lateFee = 0;
  double discount = 0;
  PaymentMode mode = PaymentMode::cash;
  std::optional<QString> receiptNo;
  std::optional<QString> transactionRef;
  kit::LocalDateTime paidAt;
  std::optional<QString> collectedBy;

  // amount + lateFee - discount in whole paise (each amount rounded to the paisa first).
  qint64 totalPaidPaise() const;

  // The twelve keys in field order (absent optionals as null, paidAt as a cloud timestamp), then
  // "totalPaid"; the id is the document's.
  cloud::Map toFirestore() const;
  // Missing keys take their fallbacks (paidAt the moment of reading); "totalPaid" is not read; a key of
  // another kind raises std::invalid_argument.
  static FeePayment fromFirestore(const QString& id, const cloud::Map& data);

  FeePayment copyWith(std::optional<QString> receiptNo) const {
    FeePayment copy = *this;
    copy.receiptNo = std::move(receiptNo);
    return copy;
  }

  bool operator==(const FeePayment&) const = default;
};
