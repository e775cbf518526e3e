#pragma once

#include "kit/date_time.h"

#include <QtGlobal>

// The late-fee rule: the daily fee for each whole 24-hour period since the due instant (not calendar
// days), with no upper limit.
class FeeCalculator {
 public:
  // At the kit clock's now, in rupees.
  static double computeLateFee(const kit::LocalDateTime& dueDate, double lateFeePerDay);
  static qint64 lateFeePaise(const kit::LocalDateTime& dueDate, double lateFeePerDay, qint64 nowMicros);
  // Whole 24-hour periods from `from` to `to`, truncated toward zero (negative when `to` is earlier).
  static qint64 wholeDays(qint64 fromMicros, qint64 toMicros);
};
