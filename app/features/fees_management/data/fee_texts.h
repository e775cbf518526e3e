#pragma once

#include "kit/date_time.h"

#include <QString>

// The few number and date texts the fee screens, reminders and receipts share.
namespace FeeTexts {
// Rupees rounded to the paisa, then to the whole rupee, halves away from zero: 333.33 gives "333".
QString wholeRupees(double rupees);
QString wholeRupeesOfPaise(qint64 paise);
// Day/month/year as plain numbers: 5/7/2025.
QString dayMonthYear(const kit::LocalDateTime& at);
}  // namespace FeeTexts
