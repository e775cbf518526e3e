#pragma once

#include "core/export/erp_export_service.h"
#include "core/export/xlsx_workbook.h"
#include "core/people/staff_profile.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The school's staff list as "staff_export.pdf", or as a workbook named by its title ("Staff" gives
// staff_export.xlsx with the sheet "Staff", "Teachers" teachers_export.xlsx).
class StaffExportService {
 public:
  static inline const QString kPdfFile = QStringLiteral("staff_export.pdf");

  // "Staff List": ID, employee ID, name, role and mobile.
  QCoro::Task<ShareOutcome> exportPdf(QList<StaffProfile> staff);
  QCoro::Task<ShareOutcome> exportExcel(QList<StaffProfile> staff, QString title = QStringLiteral("Staff"));

  // The designation, else the English label of the member's kind ("Lab Assistant").
  static QString roleOf(const StaffProfile& member);
  static std::vector<QStringList> pdfRows(const QList<StaffProfile>& staff);
  static const QStringList& pdfHeaders();
  static XlsxWorkbook workbook(const QList<StaffProfile>& staff, const QString& title);
  static QString excelFileName(const QString& title) { return title.toLower() + QStringLiteral("_export.xlsx"); }
};

extern const kit::Provider<StaffExportService> staffExportServiceProvider;
