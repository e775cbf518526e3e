/*
 * Counts a late fee in whole paise from the difference of two UTC instants and converts it to
 * rupees only at the end.
 */
#include "features/fees_management/data/fee_calculator.h"

#include "kit/clock.h"
#include "kit/money.h"

namespace {
constexpr qint64 kFeeDayMicros = 86'400'000'000;
}

qint64 FeeCalculator::wholeDays(qint64 fromMicros, qint64 toMicros) {
  return (toMicros - fromMicros) / kFeeDayMicros;  // C++ division truncates toward zero
}

qint64 FeeCalculator::lateFeePaise(const kit::LocalDateTime& dueDate, double lateFeePerDay, qint64 nowMicros) {
  const qint64 days = wholeDays(dueDate.toUtcMicros(), nowMicros);
  // At 10.00 a day, 71 hours late is 2 * 1000 = 2000 paise.
  return days > 0 ? days * kit::paiseOf(lateFeePerDay) : 0;
}

double FeeCalculator::computeLateFee(const kit::LocalDateTime& dueDate, double lateFeePerDay) {
  return kit::rupeesOf(lateFeePaise(dueDate, lateFeePerDay, kit::Clock::instance().nowMicros()));
}
