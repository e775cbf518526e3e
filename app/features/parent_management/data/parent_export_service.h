#pragma once

#include "core/export/erp_export_service.h"
#include "core/export/xlsx_workbook.h"
#include "core/people/parent_profile.h"
#include "kit/provider.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

// The school's parent list as "parents_export.csv" or "parents_export.xlsx" (the sheet "Parents").
class ParentExportService {
 public:
  static inline const QString kCsvFile = QStringLiteral("parents_export.csv");
  static inline const QString kExcelFile = QStringLiteral("parents_export.xlsx");

  QCoro::Task<ShareOutcome> exportCsv(QList<ParentProfile> parents);
  // "Children" holds the ids of the linked students, joined by ", ".
  QCoro::Task<ShareOutcome> exportExcel(QList<ParentProfile> parents);

  static QList<QStringList> csvLines(const QList<ParentProfile>& parents);
  static XlsxWorkbook workbook(const QList<ParentProfile>& parents);
};

extern const kit::Provider<ParentExportService> parentExportServiceProvider;
