/*
 * Turns a report period into its label and name, narrows donations to the period around a given
 * moment, and adds up their amounts.
 */
#include "features/payment_reconciliation/presentation/report_period.h"

#include "kit/money.h"

QString reportPeriodLabel(ReportPeriod period) {
  switch (period) {
    case ReportPeriod::daily: return QStringLiteral("Daily");
    case ReportPeriod::monthly: return QStringLiteral("Monthly");
    case ReportPeriod::annual: return QStringLiteral("Annual");
    case ReportPeriod::reconciliation: return QStringLiteral("Reconcile");
  }
  // Reached only by a value outside the enum. With no default case, a compiler's switch warning
  // can point out a period added later.
  return {};
}

QString reportPeriodName(ReportPeriod period) {
  switch (period) {
    case ReportPeriod::daily: return QStringLiteral("daily");
    case ReportPeriod::monthly: return QStringLiteral("monthly");
    case ReportPeriod::annual: return QStringLiteral("annual");
    case ReportPeriod::reconciliation: return QStringLiteral("reconciliation");
  }
  return {};
}

QList<DonationRecord> filterByPeriod(const QList<DonationRecord>& donations, ReportPeriod period,
                                     const kit::LocalDateTime& now) {
  // Compares calendar fields, not elapsed time: on 1 April a donation of 31 March is outside
  // `monthly`, though only a day old. The year is checked too, so last year's April does not
  // match.
  const auto within = [period, &now](const kit::LocalDateTime& at) {
    switch (period) {
      case ReportPeriod::daily:
        return at.year() == now.year() && at.month() == now.month() && at.day() == now.day();
      case ReportPeriod::monthly: return at.year() == now.year() && at.month() == now.month();
      case ReportPeriod::annual: return at.year() == now.year();
      case ReportPeriod::reconciliation: return true;
    }
    return true;
  };
  QList<DonationRecord> kept;
  for (const DonationRecord& d : donations) {
    if (within(d.donatedAt)) kept << d;
  }
  return kept;
}

// Sums whole integers, so no fractions build up: 10.50 and 0.25 add as 1050 and 25, giving 1075.
// An empty list gives 0.
qint64 totalPaise(const QList<DonationRecord>& donations) {
  qint64 total = 0;
  for (const DonationRecord& d : donations) total += kit::paiseOf(d.amount);
  return total;
}
