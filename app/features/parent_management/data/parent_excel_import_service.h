#pragma once

#include "core/people/import_sheet.h"
#include "core/people/parent_import_row.h"
#include "kit/provider.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// Turns a picked parent file (.xlsx workbook or UTF-8 CSV) into rows.
class ParentExcelImportService {
 public:
  // ".csv" is read as CSV, any other name as a workbook. Throws ImportFileError when the file cannot be
  // read.
  ParentImportResult parseBytes(const QByteArray& bytes, const QString& fileName) const;

 private:
  static ParentImportResult _parseExcel(const QByteArray& bytes, const QString& fileName);
  static ParentImportResult _parseCsv(const QByteArray& bytes, const QString& fileName);
  static ParentImportResult _buildResult(const ImportSheet::Grid& grid, const QString& fileName);
  static QHash<QString, int> _mapColumns(const QStringList& header);
};

extern const kit::Provider<ParentExcelImportService> parentExcelImportServiceProvider;
