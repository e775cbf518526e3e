#pragma once

#include "core/donations/donation_record.h"
#include "kit/date_time.h"

#include <QList>
#include <QString>

// The stretch of time a payment report covers. `reconciliation` lists the server's reconciliation log
// on screen, and its exports cover the current month.
enum class ReportPeriod { daily, monthly, annual, reconciliation };

// The segment's label, English in both languages ("Daily", "Monthly", "Annual", "Reconcile").
QString reportPeriodLabel(ReportPeriod period);
// The member's name as the files and titles carry it ("daily", ..., "reconciliation").
QString reportPeriodName(ReportPeriod period);

// The donations made within the period around `now`, in their order, compared by local calendar
// fields: the same day, the same month of the same year, or the same year; `reconciliation` keeps all.
QList<DonationRecord> filterByPeriod(const QList<DonationRecord>& donations, ReportPeriod period,
                                     const kit::LocalDateTime& now);

// The donations' total in whole paise, each amount rounded to the paisa first.
qint64 totalPaise(const QList<DonationRecord>& donations);
