#pragma once

#include "cloud/value.h"
#include "kit/date_time.h"

#include <QString>

// What a staff member earns and what is deducted each month ("salary_structures" below the school's
// document). Written, never read back.
struct SalaryStructure {
  QString id;
  QString schoolId;
  QString staffId;
  QString staffName;
  double basicSalary = 0;
  double hra = 0;
  double transportAllowance = 0;
  double otherAllowances = 0;
  double pfDeduction = 0;
  double taxDeduction = 0;

  // schoolId to taxDeduction in field order, then "updatedAt" as server time; the id is the document's.
  cloud::Map toFirestore() const;
  // Texts default to empty text and amounts (any number) to 0.
  static SalaryStructure fromFirestore(const QString& id, const cloud::Map& data);

  bool operator==(const SalaryStructure&) const = default;
};

// One staff member's pay for one month ("salary_slips" below the school's document).
struct SalarySlip {
  QString id;
  QString schoolId;
  QString staffId;
  QString staffName;
  QString monthYear;  // month without leading zero, "/", four-digit year: 3/2026
  double basicSalary = 0;
  double allowances = 0;
  double bonus = 0;
  double deductions = 0;
  double netPay = 0;
  kit::LocalDateTime generatedAt;
  bool sentToStaff = false;

  // schoolId to sentToStaff in field order, generatedAt as a cloud timestamp; the id is not stored.
  cloud::Map toFirestore() const;
  // Missing or mistyped texts read as "", amounts as 0 (any number counts), the time as now and the
  // flag as false: a slip is always shown.
  static SalarySlip fromFirestore(const QString& id, const cloud::Map& data);

  // "<month>/<year>" of a local day (3/2026).
  static QString monthKeyOf(const kit::LocalDateTime& day);

  bool operator==(const SalarySlip&) const = default;
};
