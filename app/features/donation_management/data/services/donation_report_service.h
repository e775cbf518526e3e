#pragma once

#include "core/donations/donation_record.h"
#include "core/donations/donation_stats.h"
#include "core/donations/utilization_record.h"
#include "core/export/erp_export_service.h"
#include "core/export/xlsx_workbook.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

// The NGO screens' three ready-made donation reports, each written into the documents folder under its
// fixed name (replacing the last one) and then shared: the statistics PDF, the donor spreadsheet and
// the expense spreadsheet. Dates are day/month/year; PDF amounts are whole rupees. Nothing is caught:
// a failed load of the faces, encode, write or share reaches the caller.
class DonationReportService {
 public:
  static inline const QString kStatsFile = QStringLiteral("donation_report.pdf");
  static inline const QString kDonorFile = QStringLiteral("donor_report.xlsx");
  static inline const QString kUtilizationFile = QStringLiteral("utilization_report.xlsx");

  // One A4 page: the report header (the title, "Lumora NGO"), then the totals, donors, utilized amount
  // and balance, one line each.
  QCoro::Task<ShareOutcome> exportMonthlyPdf(QString title, DonationStats stats);
  // The sheet "Donors": Name (the display name), City, Amount, Date, Purpose, Receipt; one row per
  // donation in the given order.
  QCoro::Task<ShareOutcome> exportDonorReport(QList<DonationRecord> donations);
  // The sheet "Utilization": Project, Description, Amount, Date, School ("All" without a school).
  QCoro::Task<ShareOutcome> exportUtilizationReport(QList<UtilizationRecord> records);

  // The documents the exports write. The faces must be loaded before the PDF is drawn.
  static QByteArray statsPdf(const QString& title, const DonationStats& stats);
  static XlsxWorkbook donorWorkbook(const QList<DonationRecord>& donations);
  static XlsxWorkbook utilizationWorkbook(const QList<UtilizationRecord>& records);
};

extern const kit::Provider<DonationReportService> donationReportServiceProvider;
