#pragma once

#include "cloud/value.h"
#include "kit/date_time.h"

#include <QString>

#include <optional>

// Whom a structure charges: a whole class (by `className`) or one student (by `studentId`).
enum class FeeScope { classWise, studentWise };

// One fee a school charges ("fee_structures" below the school's document). Amounts are rupees.
struct FeeStructure {
  QString id;
  QString schoolId;
  QString title;
  FeeScope scope = FeeScope::classWise;
  std::optional<QString> className;
  std::optional<QString> studentId;
  double totalAmount = 0;
  int installments = 1;
  kit::LocalDateTime dueDate;
  double lateFeePerDay = 10;
  double discountPercent = 0;
  double scholarshipAmount = 0;
  QString academicYear = QStringLiteral("2025-26");

  // schoolId to academicYear in field order (absent class or student as null, the due date as a cloud
  // timestamp), then "updatedAt" as the server's time; the id is the document's.
  cloud::Map toFirestore() const;
  // Missing keys take their fallbacks (the due date the moment of reading); a key of another kind, an
  // "installments" that is not stored as a whole number (4.0 included), raises std::invalid_argument.
  static FeeStructure fromFirestore(const QString& id, const cloud::Map& data);

  // The suggested instalment in paise: the total divided by the instalments, the total itself below 1.
  qint64 installmentPaise() const;

  bool operator==(const FeeStructure&) const = default;
};

class FeeScopeX {
 public:
  static QString name(FeeScope scope);
  static FeeScope fromName(const std::optional<QString>& name);
};
